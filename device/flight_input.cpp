#include "device/flight_input.h"

#include <cmath>

namespace {

// What any aircraft a pilot trains on can show; beyond it a value is broken.
struct ValueRange {
    double lo, hi;
    bool direction;  // a heading: wrapped into 0..360 after the check
};
constexpr ValueRange RANGES[FV_COUNT] = {
    {-180.0, 180.0, false},      // roll
    {-90.0, 90.0, false},        // pitch
    {-360.0, 720.0, true},       // heading true
    {-360.0, 720.0, true},       // heading magnetic
    {-100.0, 1000.0, false},     // IAS, knots (a little below 0 standing in the wind)
    {-100.0, 1500.0, false},     // TAS
    {-2000.0, 80000.0, false},   // pressure altitude, feet
    {-40000.0, 40000.0, false},  // vertical speed, feet per minute
    {-100.0, 100.0, false},      // slip
    {-20.0, 20.0, false},        // load factor, g
    {-90.0, 90.0, false},        // angle of attack
    {-100.0, 80.0, false},       // outside air temperature, Celsius
    {-90.0, 90.0, false},        // latitude
    {-180.0, 180.0, false},      // longitude
    {-360.0, 720.0, true},       // track
    {0.0, 2000.0, false},        // ground speed, knots
    {25.0, 33.0, false},         // pressure setting, inches of mercury
    {-2000.0, 100000.0, false},  // altitude, feet
};

struct FlightInput {
    float value[FV_COUNT] = {};
    uint32_t stamp[FV_COUNT] = {};  // device ticks at arrival
    uint32_t seen = 0;              // bit per value: arrived at least once
};

FlightInput s_input;

// Unsigned difference: right across the counter's wrap too.
bool fresh(FlightValue v, uint32_t now) {
    return ((s_input.seen >> v) & 1u) != 0 && now - s_input.stamp[v] <= FLIGHT_INPUT_FRESH_TICKS;
}

}  // namespace

bool FlightFrame::set_checked(FlightValue v, double x) {
    if (v >= FV_COUNT || !std::isfinite(x) || x < RANGES[v].lo || x > RANGES[v].hi) return false;
    if (RANGES[v].direction) {
        x = std::fmod(x, 360.0);
        if (x < 0.0) x += 360.0;
    }
    value[v] = static_cast<float>(x);
    present |= 1u << v;
    return true;
}

void flight_input_init() { s_input = FlightInput{}; }

void flight_input_update(const FlightFrame& frame, uint32_t now) {
    for (int v = 0; v < FV_COUNT; ++v) {
        if (!frame.has(static_cast<FlightValue>(v))) continue;
        s_input.value[v] = frame.value[v];
        s_input.stamp[v] = now;
        s_input.seen |= 1u << v;
    }
}

bool flight_input_fresh(FlightValue v, uint32_t now, float* out) {
    if (v >= FV_COUNT || !fresh(v, now)) return false;
    if (out != nullptr) *out = s_input.value[v];
    return true;
}

float flight_input_last(FlightValue v) { return v < FV_COUNT ? s_input.value[v] : 0.0f; }

bool flight_input_live(uint32_t now) {
    for (int v = 0; v < FV_COUNT; ++v)
        if (fresh(static_cast<FlightValue>(v), now)) return true;
    return false;
}
