// The link module's latest GPS fix (GDL90 message 39) as the 1090 MHz decoder
// needs it: the reference position for local CPR decoding and distances. The
// report decoder stores it; the 1090 MHz decoder reads it.
#pragma once

#include <cstdint>

// Position, altitude and velocities are updated only with a fix type of 2 or
// more.
struct LinkGpsFix {
    uint32_t gps_time = 0;     // seconds since 1980-01-06, as sent
    uint8_t fix_type = 0;      // 0 none, 1 no fix, 2 2D, 3 3D, 4 DGPS, 5 RTK
    uint8_t satellites = 0;
    bool differential = false;  // fix type 4 or more
    int32_t latitude = 0;      // degrees x 1e7
    int32_t longitude = 0;     // degrees x 1e7
    int32_t altitude_mm = 0;
    int32_t north_velocity_mms = 0;
    int32_t east_velocity_mms = 0;
};

// No fix yet (start-up, tests; part of report_decoder_init).
void link_gps_fix_reset();
const LinkGpsFix& link_gps_fix();
void link_gps_fix_store(const LinkGpsFix& fix);
