#include "link/adsb_decoder.h"

#include <cmath>
#include <cstring>

#include "device/sim_devices.h"
#include "link/cpr.h"
#include "link/link_gps_fix.h"
#include "link/modes_parity.h"
#include "traffic/traffic_store.h"
#include "util/trig.h"

namespace {

struct AdsbState {
    std::array<AdsbTrack, ADSB_TRACK_COUNT> tracks{};
    // Addresses of the records, kept apart so the per-frame lookup scans 1 KB
    // instead of the whole table.
    std::array<uint32_t, ADSB_TRACK_COUNT> addresses{};
};

// Source class per control field of DF 18 (non-transponder devices, TIS-B,
// ADS-R). A lower class is a better source.
constexpr int kDrop = -1;    // CF 3: track found or made, nothing decoded
constexpr int kReject = -2;  // CF 4: not looked up at all
constexpr int kDf18Class[8] = {0, 1, 6, kDrop, kReject, 5, 3, 7};

// GDL90 emitter category from the identification message's type code (1..4)
// and its 3-bit category.
constexpr uint8_t kEmitterCategory[4][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},     // TC 1: reserved
    {0, 17, 18, 19, 19, 19, 0, 0},  // TC 2: surface vehicles, obstacles
    {0, 9, 10, 11, 12, 0, 14, 15},  // TC 3: glider, lighter than air, parachutist, ...
    {0, 1, 2, 3, 4, 5, 6, 7},     // TC 4: aircraft by weight class
};

// The identification 6-bit alphabet: 1..26 letters, 48..57 digits, the rest blank.
constexpr char callsign_char(uint32_t code) {
    if (code >= 1 && code <= 26) return static_cast<char>('A' + code - 1);
    if (code >= 48 && code <= 57) return static_cast<char>('0' + code - 48);
    return ' ';
}

uint32_t frame_address(const uint8_t* f) { return (uint32_t(f[1]) << 16) | (uint32_t(f[2]) << 8) | f[3]; }

// How far position decoding may trust time and distance, airborne and on the
// surface. Times in device ticks (10 ms).
struct PositionRules {
    double zone;               // CPR zone size, degrees
    uint32_t pair_ticks;       // an even and an odd frame are combined only this close in time
    uint32_t reference_ticks;  // the track's own position serves as reference, and is reported, this long
    float gps_range_m;         // a single frame decoded around the link GPS proposes a position only
                               // this close to it; it cannot tell an aircraft there from an alias of
                               // one farther out (every such decode lands within half a latitude
                               // zone of the fix), so a second frame must confirm it
    float max_speed_mps;       // no move around the own position is faster
    uint32_t proposal_ticks;   // a proposed position is confirmed only this soon after: an alias's
                               // even and odd decodes lie the difference of the zone sizes apart
                               // (11 km airborne, 2.8 km on the surface at the least), which the
                               // move allowed in this time must stay well short of
};
constexpr float kKnot = 1852.0f / 3600.0f;  // metres per second
constexpr PositionRules kAirborneRules{360.0, 1000, 1000, 180.0f * 1852.0f, 1000.0f * kKnot, 500};
constexpr PositionRules kSupersonicRules{360.0, 1000, 1000, 180.0f * 1852.0f, 2000.0f * kKnot, 500};
constexpr PositionRules kSurfaceRules{90.0, 5000, 5000, 45.0f * 1852.0f, 200.0f * kKnot, 1000};

const PositionRules& rules_for(uint8_t air_ground) {
    switch (air_ground) {
    case ADSB_AIRBORNE: return kAirborneRules;
    case ADSB_AIRBORNE_SUPERSONIC: return kSupersonicRules;
    default: return kSurfaceRules;
    }
}

}  // namespace

static AdsbState s_adsb;

void adsb_decoder_init() { s_adsb = AdsbState{}; }

const std::array<AdsbTrack, ADSB_TRACK_COUNT>& adsb_tracks() { return s_adsb.tracks; }

const AdsbTrack* adsb_find_track(uint32_t address) {
    if (address == 0) return nullptr;
    for (int i = 0; i < ADSB_TRACK_COUNT; ++i) {
        if (s_adsb.addresses[i] == address) return &s_adsb.tracks[i];
    }
    return nullptr;
}

// The frame's source class, or kDrop / kReject; formats other than 17..19 are
// rejected too.
static int source_class(uint8_t df, uint8_t cf) {
    switch (df) {
    case 17: return 0;
    case 18: return kDf18Class[cf & 7];
    case 19: return cf == 0 ? 0 : 7;
    default: return kReject;
    }
}

// A record for a new address: the first free one; else the stalest record
// without a position; else the farthest with one. With every record in use
// and fresh this means the farthest positioned aircraft makes room; a full
// table without any position gives no record and the frame is dropped.
static AdsbTrack* allocate_track(uint32_t address) {
    int stale = -1, far = -1;
    for (int i = 0; i < ADSB_TRACK_COUNT; ++i) {
        const AdsbTrack& t = s_adsb.tracks[i];
        if (t.freshness == 0) {
            stale = i;
            far = -1;
            break;
        }
        if (!(t.valid & ADSB_POSITION)) {
            if (t.freshness < ADSB_FRESH && (stale < 0 || t.freshness < s_adsb.tracks[stale].freshness)) stale = i;
        } else if (t.distance > 0 && (far < 0 || t.distance > s_adsb.tracks[far].distance)) {
            far = i;
        }
    }
    const int take = stale >= 0 ? stale : far;
    if (take < 0) return nullptr;
    AdsbTrack& t = s_adsb.tracks[take];
    t = AdsbTrack{};
    t.address = address;
    t.distance = 0xFFFFFFFFu;
    s_adsb.addresses[take] = address;
    return &t;
}

static void clear_cpr_frames(AdsbTrack& t) {
    t.odd_age = t.even_age = 0;
    t.odd_time = t.even_time = 0;
    t.odd_lat = t.even_lat = t.odd_lon = t.even_lon = 0;
    t.valid &= ~ADSB_PROPOSED_POSITION;
}

// Degrees to degrees x 1e7, truncated toward zero. Callers pass |v| <= 180.
static int32_t to_e7(double deg) { return static_cast<int32_t>(deg * 1e7); }

static float e7_to_deg(int32_t v) { return static_cast<float>(v / 1e7); }

// Stores a decoded position. A latitude beyond the poles (possible around an
// unlikely reference) is a failed decode; a longitude is brought into
// -180..180 so that repeated local decodes cannot walk it out of range.
static bool commit_position(AdsbTrack& t, CprPosition p, uint32_t now) {
    if (!std::isfinite(p.lat) || !std::isfinite(p.lon) || std::fabs(p.lat) > 90.0) return false;
    if (std::fabs(p.lon) > 180.0) p.lon = std::remainder(p.lon, 360.0);
    t.latitude = to_e7(p.lat);
    t.longitude = to_e7(p.lon);
    t.valid = static_cast<uint16_t>((t.valid | ADSB_POSITION) & ~ADSB_PROPOSED_POSITION);
    t.position_time = now;
    const LinkGpsFix& fix = link_gps_fix();
    t.distance = track_distance_m(e7_to_deg(fix.latitude), e7_to_deg(fix.longitude), static_cast<float>(p.lat),
                                  static_cast<float>(p.lon));
    return true;
}

// CPR frame of a position message: F bit, 17-bit latitude and longitude.
static bool store_cpr_frame(AdsbTrack& t, const uint8_t* f, uint32_t now) {
    const bool odd = (f[6] >> 2) & 1;
    const uint32_t lat = ((uint32_t(f[6]) & 3) << 15) | (uint32_t(f[7]) << 7) | (f[8] >> 1);
    const uint32_t lon = ((uint32_t(f[8]) & 1) << 16) | (uint32_t(f[9]) << 8) | f[10];
    if (odd) {
        t.odd_lat = lat;
        t.odd_lon = lon;
        t.odd_age = ADSB_FRAME_AGE;
        t.odd_time = now;
    } else {
        t.even_lat = lat;
        t.even_lon = lon;
        t.even_age = ADSB_FRAME_AGE;
        t.even_time = now;
    }
    return odd;
}

// Both parities stored, the other one recently enough before the frame just
// stored that the aircraft cannot have left the zones the pair is decoded in.
static bool fresh_pair(const AdsbTrack& t, bool odd, uint32_t now, const PositionRules& r) {
    if (!t.odd_age || !t.even_age) return false;
    return now - (odd ? t.even_time : t.odd_time) <= r.pair_ticks;
}

static bool recent_position(const AdsbTrack& t, uint32_t now, const PositionRules& r) {
    return (t.valid & ADSB_POSITION) && now - t.position_time <= r.reference_ticks;
}

// A decode around the track's own position is believed only when the aircraft
// could have got there at the fastest sensible speed, with a second and 100 m
// to spare for the frames' timing and the CPR grid. An aircraft decoded into
// the wrong zone jumps by the difference of the even and odd zone sizes
// (several kilometres) at its next frame of the other parity and fails here.
// The distance is measured on the flat map around the old position, which for
// the few hundred kilometres a decode can move differs from the great circle
// by far less than the margin.
static bool plausible_move(int32_t from_lat, int32_t from_lon, uint32_t since, const CprPosition& p, uint32_t now,
                           const PositionRules& r) {
    const double seconds = (now - since) / 100.0;
    const double allowed = r.max_speed_mps * (seconds + 1.0) + 100.0;
    const double old_lat = from_lat / 1e7, old_lon = from_lon / 1e7;
    constexpr double kMetresPerDegree = 6371008.0 * 3.14159265358979323846 / 180.0;
    const double north = (p.lat - old_lat) * kMetresPerDegree;
    const double east = std::remainder(p.lon - old_lon, 360.0) * kMetresPerDegree *
                        trig_cos(old_lat * (3.14159265358979323846 / 180.0));
    return north * north + east * east <= allowed * allowed;
}

// Global surface decode: the pair fixes the position within a quadrant; the
// reference (the link GPS position, or without one the mean position of the
// traffic held) chooses the quadrant, and only an aircraft within 200 km of it
// is believed.
static bool surface_global_decode(AdsbTrack& t, bool odd, uint32_t now) {
    const LinkGpsFix& fix = link_gps_fix();
    double ref_lat = fix.latitude / 1e7, ref_lon = fix.longitude / 1e7;
    if (fix.latitude == 0 && fix.longitude == 0) {
        traffic_mean_position(&ref_lat, &ref_lon);
        if (ref_lat == 0.0 && ref_lon == 0.0) return false;  // no reference at all
    }
    CprPosition p;
    if (!cpr_surface_global_decode(t.even_lat, t.odd_lat, t.even_lon, t.odd_lon, odd, ref_lat, ref_lon, &p)) {
        return false;
    }
    const uint32_t d = track_distance_m(static_cast<float>(ref_lat), static_cast<float>(ref_lon),
                                        static_cast<float>(p.lat), static_cast<float>(p.lon));
    if (d >= 200000u) return false;
    return commit_position(t, p, now);
}

static bool global_decode(AdsbTrack& t, bool odd, uint32_t now) {
    if (t.air_ground == ADSB_ON_SURFACE) return surface_global_decode(t, odd, now);
    CprPosition p;
    return cpr_global_decode(360.0f, t.even_lat, t.odd_lat, t.even_lon, t.odd_lon, odd, &p) &&
           commit_position(t, p, now);
}

// Position from the CPR frame just stored, in order of trust:
// 1. around the track's own recent position, when the move is plausible; when
//    it is not, the own position or the frame is wrong and only a fresh pair
//    decides;
// 2. around the position the previous frame proposed, when this frame has
//    the other parity and the move from it is plausible: two frames agree;
// 3. from a fresh even/odd pair;
// 4. around the link GPS 3-D fix, for a result within half a latitude zone:
//    only proposed, never reported. One frame cannot tell an aircraft there
//    from one farther out that aliases into the same place (hundreds of
//    kilometres off), and a second frame of the same parity aliases just
//    the same; an alias's frame of the other parity decodes kilometres from
//    it, so no single frame, nor a run of one parity, places an aircraft.
// Otherwise the track keeps what it had and waits for a fresh pair.
static void decode_position(AdsbTrack& t, bool odd, uint32_t now) {
    const PositionRules& r = rules_for(t.air_ground);
    const uint32_t lat = odd ? t.odd_lat : t.even_lat;
    const uint32_t lon = odd ? t.odd_lon : t.even_lon;
    if (recent_position(t, now, r)) {
        const CprPosition p = cpr_local_decode(r.zone, t.latitude / 1e7, t.longitude / 1e7, lat, lon, odd);
        if (plausible_move(t.latitude, t.longitude, t.position_time, p, now, r)) {
            commit_position(t, p, now);
        } else if (fresh_pair(t, odd, now, r)) {
            global_decode(t, odd, now);
        }
        return;
    }
    if ((t.valid & ADSB_PROPOSED_POSITION) && t.proposed_odd != odd && now - t.proposed_time <= r.proposal_ticks) {
        const CprPosition p =
            cpr_local_decode(r.zone, t.proposed_latitude / 1e7, t.proposed_longitude / 1e7, lat, lon, odd);
        if (plausible_move(t.proposed_latitude, t.proposed_longitude, t.proposed_time, p, now, r) &&
            commit_position(t, p, now)) {
            return;
        }
    }
    if (fresh_pair(t, odd, now, r) && global_decode(t, odd, now)) return;
    t.valid &= ~ADSB_PROPOSED_POSITION;
    const LinkGpsFix& fix = link_gps_fix();
    if (fix.fix_type < 3) return;
    const CprPosition p = cpr_local_decode(r.zone, fix.latitude / 1e7, fix.longitude / 1e7, lat, lon, odd);
    const uint32_t d = track_distance_m(e7_to_deg(fix.latitude), e7_to_deg(fix.longitude),
                                        static_cast<float>(p.lat), static_cast<float>(p.lon));
    if (static_cast<float>(d) > r.gps_range_m || !std::isfinite(p.lat) || std::fabs(p.lat) > 90.0) return;
    t.proposed_latitude = to_e7(p.lat);
    t.proposed_longitude = to_e7(std::fabs(p.lon) > 180.0 ? std::remainder(p.lon, 360.0) : p.lon);
    t.proposed_time = now;
    t.proposed_odd = odd;
    t.valid |= ADSB_PROPOSED_POSITION;
}

bool adsb_gillham_altitude(uint32_t field12, int32_t* feet) {
    auto bit = [field12](int n) { return (field12 >> n) & 1u; };
    const uint32_t c1 = bit(11), a1 = bit(10), c2 = bit(9), a2 = bit(8), c4 = bit(7), a4 = bit(6);
    const uint32_t b1 = bit(5), b2 = bit(3), d2 = bit(2), b4 = bit(1), d4 = bit(0);
    if (!(c1 | c2 | c4)) return false;
    // 100-foot part: C1 C2 C4 in a five-step reflected code.
    int hundreds = 0;
    if (c1) hundreds ^= 7;
    if (c2) hundreds ^= 3;
    if (c4) hundreds ^= 1;
    if ((hundreds & 5) == 5) hundreds ^= 2;
    if (hundreds > 5) return false;
    // 500-foot part: D2 D4 A1 A2 A4 B1 B2 B4 in reflected binary (Gray) code.
    int five_hundreds = 0;
    if (d2) five_hundreds ^= 0xFF;
    if (d4) five_hundreds ^= 0x7F;
    if (a1) five_hundreds ^= 0x3F;
    if (a2) five_hundreds ^= 0x1F;
    if (a4) five_hundreds ^= 0x0F;
    if (b1) five_hundreds ^= 0x07;
    if (b2) five_hundreds ^= 0x03;
    if (b4) five_hundreds ^= 0x01;
    if (five_hundreds & 1) hundreds = 6 - hundreds;
    if (feet) *feet = five_hundreds * 500 + hundreds * 100 - 1300;
    return true;
}

// Airborne position, type codes 9..18 (barometric) and 20..22 (GNSS height).
static void decode_airborne_position(AdsbTrack& t, const uint8_t* f, int tc, uint32_t now) {
    if (t.air_ground == ADSB_ON_SURFACE) {
        clear_cpr_frames(t);
        t.air_ground = ADSB_AIRBORNE;
    }
    // Altitude: byte 5 and the high nibble of byte 6; bit 0 of byte 5 is Q.
    const uint32_t field = (uint32_t(f[5]) << 4) | (f[6] >> 4);
    if (f[5] & 1) {
        const int32_t n = (f[5] >> 1) * 16 + (f[6] >> 4);
        t.altitude = n * 25 - 1000;
        t.valid |= ADSB_ALTITUDE;
    } else if (field == 0) {
        t.altitude = 0;  // altitude not available
        t.valid &= ~ADSB_ALTITUDE;
    } else {
        int32_t feet = 0;
        if (adsb_gillham_altitude(field, &feet)) {
            t.altitude = feet;
            t.valid |= ADSB_ALTITUDE;
        }
    }
    t.alt_is_gnss = tc >= 20 ? 1 : 0;
    decode_position(t, store_cpr_frame(t, f, now), now);
}

// Surface movement in thousandths of a knot for the 7-bit movement code;
// false for "no information" and the reserved codes.
static bool surface_speed(uint32_t m, uint32_t* speed) {
    struct Band {
        uint32_t first, last;
        int32_t mul, add;
    };
    static const Band kBands[] = {
        {1, 1, 0, 0},         {2, 2, 0, 125},       {3, 3, 0, 0},
        {4, 9, 146, -167},    {10, 13, 250, -1000}, {14, 39, 500, -4000},
        {40, 94, 1000, -23000}, {95, 109, 2000, -116000}, {110, 123, 5000, -440000},
        {124, 124, 0, 175000},
    };
    for (const Band& b : kBands) {
        if (m >= b.first && m <= b.last) {
            *speed = static_cast<uint32_t>(b.mul * static_cast<int32_t>(m) + b.add);
            return true;
        }
    }
    return false;  // 0 no information, 125..127 reserved
}

// Surface position, type codes 5..8.
static void decode_surface_position(AdsbTrack& t, const uint8_t* f, uint32_t now) {
    if (t.air_ground != ADSB_ON_SURFACE) {
        clear_cpr_frames(t);
        t.valid &= ~ADSB_ALTITUDE;
        t.air_ground = ADSB_ON_SURFACE;
    }
    // Ground track: status bit 3 of byte 5, then 7 bits in 360/128-degree steps.
    if (f[5] & 0x08) {
        const uint32_t v = ((uint32_t(f[5]) & 7) << 4) | (f[6] >> 4);
        t.track = static_cast<uint16_t>((v * 36000u + 64u) / 128u);
        t.valid |= ADSB_TRACK;
    } else {
        t.track = 0;
        t.valid &= ~ADSB_TRACK;
    }
    const uint32_t movement = ((uint32_t(f[4]) & 7) << 4) | (f[5] >> 4);
    uint32_t speed = 0;
    if (surface_speed(movement, &speed)) {
        t.speed = speed;
        t.valid |= ADSB_SPEED;
    }
    t.valid &= ~ADSB_ALTITUDE;
    t.vertical_rate = 0;
    decode_position(t, store_cpr_frame(t, f, now), now);
}

// Airborne velocity, type code 19. The variant for DF 18 with CF 2 or 5
// (TIS-B / ADS-R rebroadcasts) differs in three details noted below.
static void decode_velocity(AdsbTrack& t, const uint8_t* f, bool rebroadcast) {
    const int subtype = f[4] & 7;
    const bool known = subtype >= 1 && subtype <= 4;
    if (rebroadcast && !known) return;

    if (subtype == 1 || subtype == 2) {
        const int32_t ew = ((f[5] & 3) << 8) | f[6];
        const int32_t ns = ((f[7] & 0x7F) << 3) | (f[8] >> 5);
        if (ew != 0 && ns != 0) {
            const int32_t scale = subtype == 2 ? 4 : 1;
            const int32_t east = ((f[5] & 4) ? -(ew - 1) : (ew - 1)) * scale;
            const int32_t north = ((f[7] & 0x80) ? -(ns - 1) : (ns - 1)) * scale;
            const double sq = double(east) * east + double(north) * north;
            if (rebroadcast) {
                t.speed = static_cast<uint32_t>(std::sqrt(static_cast<float>(sq)) * 1000.0f);
            } else {
                t.speed = static_cast<uint32_t>(std::sqrt(sq) * 1000.0);
            }
            double deg = trig_atan2(double(east), double(north)) * (180.0 / 3.14159265358979323846);
            if (deg < 0.0) deg += 360.0;
            t.track = static_cast<uint16_t>(deg * 100.0);
            t.valid |= ADSB_SPEED | ADSB_TRACK;
        } else {
            t.valid &= ~(ADSB_SPEED | ADSB_TRACK);
        }
    } else if (subtype == 3 || subtype == 4) {
        if (f[5] & 4) {
            const uint32_t hdg = ((uint32_t(f[5]) & 3) << 8) | f[6];
            t.track = static_cast<uint16_t>((hdg * 36000u + 512u) / 1024u);
            t.valid |= ADSB_TRACK;
        } else {
            t.valid &= ~ADSB_TRACK;
        }
        const uint32_t a = ((uint32_t(f[7]) & 0x7F) << 3) | (f[8] >> 5);
        if (a > 0) {
            t.speed = (a - 1) * (subtype == 4 ? 4000u : 1000u);
            t.valid |= ADSB_SPEED;
        } else {
            t.valid &= ~ADSB_SPEED;
        }
    }

    // Vertical rate: sign bit 3 of byte 8, 9 bits in 64 fpm steps, 0 = none.
    const int32_t v = ((f[8] & 7) << 6) | (f[9] >> 2);
    if (v > 0) {
        t.vertical_rate = static_cast<int16_t>((f[8] & 8) ? -(v - 1) * 64 : (v - 1) * 64);
        t.valid |= ADSB_VERTICAL_RATE;
    } else {
        t.valid &= ~ADSB_VERTICAL_RATE;
    }
    // GNSS minus barometric altitude: sign bit 7 of byte 10, 7 bits in 25 ft.
    if (!rebroadcast || (f[8] & 0x10)) {
        const int32_t d = f[10] & 0x7F;
        if (d > 0) {
            t.gnss_baro_diff = static_cast<int16_t>((f[10] & 0x80) ? -(d - 1) * 25 : (d - 1) * 25);
            t.valid |= ADSB_GNSS_BARO_DIFF;
        } else {
            t.gnss_baro_diff = 0;
            t.valid &= ~ADSB_GNSS_BARO_DIFF;
        }
    }

    if (known && t.air_ground == ADSB_ON_SURFACE) {
        t.air_ground = (subtype == 2 || subtype == 4) ? ADSB_AIRBORNE_SUPERSONIC : ADSB_AIRBORNE;
        clear_cpr_frames(t);
    }
}

static void decode_identification(AdsbTrack& t, const uint8_t* f, int tc) {
    t.emitter_category = kEmitterCategory[(tc - 1) & 3][f[4] & 7];
    uint64_t bits = 0;
    for (int i = 5; i <= 10; ++i) bits = (bits << 8) | f[i];
    for (int i = 0; i < 8; ++i) t.callsign[i] = callsign_char(uint32_t(bits >> (42 - 6 * i)) & 63u);
    t.valid |= ADSB_CALLSIGN;
}

// The message field by its type code.
static void decode_message(AdsbTrack& t, const uint8_t* frame, bool rebroadcast, uint32_t now) {
    const int tc = frame[4] >> 3;
    if (tc >= 1 && tc <= 4) {
        decode_identification(t, frame, tc);
    } else if (tc >= 5 && tc <= 8) {
        decode_surface_position(t, frame, now);
    } else if ((tc >= 9 && tc <= 18) || (tc >= 20 && tc <= 22)) {
        decode_airborne_position(t, frame, tc, now);
    } else if (tc == 19) {
        decode_velocity(t, frame, rebroadcast);
    } else if (tc == 28 && (frame[4] & 7) == 1) {
        t.emergency = frame[5] >> 5;
    }
}

const AdsbTrack* adsb_apply_frame(const uint8_t* frame, size_t length, uint32_t /*timestamp*/) {
    const uint32_t now = dev_ticks();
    if (!frame || length != 14) return nullptr;
    if (!modes_parity_ok(frame, length)) return nullptr;
    const uint8_t df = frame[0] >> 3, cf = frame[0] & 7;
    const int cls = source_class(df, cf);
    if (cls == kReject) return nullptr;
    const uint32_t address = frame_address(frame);
    if (address == 0 || address == 0xFFFFFF) return nullptr;

    AdsbTrack* t = const_cast<AdsbTrack*>(adsb_find_track(address));
    if (!t) t = allocate_track(address);
    if (!t) return nullptr;
    // Once a track is fed by a better source, worse sources are ignored.
    if (cls != kDrop && !(cls > t->source_class && t->freshness > 55)) {
        t->source_class = static_cast<uint8_t>(cls);
        t->freshness = ADSB_FRESH;
        decode_message(*t, frame, df == 18 && (cf == 2 || cf == 5), now);
    }
    // A position too old to serve as a reference no longer tells where the
    // aircraft is: the track stops carrying it until a new one is decoded.
    if ((t->valid & ADSB_POSITION) && now - t->position_time > rules_for(t->air_ground).reference_ticks) {
        t->valid &= ~ADSB_POSITION;
    }
    return t;
}
