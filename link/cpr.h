// Compact Position Reporting (CPR) of 1090 MHz extended squitters: the
// longitude-zone count, local decoding against a reference position and
// global decoding from an even/odd frame pair. Angles in degrees; CPR values
// are 17-bit. The local and surface decodes work in double precision, so that
// a reference on a zone edge cannot split into two zones; the airborne global
// decode keeps single precision.
#pragma once

#include <cstdint>

// Number of longitude zones at a latitude (1..59), from the standard table of
// transition latitudes to 8 decimal places, compared on |lat| x 1e10 as a
// 64-bit integer. NaN gives 1.
int cpr_nl(double lat);

// The zone-aligned value nearest to reference for a CPR value c in zones of
// size z (latitude or longitude). The zone index comes from one rounding of
// reference / z - c / 2^17, so a reference within a rounding step of a zone
// edge still gives the value within half a zone of it.
double cpr_zone_value(double reference, double z, uint32_t c);

struct CprPosition {
    double lat = 0.0;
    double lon = 0.0;
};

// One frame decoded near a reference (within half a zone). x is the zone
// size: 360 airborne, 90 surface. odd = the frame's F bit. Always succeeds.
CprPosition cpr_local_decode(double x, double ref_lat, double ref_lon, uint32_t lat_cpr, uint32_t lon_cpr, bool odd);

// Even and odd frames decoded together; odd_newest selects the frame whose
// position is given. Fails (false) when the two latitudes fall in different
// longitude-zone counts.
bool cpr_global_decode(float x, uint32_t even_lat, uint32_t odd_lat, uint32_t even_lon, uint32_t odd_lon,
                       bool odd_newest, CprPosition* out);

// Even and odd surface frames decoded together near a reference. The pair fixes
// the latitude within 0..90 and the longitude within one quadrant; of the
// northern and southern latitudes the one nearer the reference latitude is
// taken, the longitude-zone count is that latitude's, and of the four
// longitudes the one nearest the reference longitude. Fails (false) when the
// two latitudes fall in different longitude-zone counts. The caller judges
// whether the result is near enough to the reference to be the aircraft.
bool cpr_surface_global_decode(uint32_t even_lat, uint32_t odd_lat, uint32_t even_lon, uint32_t odd_lon,
                               bool odd_newest, double ref_lat, double ref_lon, CprPosition* out);

// Great-circle distance in whole metres (haversine, radius 6,371,008 m,
// rounded to nearest); 0xFFFFFFFF when an input is not finite.
uint32_t track_distance_m(float lat1, float lon1, float lat2, float lon2);
