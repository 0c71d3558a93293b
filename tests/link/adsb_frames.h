// Synthetic 1090 MHz extended squitters for the decoder tests: frames with
// their parity recomputed, the link module's GPS message, and a Compact
// Position Reporting encoder and great-circle helpers in double precision,
// written from the definitions so that expected positions do not come from
// the decoder under test.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "link/adsb_decoder.h"
#include "link/gdl90_reports.h"
#include "link/modes_parity.h"

namespace adsb_frames {

using Bytes = std::vector<uint8_t>;

// Writes the parity of a synthetic frame into its last three bytes.
inline Bytes with_parity(Bytes f) {
    const uint32_t p = modes_parity(f.data(), f.size());
    f[f.size() - 3] = uint8_t(p >> 16);
    f[f.size() - 2] = uint8_t(p >> 8);
    f[f.size() - 1] = uint8_t(p);
    return f;
}

// A synthetic 112-bit squitter: DF/CF, address, 7-byte message field.
inline Bytes squitter(uint8_t df, uint8_t cf, uint32_t address, const Bytes& me) {
    Bytes f = {uint8_t(df << 3 | cf), uint8_t(address >> 16), uint8_t(address >> 8), uint8_t(address)};
    f.insert(f.end(), me.begin(), me.end());
    f.resize(14, 0);
    return with_parity(f);
}

// Airborne (tc 9..22) or surface (tc 5..8) position message field.
inline Bytes position_me(int tc, uint32_t alt12, bool odd, uint32_t lat, uint32_t lon, uint8_t byte4_low = 0) {
    return {uint8_t(tc << 3 | byte4_low), uint8_t(alt12 >> 4),
            uint8_t((alt12 & 0xF) << 4 | (odd ? 4 : 0) | (lat >> 15)),
            uint8_t(lat >> 7), uint8_t((lat & 0x7F) << 1 | (lon >> 16)), uint8_t(lon >> 8), uint8_t(lon)};
}

inline Bytes ident_me(int tc, int cat) { return {uint8_t(tc << 3 | cat), 0x2C, 0xC3, 0x71, 0xC3, 0x2C, 0xE0}; }

// Ground-speed velocity message field (subtype 1 or 2).
inline Bytes velocity_me(int subtype, bool west, uint32_t ew, bool south, uint32_t ns, uint32_t vr = 0,
                         uint8_t b10 = 0) {
    return {uint8_t(19 << 3 | subtype), uint8_t((west ? 4 : 0) | (ew >> 8)), uint8_t(ew),
            uint8_t((south ? 0x80 : 0) | (ns >> 3)), uint8_t((ns & 7) << 5 | (vr >> 6)), uint8_t((vr & 0x3F) << 2),
            b10};
}

inline const AdsbTrack* apply(const Bytes& f) { return adsb_apply_frame(f.data(), f.size(), 0); }

// The link module's GPS message, so the decoder has a reference position.
inline void link_gps(uint8_t fix, double lat, double lon) {
    Bytes m(GDL90_LINK_GPS_LEN, 0);
    m[0] = GDL90_ID_LINK_GPS;
    m[1] = fix;
    const int32_t la = int32_t(std::lround(lat * 1e7)), lo = int32_t(std::lround(lon * 1e7));
    for (int i = 0; i < 4; ++i) {
        m[7 + i] = uint8_t(uint32_t(la) >> (8 * i));
        m[11 + i] = uint8_t(uint32_t(lo) >> (8 * i));
    }
    TrafficRecord r;
    report_decode(m.data(), m.size(), &r);
}

// --- Compact Position Reporting from the definitions, in double precision ---

constexpr double kPi = 3.14159265358979323846;
constexpr double kCprScale = 131072.0;  // 2^17

inline double mod_pos(double a, double b) { return a - b * std::floor(a / b); }

// Longitude-zone count from its closed form (15 latitude zones).
inline int nl_exact(double lat) {
    const double a = std::fabs(lat);
    if (a < 1e-9) return 59;
    if (a >= 87.0) return a > 87.0 ? 1 : 2;
    const double c = std::cos(kPi / 180.0 * a);
    return int(std::floor(2.0 * kPi / std::acos(1.0 - (1.0 - std::cos(kPi / 30.0)) / (c * c))));
}

struct Encoded {
    uint32_t lat = 0, lon = 0;  // 17-bit CPR values
    double rlat = 0, rlon = 0;  // the grid position a receiver recovers, longitude in -180..180
};

// Encodes a position as an even or odd CPR frame; zone size 360 airborne, 90 surface.
inline Encoded cpr_encode(double lat, double lon, bool odd, bool surface) {
    const double x = surface ? 90.0 : 360.0;
    const double dlat = x / (odd ? 59.0 : 60.0);
    const double yz = std::floor(kCprScale * mod_pos(lat, dlat) / dlat + 0.5);
    Encoded e;
    e.rlat = dlat * (yz / kCprScale + std::floor(lat / dlat));
    const int nl = nl_exact(e.rlat);
    const int zones = std::max(nl - (odd ? 1 : 0), 1);
    const double dlon = x / zones;
    const double xz = std::floor(kCprScale * mod_pos(lon, dlon) / dlon + 0.5);
    e.rlon = dlon * (xz / kCprScale + std::floor(lon / dlon));
    if (e.rlon > 180.0) e.rlon -= 360.0;
    if (e.rlon <= -180.0) e.rlon += 360.0;
    e.lat = uint32_t(yz) & 0x1FFFF;
    e.lon = uint32_t(xz) & 0x1FFFF;
    return e;
}

// Position frame of an aircraft at (lat, lon): airborne barometric (tc 11,
// 38000 ft) or surface (tc 6, stopped, no track).
inline Bytes position_frame(uint32_t address, double lat, double lon, bool odd, bool surface = false) {
    const Encoded e = cpr_encode(lat, lon, odd, surface);
    return squitter(17, 5, address, surface ? position_me(6, 0x100, odd, e.lat, e.lon)
                                            : position_me(11, 0xC38, odd, e.lat, e.lon));
}

constexpr double kEarthRadiusM = 6371008.0;
constexpr double kMetresPerNm = 1852.0;

inline double distance_m(double lat1, double lon1, double lat2, double lon2) {
    const double p1 = lat1 * kPi / 180.0, p2 = lat2 * kPi / 180.0;
    const double s1 = std::sin((p2 - p1) / 2.0), s2 = std::sin((lon2 - lon1) * kPi / 360.0);
    const double a = s1 * s1 + std::cos(p1) * std::cos(p2) * s2 * s2;
    return 2.0 * kEarthRadiusM * std::asin(std::sqrt(std::min(a, 1.0)));
}

// The point `metres` from (lat, lon) along the great circle of initial bearing
// `bearing_deg`.
inline void destination(double lat, double lon, double bearing_deg, double metres, double* out_lat,
                        double* out_lon) {
    const double d = metres / kEarthRadiusM, b = bearing_deg * kPi / 180.0;
    const double p1 = lat * kPi / 180.0, l1 = lon * kPi / 180.0;
    const double p2 = std::asin(std::sin(p1) * std::cos(d) + std::cos(p1) * std::sin(d) * std::cos(b));
    const double l2 = l1 + std::atan2(std::sin(b) * std::sin(d) * std::cos(p1), std::cos(d) - std::sin(p1) * std::sin(p2));
    *out_lat = p2 * 180.0 / kPi;
    *out_lon = std::remainder(l2 * 180.0 / kPi, 360.0);
}

// Metres between a track's decoded position and a point.
inline double track_error_m(const AdsbTrack& t, double lat, double lon) {
    return distance_m(t.latitude / 1e7, t.longitude / 1e7, lat, lon);
}

}  // namespace adsb_frames
