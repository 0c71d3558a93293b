#include "link/cpr.h"

#include <cmath>

#include "util/trig.h"

namespace {

// A power of two, so dividing a 17-bit value by it is exact even in float; the double-precision
// surface decode depends on that.
constexpr float kCprScale = 131072.0f;  // 2^17

// Transition latitudes of the CPR longitude-zone count (15 latitude zones),
// degrees x 1e10: below entry k the count is 59 - k; from 87 degrees up it is 1.
constexpr int64_t kNlTransitions[] = {
    104704713000, 148281743700, 181862635700, 210293949300, 235450448700, 258292470700,
    279389871000, 299113568600, 317720970800, 335399343600, 352289959800, 368502510800,
    384124189200, 399225668400, 413865183200, 428091401200, 441945495100, 455462672300,
    468673325200, 481603912800, 494277643900, 506715016600, 518934246900, 530951615300,
    542781747200, 554437844400, 565931875600, 577274735400, 588476377600, 599545927700,
    610491777400, 621321665900, 632042747900, 642661652300, 653184531000, 663617100800,
    673964677400, 684232202200, 694424263100, 704545107500, 714598647300, 724588454500,
    734517744200, 744389341600, 754205625700, 763968439100, 773678946100, 783337408300,
    792942822500, 802492321300, 811980134900, 821395698100, 830719944500, 839917356300,
    848916619100, 857554162100, 865353699800, 870000000000,
};
// cpr_nl loops over exactly 58 entries, so the table and that bound must change together.
static_assert(sizeof kNlTransitions / sizeof kNlTransitions[0] == 58, "NL 59 down to 2");

constexpr int64_t kCprUnits = 131072;  // 2^17
constexpr int64_t kCprHalf = kCprUnits / 2;

// Floor of a / b for b > 0.
int64_t floor_div(int64_t a, int64_t b) {
    const int64_t q = a / b;
    // Division truncates toward zero: -1 / 131072 gives 0, where the floor is -1.
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// Modulo into 0..n for a possibly negative integer.
int64_t mod_pos(int64_t a, int64_t n) {
    const int64_t r = a % n;
    return r < 0 ? r + n : r;
}

}  // namespace

// Scans for the first transition above |lat|. At 50 degrees the scaled value 500000000000 first
// falls below entry 21, giving 59 - 21 = 38. A latitude exactly on a transition takes the smaller
// count.
int cpr_nl(double lat) {
    const double a = std::fabs(lat);
    if (!(a < 87.0)) return 1;  // also NaN
    const int64_t scaled = static_cast<int64_t>(a * 1e10);
    for (int k = 0; k < 58; ++k) {
        if (scaled < kNlTransitions[k]) return 59 - k;
    }
    return 1;
}

double cpr_zone_value(double reference, double z, uint32_t c) {
    // floor(reference / z) + floor(frac(reference / z) + 0.5 - c) in one
    // rounding: computed as two terms, the integer part and the fraction can
    // disagree about which side of an edge the reference lies on, and the
    // result lands a whole zone away.
    const double frac = static_cast<double>(c) / kCprScale;
    // Adding 0.5 before the floor picks the nearest zone. Reference 52, z 6 and c 65536 give
    // floor(8.67 + 0.5 - 0.5) = 8, so the value is 6 x 8.5 = 51.
    const double j = std::floor(reference / z + 0.5 - frac);
    return z * (j + frac);
}

CprPosition cpr_local_decode(double x, double ref_lat, double ref_lon, uint32_t lat_cpr, uint32_t lon_cpr, bool odd) {
    CprPosition p;
    const double dlat = odd ? x / 59.0 : x / 60.0;
    p.lat = cpr_zone_value(ref_lat, dlat, lat_cpr);
    if (p.lat >= -360.0 && p.lat <= -270.0) p.lat += 360.0;
    const int n = cpr_nl(p.lat);
    // Odd frames use one zone fewer than even ones; the floor of 1 prevents a division by zero
    // near the poles, where n is 1.
    const int zones = odd ? (n - 1 > 1 ? n - 1 : 1) : (n > 1 ? n : 1);
    p.lon = cpr_zone_value(ref_lon, x / zones, lon_cpr);
    return p;
}

bool cpr_global_decode(float x, uint32_t even_lat, uint32_t odd_lat, uint32_t even_lon, uint32_t odd_lon,
                       bool odd_newest, CprPosition* out) {
    const float e = static_cast<float>(even_lat), o = static_cast<float>(odd_lat);
    // Both products stay below 2^24, so float holds them exactly. Even 65536 with odd 46967 gives
    // 8.0002, hence j = 8 and lat0 = 6 x 8.5 = 51.
    const int64_t j = static_cast<int64_t>(std::floor((59.0f * e - 60.0f * o) / kCprScale + 0.5f));
    float lat0 = (x / 60.0f) * (static_cast<float>(mod_pos(j, 60)) + e / kCprScale);
    float lat1 = (x / 59.0f) * (static_cast<float>(mod_pos(j, 59)) + o / kCprScale);
    // Southern latitudes come out a full turn high: j = -1 wraps to 59, and 6 x 59.5 = 357 becomes
    // -3.
    if (lat0 > 90.0f) lat0 -= 360.0f;
    if (lat1 > 90.0f) lat1 -= 360.0f;
    // With differing counts the two longitudes were encoded on different grids and cannot be
    // combined; out is left untouched.
    if (cpr_nl(lat0) != cpr_nl(lat1)) return false;
    const float lat = odd_newest ? lat1 : lat0;
    const int64_t n = cpr_nl(lat);
    const int64_t num = (n - 1) * int64_t(even_lon) - n * int64_t(odd_lon);
    const int64_t m = static_cast<int64_t>(std::floor(static_cast<float>(num) / kCprScale + 0.5f));
    const int64_t ni = odd_newest ? (n - 1 > 1 ? n - 1 : 1) : (n > 1 ? n : 1);
    const float c = static_cast<float>(odd_newest ? odd_lon : even_lon) / kCprScale;
    float lon = (x / static_cast<float>(ni)) * (static_cast<float>(mod_pos(m, ni)) + c);
    if (lon > 180.0f) lon -= 360.0f;
    if (out) {
        out->lat = lat;
        out->lon = lon;
    }
    return true;
}

bool cpr_surface_global_decode(uint32_t even_lat, uint32_t odd_lat, uint32_t even_lon, uint32_t odd_lon,
                               bool odd_newest, double ref_lat, double ref_lon, CprPosition* out) {
    // Adding half a unit before the floor rounds to the nearest zone index in pure integers, for
    // negative sums too.
    const int64_t j = floor_div(59 * int64_t(even_lat) - 60 * int64_t(odd_lat) + kCprHalf, kCprUnits);
    double lat0 = (90.0 / 60.0) * (static_cast<double>(mod_pos(j, 60)) + even_lat / kCprScale);
    double lat1 = (90.0 / 59.0) * (static_cast<double>(mod_pos(j, 59)) + odd_lat / kCprScale);
    // Both lie in 0..90; a southern aircraft is 90 degrees further south.
    const double newest = odd_newest ? lat1 : lat0;
    // Both latitudes must shift before the zone counts are taken: 56 degrees has 33 zones, but its
    // southern twin -34 has 49. A tie keeps the northern one.
    if (std::fabs(newest - 90.0 - ref_lat) < std::fabs(newest - ref_lat)) {
        lat0 -= 90.0;
        lat1 -= 90.0;
    }
    if (cpr_nl(lat0) != cpr_nl(lat1)) return false;
    const double lat = odd_newest ? lat1 : lat0;
    const int64_t n = cpr_nl(lat);
    const int64_t m = floor_div((n - 1) * int64_t(even_lon) - n * int64_t(odd_lon) + kCprHalf, kCprUnits);
    const int64_t ni = odd_newest ? (n - 1 > 1 ? n - 1 : 1) : (n > 1 ? n : 1);
    const double c = (odd_newest ? odd_lon : even_lon) / kCprScale;
    const double quadrant_lon = (90.0 / static_cast<double>(ni)) * (static_cast<double>(mod_pos(m, ni)) + c);
    double lon = quadrant_lon, best = 1e9;
    for (int k = 0; k < 4; ++k) {
        double candidate = quadrant_lon + 90.0 * k;
        if (candidate > 180.0) candidate -= 360.0;
        // remainder folds the difference into -180..180, so 179 and -179 count as 2 degrees apart.
        // With quadrant_lon 10 and reference -80, the candidates 10, 100, -170 and -80 yield -80.
        const double off = std::fabs(std::remainder(candidate - ref_lon, 360.0));
        if (off < best) {
            best = off;
            lon = candidate;
        }
    }
    if (out) {
        out->lat = lat;
        out->lon = lon;
    }
    return true;
}

uint32_t track_distance_m(float lat1, float lon1, float lat2, float lon2) {
    if (!std::isfinite(lat1) || !std::isfinite(lon1) || !std::isfinite(lat2) || !std::isfinite(lon2)) {
        return 0xFFFFFFFFu;
    }
    constexpr float kDegToRad = 3.14159265358979f / 180.0f;
    const float p1 = lat1 * kDegToRad, p2 = lat2 * kDegToRad;
    const float s1 = trig_sin((p2 - p1) * 0.5f);
    const float s2 = trig_sin((lon2 - lon1) * kDegToRad * 0.5f);
    float a = s1 * s1 + trig_cos(p1) * trig_cos(p2) * s2 * s2;
    if (!(a >= 0.0f)) a = 0.0f;
    if (a > 1.0f) a = 1.0f;
    const float d = 6371008.0f * 2.0f * trig_atan2(std::sqrt(a), std::sqrt(1.0f - a));
    return static_cast<uint32_t>(std::lround(d));  // at most half the circumference
}
