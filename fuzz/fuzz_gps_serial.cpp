// Both serial GPS input formats with bytes from the input: the first byte
// chooses the input (even: NMEA, odd: the aviation format), the rest is fed
// one byte at a time as from the port, with a second tick every 64 bytes. The
// line decoders also get the whole input as one line. Whatever arrives, the
// store keeps its values inside their ranges, and its getters their
// directions within a circle whatever variation the magnetic model gives.
#include "gps/aviation_format.h"
#include "gps/gps_nav_store.h"
#include "gps/nmea_input.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void check_store()
{
    const GpsNavStore s = gps_nav_snapshot();
    if (std::strlen(s.waypoint) > 5)
        __builtin_trap();
    if (!(std::fabs(s.latitude) <= 90.0f) || !(std::fabs(s.longitude) <= 180.0f))
        __builtin_trap();
    if (s.track < 0 || s.track > 360 || s.ground_speed < 0 || s.ground_speed > 999)
        __builtin_trap();
    if (s.magvar < -99 || s.magvar > 99)
        __builtin_trap();
    if (!(s.distance >= 0.0f && s.distance <= 9999.0f) || !(std::fabs(s.xtk) <= 200.0f))
        __builtin_trap();
    if (!(s.bearing >= 0.0f && s.bearing <= 360.0f) || !(s.desired_track >= 0.0f && s.desired_track <= 360.0f))
        __builtin_trap();
    for (int g = 0; g < GPS_GROUP_COUNT; ++g)
        if (s.count[g] < 0 || s.count[g] > GPS_FRESH_TICKS)
            __builtin_trap();
    // The directions as the pages read them, made magnetic or not.
    for (const float d : {gps_nav_track_deg(), gps_nav_true_track_deg(), gps_nav_bearing_deg(),
                          gps_nav_desired_track_deg()})
        if (!(d >= 0.0f && d <= 360.0f))
            __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    gps_nav_init();
    const bool aviation = (data[0] & 1) != 0;
    gps_nav_set_input(1, aviation ? GPS_INPUT_AVIATION : GPS_INPUT_NMEA_9600, 0);
    for (size_t i = 1; i < size; ++i) {
        gps_nav_receive_byte(data[i]);
        if (i % 64 == 0)
            gps_nav_tick();
    }
    gps_nav_tick();
    check_store();
    // With a variation from the magnetic model (as the host gives one), and
    // one it could not work out.
    gps_nav_model_variation_set(static_cast<float>(static_cast<int8_t>(data[0])) * 1.5f);
    check_store();
    gps_nav_model_variation_set(NAN);
    check_store();

    // The decoders on the whole input as one line, in a buffer of its exact
    // size (no NUL) so a read past its end is reported.
    std::vector<char> line(data + 1, data + size);
    GpsUpdate u;
    aviation_line_decode(line.data(), line.size(), u);
    if (std::strlen(u.waypoint) > 5)
        __builtin_trap();
    nmea_sentence_decode(line.data(), line.size(), u);
    if (std::strlen(u.waypoint) > 5)
        __builtin_trap();
    return 0;
}
