// Compact Position Reporting (CPR) of 1090 MHz extended squitters: the
// longitude-zone count, local decoding against a reference position and
// global decoding from an even/odd frame pair. Angles in degrees, single
// precision; CPR values are 17-bit.
#pragma once

#include <cstdint>

// Number of longitude zones at a latitude (1..59), from the standard table of
// transition latitudes to 8 decimal places, compared on |lat| x 1e10 as a
// 64-bit integer. NaN gives 1.
int cpr_nl(float lat);

// The zone-aligned value nearest to reference for a CPR value c in zones of
// size z (latitude or longitude).
float cpr_zone_value(float reference, float z, uint32_t c);

struct CprPosition {
    float lat = 0.0f;
    float lon = 0.0f;
};

// One frame decoded near a reference (within half a zone). x is the zone
// size: 360 airborne, 90 surface. odd = the frame's F bit. Always succeeds.
CprPosition cpr_local_decode(float x, float ref_lat, float ref_lon, uint32_t lat_cpr, uint32_t lon_cpr, bool odd);

// Even and odd frames decoded together; odd_newest selects the frame whose
// position is given. Fails (false) when the two latitudes fall in different
// longitude-zone counts.
bool cpr_global_decode(float x, uint32_t even_lat, uint32_t odd_lat, uint32_t even_lon, uint32_t odd_lon,
                       bool odd_newest, CprPosition* out);

// Great-circle distance in whole metres (haversine, radius 6,371,008 m,
// rounded to nearest); 0xFFFFFFFF when an input is not finite.
uint32_t track_distance_m(float lat1, float lon1, float lat2, float lon2);
