#include "tools/flight_sender/flight_script.h"

#include <cmath>

namespace flight {

namespace {

constexpr double STEP_S = 0.02;
constexpr double PI = 3.14159265358979323846;
constexpr double G = 9.80665;             // m/s^2
constexpr double KT_TO_MS = 1852.0 / 3600.0;
constexpr double ROLL_RATE = 6.0;         // degrees per second into and out of a bank
constexpr double PITCH_RATE = 2.0;        // degrees per second

// One manoeuvre of the round: from `start` seconds, aim for this bank and
// this vertical speed.
struct Segment {
    double start;
    double roll;    // degrees
    double vs_fpm;
};

const Segment ROUND[] = {
    {0.0, 0.0, 0.0},      // straight and level on 300
    {5.0, 30.0, 0.0},     // right turn through north (about 15 s), 5.5 degrees a second
    {27.0, 0.0, 0.0},     // roll out near 060
    {32.0, 0.0, 700.0},   // climb
    {52.0, 0.0, 0.0},     // level off
    {57.0, -30.0, 0.0},   // left turn back through north
    {79.0, 0.0, 0.0},     // roll out near 300
    {84.0, 0.0, -700.0},  // descend back to the start altitude
    {104.0, 0.0, 0.0},
};

const Segment& segment_at(double t) {
    const double in_round = std::fmod(t, SCRIPT_ROUND_S);
    const Segment* found = &ROUND[0];
    for (const Segment& s : ROUND)
        if (in_round >= s.start) found = &s;
    return *found;
}

double towards(double value, double target, double max_step) {
    if (value < target) return std::fmin(value + max_step, target);
    return std::fmax(value - max_step, target);
}

}  // namespace

double wrap360(double deg) {
    double d = std::fmod(deg, 360.0);
    if (d < 0) d += 360.0;
    return d >= 360.0 ? 0.0 : d;  // a tiny negative angle rounds up to 360
}

double FlightState::heading_mag() const { return wrap360(heading_true - magvar); }

FlightScript::FlightScript() = default;

const FlightState& FlightScript::at(double t) {
    while (s_.t + STEP_S / 2 < t) step();
    return s_;
}

void FlightScript::step() {
    const Segment& seg = segment_at(s_.t);
    s_.roll = towards(s_.roll, seg.roll, ROLL_RATE * STEP_S);
    // Vertical speed follows the pitch: about 2.5 degrees per 500 fpm at this speed.
    const double pitch_target = 2.0 + seg.vs_fpm / 200.0;
    s_.pitch = towards(s_.pitch, pitch_target, PITCH_RATE * STEP_S);
    s_.vs_fpm = (s_.pitch - 2.0) * 200.0;
    s_.alt_ft += s_.vs_fpm / 60.0 * STEP_S;

    // A coordinated turn: rate = g tan(bank) / v; the ball stays centred.
    const double v = s_.tas_kt * KT_TO_MS;
    const double bank = s_.roll * PI / 180.0;
    const double rate_deg = G * std::tan(bank) / v * 180.0 / PI;
    s_.heading_true = wrap360(s_.heading_true + rate_deg * STEP_S);
    s_.load_factor = 1.0 / std::cos(bank);
    s_.aoa = 4.0 * s_.load_factor;
    s_.slip = 0.0;
    s_.oat_c = 15.0 - 2.0 * s_.alt_ft / 1000.0;

    // The position moves along the track at ground speed.
    const double dist_nm = s_.gs_kt * STEP_S / 3600.0;
    const double track = s_.heading_true * PI / 180.0;
    s_.lat += dist_nm * std::cos(track) / 60.0;
    s_.lon += dist_nm * std::sin(track) / (60.0 * std::cos(s_.lat * PI / 180.0));
    s_.t += STEP_S;
}

}  // namespace flight
