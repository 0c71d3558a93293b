#include "host/flight_sources/xplane_data.h"

#include <cmath>
#include <cstring>

#include "device/sim_devices.h"

namespace {

constexpr float UNUSED = -999.0f;

// Where a value sits: data set and field.
struct Slot {
    int32_t set;
    int field;
    FlightValue value;
};
const Slot SLOTS[] = {
    {3, 0, FV_IAS},          {3, 2, FV_TAS},         {3, 3, FV_GROUND_SPEED}, {4, 2, FV_VS},
    {4, 4, FV_LOAD_FACTOR},  {6, 1, FV_OAT},         {7, 0, FV_BARO},         {17, 0, FV_PITCH},
    {17, 1, FV_ROLL},        {17, 2, FV_HEADING_TRUE}, {17, 3, FV_HEADING_MAG}, {18, 0, FV_AOA},
    {18, 2, FV_TRACK},       {18, 7, FV_SLIP},       {20, 0, FV_LATITUDE},    {20, 1, FV_LONGITUDE},
    {20, 2, FV_ALTITUDE},
};
constexpr int32_t SET_POSITION = 20;
constexpr int32_t SET_PATHS = 18;
constexpr int SLIP_FIELD = 7;

// Set 18's slip is X-Plane's ball, in degrees: the angle of the felt
// acceleration off the aircraft's vertical, against the stop at 8 degrees
// (X-Plane's own note on its slip value, sim/flightmodel/misc/slip: "+/- 8
// degrees", "atan2 of the side force vs the normal force"). Positive is taken
// as the ball to the right, the instrument's sense: X-Plane's data-output
// description does not state the sign, and programs that read the value take
// it so.
constexpr float XPLANE_SLIP_AT_STOP = 8.0f;
constexpr int INDICATED_ALT_FIELD = 5;

uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

float le_float(const uint8_t* p) {
    const uint32_t bits = le32(p);
    float f;
    static_assert(sizeof f == sizeof bits, "IEEE single precision");
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

}  // namespace

XplaneResult xplane_data_parse(const uint8_t* data, size_t length, FlightFrame& out) {
    out = FlightFrame{};
    if (length < XPLANE_HEADER || std::memcmp(data, "DATA", 4) != 0) return XplaneResult::NotData;
    if (length > XPLANE_DATAGRAM_MAX || (length - XPLANE_HEADER) % XPLANE_RECORD != 0) return XplaneResult::BadSize;

    FlightFrame frame;
    bool have_indicated = false;
    float indicated = 0.0f;
    for (size_t at = XPLANE_HEADER; at < length; at += XPLANE_RECORD) {
        const int32_t set = static_cast<int32_t>(le32(data + at));
        float field[8];
        for (int f = 0; f < 8; ++f) field[f] = le_float(data + at + 4 + 4 * f);
        for (const Slot& s : SLOTS) {
            if (s.set != set || field[s.field] == UNUSED) continue;
            float v = field[s.field];
            if (set == SET_PATHS && s.field == SLIP_FIELD) v *= FLIGHT_SLIP_AT_STOP / XPLANE_SLIP_AT_STOP;
            frame.set_checked(s.value, v);
        }
        if (set == SET_POSITION && field[INDICATED_ALT_FIELD] != UNUSED && std::isfinite(field[INDICATED_ALT_FIELD])) {
            have_indicated = true;
            indicated = field[INDICATED_ALT_FIELD];
        }
    }
    if (have_indicated) {
        // Back to the standard setting with the same correction the
        // instrument's altimeter applies to its own setting.
        double pressure_alt = indicated;
        if (frame.has(FV_BARO)) {
            const int32_t hundredths = static_cast<int32_t>(std::lround(frame.value[FV_BARO] * 100.0f));
            pressure_alt -= dev_baro_correction(hundredths) - dev_baro_correction(2992);
        }
        frame.set_checked(FV_PRESSURE_ALT, pressure_alt);
    }
    out = frame;
    return XplaneResult::Ok;
}
