#include "link/adsb_decoder.h"

#include <cmath>
#include <cstring>

#include "link/cpr.h"
#include "link/link_gps_fix.h"
#include "link/modes_parity.h"
#include "traffic/traffic_store.h"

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
    t.odd_lat = t.even_lat = t.odd_lon = t.even_lon = 0;
}

// Degrees to degrees x 1e7, truncated toward zero. Callers pass |v| <= 180.
static int32_t to_e7(float deg) { return static_cast<int32_t>(static_cast<double>(deg) * 1e7); }

// Stores a decoded position. A latitude beyond the poles (possible around an
// unlikely reference) is a failed decode; a longitude is brought into
// -180..180 so that repeated local decodes cannot walk it out of range.
static bool commit_position(AdsbTrack& t, CprPosition p) {
    if (!std::isfinite(p.lat) || !std::isfinite(p.lon) || std::fabs(p.lat) > 90.0f) return false;
    if (std::fabs(p.lon) > 180.0f) p.lon = std::remainder(p.lon, 360.0f);
    t.latitude = to_e7(p.lat);
    t.longitude = to_e7(p.lon);
    t.valid |= ADSB_POSITION;
    const LinkGpsFix& fix = link_gps_fix();
    t.distance = track_distance_m(fix.latitude / 1e7f, fix.longitude / 1e7f, p.lat, p.lon);
    return true;
}

// CPR frame of a position message: F bit, 17-bit latitude and longitude.
static bool store_cpr_frame(AdsbTrack& t, const uint8_t* f) {
    const bool odd = (f[6] >> 2) & 1;
    const uint32_t lat = ((uint32_t(f[6]) & 3) << 15) | (uint32_t(f[7]) << 7) | (f[8] >> 1);
    const uint32_t lon = ((uint32_t(f[8]) & 1) << 16) | (uint32_t(f[9]) << 8) | f[10];
    if (odd) {
        t.odd_lat = lat;
        t.odd_lon = lon;
        t.odd_age = ADSB_FRAME_AGE;
    } else {
        t.even_lat = lat;
        t.even_lon = lon;
        t.even_age = ADSB_FRAME_AGE;
    }
    return odd;
}

// Local decode around the track's own position, else around the link GPS
// position when it has a 3-D fix; false when neither reference exists.
static bool local_reference(const AdsbTrack& t, float* lat, float* lon) {
    if (t.valid & ADSB_POSITION) {
        *lat = t.latitude / 1e7f;
        *lon = t.longitude / 1e7f;
        return true;
    }
    const LinkGpsFix& fix = link_gps_fix();
    if (fix.fix_type >= 3) {
        *lat = fix.latitude / 1e7f;
        *lon = fix.longitude / 1e7f;
        return true;
    }
    return false;
}

static void local_decode(AdsbTrack& t, float zone, float ref_lat, float ref_lon, bool odd) {
    const uint32_t lat = odd ? t.odd_lat : t.even_lat;
    const uint32_t lon = odd ? t.odd_lon : t.even_lon;
    commit_position(t, cpr_local_decode(zone, ref_lat, ref_lon, lat, lon, odd));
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
static void decode_airborne_position(AdsbTrack& t, const uint8_t* f, int tc) {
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
        t.altitude = 0;  // altitude not available; the valid bit stays as it was
    } else {
        int32_t feet = 0;
        if (adsb_gillham_altitude(field, &feet)) {
            t.altitude = feet;
            t.valid |= ADSB_ALTITUDE;
        }
    }
    t.alt_is_gnss = tc >= 20 ? 1 : 0;

    const bool odd = store_cpr_frame(t, f);
    float ref_lat = 0.0f, ref_lon = 0.0f;
    if (local_reference(t, &ref_lat, &ref_lon)) {
        local_decode(t, 360.0f, ref_lat, ref_lon, odd);
    } else if (t.odd_age && t.even_age) {
        CprPosition p;
        if (cpr_global_decode(360.0f, t.even_lat, t.odd_lat, t.even_lon, t.odd_lon, odd, &p)) {
            commit_position(t, p);
        }
    }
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

static float distance_or_max(bool usable, float ref_lat, float ref_lon, float lat, float lon) {
    return usable ? static_cast<float>(track_distance_m(ref_lat, ref_lon, lat, lon)) : 4.0e9f;
}

// Global surface decode: the pair fixes the position within one 90-degree
// quadrant; the quadrant nearest the reference is taken, and only within 200 km.
static void surface_global_decode(AdsbTrack& t, bool odd) {
    CprPosition q;
    if (!cpr_global_decode(90.0f, t.even_lat, t.odd_lat, t.even_lon, t.odd_lon, odd, &q)) return;
    const LinkGpsFix& fix = link_gps_fix();
    float ref_lat = fix.latitude / 1e7f, ref_lon = fix.longitude / 1e7f;
    bool usable = true;
    if (fix.latitude == 0 && fix.longitude == 0) {
        double mlat = 0.0, mlon = 0.0;
        traffic_mean_position(&mlat, &mlon);
        ref_lat = static_cast<float>(mlat);
        ref_lon = static_cast<float>(mlon);
        usable = !(mlat == 0.0 && mlon == 0.0);
    }
    CprPosition p;
    p.lat = distance_or_max(usable, ref_lat, ref_lon, q.lat, 0.0f) <
                    distance_or_max(usable, ref_lat, ref_lon, q.lat - 90.0f, 0.0f)
                ? q.lat
                : q.lat - 90.0f;
    float best = 0.0f;
    for (int k = 0; k < 4; ++k) {
        float lon = q.lon + 90.0f * k;
        if (lon > 180.0f) lon -= 360.0f;
        const float d = distance_or_max(usable, ref_lat, ref_lon, p.lat, lon);
        if (k == 0 || d < best) {
            best = d;
            p.lon = lon;
        }
    }
    if (best >= 200000.0f) return;
    commit_position(t, p);
}

// Surface position, type codes 5..8.
static void decode_surface_position(AdsbTrack& t, const uint8_t* f) {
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

    const bool odd = store_cpr_frame(t, f);
    float ref_lat = 0.0f, ref_lon = 0.0f;
    if (local_reference(t, &ref_lat, &ref_lon)) {
        local_decode(t, 90.0f, ref_lat, ref_lon, odd);
    } else if (t.odd_age && t.even_age) {
        surface_global_decode(t, odd);
    }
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
            double deg = std::atan2(double(east), double(north)) * (180.0 / 3.14159265358979323846);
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

const AdsbTrack* adsb_apply_frame(const uint8_t* frame, size_t length, uint32_t /*timestamp*/) {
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
    if (cls == kDrop) return t;

    // Once a track is fed by a better source, worse sources are ignored.
    if (cls > t->source_class && t->freshness > 55) return t;
    t->source_class = static_cast<uint8_t>(cls);
    t->freshness = ADSB_FRESH;

    const int tc = frame[4] >> 3;
    if (tc >= 1 && tc <= 4) {
        decode_identification(*t, frame, tc);
    } else if (tc >= 5 && tc <= 8) {
        decode_surface_position(*t, frame);
    } else if ((tc >= 9 && tc <= 18) || (tc >= 20 && tc <= 22)) {
        decode_airborne_position(*t, frame, tc);
    } else if (tc == 19) {
        decode_velocity(*t, frame, df == 18 && (cf == 2 || cf == 5));
    } else if (tc == 28 && (frame[4] & 7) == 1) {
        t->emergency = frame[5] >> 5;
    }
    return t;
}
