// Positions from 1090 MHz position messages in the situations where a careless
// decoder puts a target where it is not: references on a zone edge, surface
// positions away from the north-east quadrant, frame pairs and own positions
// that are too old, single frames from beyond the local decode's range, and
// altitude code 0. Aircraft positions and the positions a receiver should
// recover are computed here in double precision from the definitions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "device/sim_devices.h"
#include "link/adsb_decoder.h"
#include "link/gdl90_reports.h"
#include "traffic/traffic_store.h"
#include "tests/link/adsb_frames.h"

namespace {

using namespace adsb_frames;

constexpr uint32_t kTicksPerSecond = 100;  // device ticks are 10 ms
constexpr double kTolDeg = 2e-5;           // about 2 m

void advance_seconds(double s) { dev_tick_advance(uint32_t(std::lround(s * kTicksPerSecond))); }

bool has_position(const AdsbTrack* t) { return t && (t->valid & ADSB_POSITION); }

// The decoded position is the grid position of the frame just applied.
::testing::AssertionResult at_grid(const AdsbTrack* t, const Encoded& e) {
    if (!has_position(t)) return ::testing::AssertionFailure() << "no position";
    const double dlat = t->latitude / 1e7 - e.rlat;
    const double dlon = std::remainder(t->longitude / 1e7 - e.rlon, 360.0);
    if (std::fabs(dlat) > kTolDeg || std::fabs(dlon) > kTolDeg) {
        return ::testing::AssertionFailure() << "decoded " << t->latitude / 1e7 << ", " << t->longitude / 1e7
                                             << " instead of " << e.rlat << ", " << e.rlon;
    }
    return ::testing::AssertionSuccess();
}

class AdsbPositionTest : public ::testing::Test {
protected:
    void SetUp() override {
        dev_init();
        adsb_decoder_init();
        report_decoder_init();
        traffic_store_init();
    }
};

}  // namespace

// Aircraft fly across latitude and longitude zone edges with a frame every
// half second, two frames of one parity in a row just at the edge (the other
// parity's frame lost), so that the track's own position, a few centimetres
// from the edge, is the reference for the next frame of the same zone size.
TEST_F(AdsbPositionTest, FlyThroughZoneEdgesWithoutJumps) {
    constexpr int kAircraft = 2000;
    constexpr double kSpeedMps = 450.0 * kMetresPerNm / 3600.0;
    static const double kLongitudeEdgeLatitudes[] = {0.7, -12.3, 23.1, -31.4, 38.9, 45.2, -47.8, 52.3, 58.6, 63.1, 68.4, 74.6};
    int jumps = 0;
    std::string first_jumps;
    for (int i = 0; i < kAircraft; ++i) {
        const bool parity = i & 1;
        const bool across_latitude = (i / 2) % 2 == 0;
        double edge_lat = 0.0, edge_lon = 0.0, vlat = 0.0, vlon = 0.0;  // degrees, degrees per second
        const double direction = (i / 4) % 2 ? 1.0 : -1.0;
        if (across_latitude) {
            const double dlat = 360.0 / (parity ? 59.0 : 60.0);
            const int k = (i / 8) % 29 - 14;  // every edge from -85 to 85 degrees
            edge_lat = k * dlat;
            edge_lon = -179.0 + std::fmod(i * 7.31, 358.0);
            vlat = direction * kSpeedMps / 111195.0;
        } else {
            const double lat = kLongitudeEdgeLatitudes[(i / 8) % 12];
            edge_lat = cpr_encode(lat, 0.0, parity, false).rlat;  // on the grid, so its zone count is exact
            const int zones = std::max(nl_exact(edge_lat) - (parity ? 1 : 0), 1);
            const int k = (i / 96) % zones - zones / 2;
            edge_lon = k * 360.0 / zones;
            vlon = direction * kSpeedMps / (111195.0 * std::cos(edge_lat * kPi / 180.0));
        }
        adsb_decoder_init();
        const uint32_t address = 0x100000 + uint32_t(i);
        link_gps(3, edge_lat + 0.1, std::remainder(edge_lon - 0.1, 360.0));
        for (int k = -10; k <= 10; ++k) {
            const bool odd = (k >= -1 && k <= 1) ? parity : ((k & 1) != 0) != parity;
            const double lat = edge_lat + vlat * k * 0.5, lon = edge_lon + vlon * k * 0.5;
            const Encoded e = cpr_encode(lat, lon, odd, false);
            const AdsbTrack* t = apply(position_frame(address, lat, lon, odd));
            if (k == -10) {
                // A single frame around the fix only proposes the position.
                if (has_position(t)) ++jumps;
                advance_seconds(0.5);
                continue;
            }
            const ::testing::AssertionResult ok = at_grid(t, e);
            if (!ok) {
                if (++jumps <= 5) first_jumps += "\n  aircraft " + std::to_string(i) + " frame " + std::to_string(k) + ": " + ok.message();
                break;
            }
            advance_seconds(0.5);
        }
    }
    EXPECT_EQ(jumps, 0) << first_jumps;
}

// Surface pairs near airports in every quadrant of the globe, the link GPS
// (2-D fix, so no single-frame decode) 10 km from the aircraft.
TEST_F(AdsbPositionTest, SurfacePairsAroundTheWorld) {
    struct Airport {
        const char* name;
        double lat, lon;
    };
    static const Airport kAirports[] = {
        {"Amsterdam", 52.3086, 4.7639},     {"Sydney", -33.9461, 151.1772},   {"Johannesburg", -26.1392, 28.2460},
        {"Ezeiza", -34.8222, -58.5358},     {"Auckland", -37.0082, 174.7850}, {"Quito", -0.1292, -78.3575},
        {"Singapore", 1.3644, 103.9915},    {"Honolulu", 21.3187, -157.9225}, {"Anchorage", 61.1744, -149.9964},
        {"Punta Arenas", -53.0026, -70.8546}, {"Nadi", -17.7554, 177.4434},  {"Reykjavik", 63.9850, -22.6056},
    };
    for (const Airport& a : kAirports) {
        adsb_decoder_init();
        double ref_lat = 0, ref_lon = 0;
        destination(a.lat, a.lon, 45.0, 10000.0, &ref_lat, &ref_lon);
        link_gps(2, ref_lat, ref_lon);
        EXPECT_FALSE(has_position(apply(position_frame(0x200000, a.lat, a.lon, false, true)))) << a.name;
        advance_seconds(1.0);
        const AdsbTrack* t = apply(position_frame(0x200000, a.lat, a.lon, true, true));
        EXPECT_TRUE(at_grid(t, cpr_encode(a.lat, a.lon, true, true))) << a.name;
        EXPECT_LT(track_error_m(*t, a.lat, a.lon), 3.0) << a.name;
    }
}

// Even and odd frames are combined only when they are close enough in time
// for the aircraft not to have left its zone: 10 s airborne, 50 s on the
// surface. A pair 60 s apart at 500 kt decodes hundreds of kilometres off.
TEST_F(AdsbPositionTest, PairsOnlyFromFramesCloseInTime) {
    struct Case {
        bool surface;
        double gap_s;
        bool position;
    };
    static const Case kCases[] = {
        {false, 0.5, true}, {false, 9.0, true}, {false, 11.0, false}, {false, 60.0, false},
        {true, 1.0, true},  {true, 49.0, true}, {true, 51.0, false},
    };
    for (const Case& c : kCases) {
        SetUp();
        if (c.surface) link_gps(2, 51.95, 4.40);  // the surface pair's reference, 2-D: no single-frame decode
        const double lat0 = 51.9, lon0 = 4.5;
        const double speed_mps = (c.surface ? 15.0 : 500.0) * kMetresPerNm / 3600.0;
        double lat1 = 0, lon1 = 0;
        destination(lat0, lon0, 30.0, speed_mps * c.gap_s, &lat1, &lon1);
        apply(position_frame(0x300000, lat0, lon0, false, c.surface));
        advance_seconds(c.gap_s);
        const AdsbTrack* t = apply(position_frame(0x300000, lat1, lon1, true, c.surface));
        if (c.position) {
            EXPECT_TRUE(at_grid(t, cpr_encode(lat1, lon1, true, c.surface))) << c.surface << " " << c.gap_s;
        } else {
            EXPECT_FALSE(has_position(t)) << c.surface << " " << c.gap_s;
        }
    }
}

// The track's own position is a reference only while it is recent (10 s
// airborne, 50 s surface); after that the track waits for a fresh pair, and a
// report no longer carries the old position.
TEST_F(AdsbPositionTest, OwnPositionIsAReferenceOnlyWhileRecent) {
    struct Case {
        bool surface;
        double gap_s;
        bool own_reference;
    };
    static const Case kCases[] = {
        {false, 9.0, true}, {false, 11.0, false}, {true, 45.0, true}, {true, 55.0, false},
    };
    for (const Case& c : kCases) {
        SetUp();
        if (c.surface) link_gps(2, 47.45, 8.57);
        const double lat0 = 47.46, lon0 = 8.55;
        apply(position_frame(0x310000, lat0, lon0, false, c.surface));
        advance_seconds(0.5);
        ASSERT_TRUE(has_position(apply(position_frame(0x310000, lat0, lon0, true, c.surface))));
        advance_seconds(c.gap_s);
        const double lat1 = lat0 + 0.01;  // 1.1 km north
        const AdsbTrack* t = apply(position_frame(0x310000, lat1, lon0, false, c.surface));
        if (c.own_reference) {
            EXPECT_TRUE(at_grid(t, cpr_encode(lat1, lon0, false, c.surface))) << c.surface << " " << c.gap_s;
        } else {
            EXPECT_FALSE(has_position(t)) << c.surface << " " << c.gap_s;
            advance_seconds(0.5);
            t = apply(position_frame(0x310000, lat1, lon0, true, c.surface));
            EXPECT_TRUE(at_grid(t, cpr_encode(lat1, lon0, true, c.surface))) << "fresh pair";
        }
    }
}

// An aircraft that comes back after 20 minutes 200 nm from where it was seen
// last: a decode around the old position would put it 160 nm short.
TEST_F(AdsbPositionTest, TrackBackAfterAGapWaitsForAFreshPair) {
    const double lat0 = 40.0, lon0 = -3.7;
    apply(position_frame(0x320000, lat0, lon0, false));
    ASSERT_TRUE(has_position(apply(position_frame(0x320000, lat0, lon0, true))));
    advance_seconds(1200.0);
    double lat1 = 0, lon1 = 0;
    destination(lat0, lon0, 0.0, 200.0 * kMetresPerNm, &lat1, &lon1);
    const AdsbTrack* t = apply(position_frame(0x320000, lat1, lon1, false));
    EXPECT_FALSE(has_position(t));
    advance_seconds(0.5);
    t = apply(position_frame(0x320000, lat1, lon1, true));
    EXPECT_TRUE(at_grid(t, cpr_encode(lat1, lon1, true, false)));
}

// A single frame decoded around the link GPS 3-D fix proposes a position
// only when the result lies within 180 nm (airborne) or 45 nm (surface) of
// it, and never reports it: a second frame of the same parity repeats an
// alias exactly, so only the next frame of the other parity confirms it (or
// makes a pair with it, beyond the range).
TEST_F(AdsbPositionTest, SingleFramesOnlyProposeAPositionWithinRange) {
    struct Case {
        bool surface;
        double range_nm;
        bool proposed;
    };
    static const Case kCases[] = {
        {false, 20.0, true}, {false, 170.0, true}, {false, 190.0, false},
        {true, 5.0, true},   {true, 40.0, true},   {true, 50.0, false},
    };
    const double own_lat = 47.0, own_lon = 8.0;
    for (const Case& c : kCases) {
        SetUp();
        link_gps(3, own_lat, own_lon);
        double lat = 0, lon = 0;
        destination(own_lat, own_lon, 45.0, c.range_nm * kMetresPerNm, &lat, &lon);
        for (int k = 0; k < 2; ++k) {
            const AdsbTrack* t = apply(position_frame(0x330000, lat, lon, false, c.surface));
            EXPECT_FALSE(has_position(t)) << c.surface << " " << c.range_nm << " frame " << k;
            EXPECT_EQ(bool(t->valid & ADSB_PROPOSED_POSITION), c.proposed) << c.surface << " " << c.range_nm;
            advance_seconds(0.5);
        }
        const AdsbTrack* t = apply(position_frame(0x330000, lat, lon, true, c.surface));
        EXPECT_TRUE(at_grid(t, cpr_encode(lat, lon, true, c.surface))) << "other parity " << c.surface << " " << c.range_nm;
    }
}

// An aircraft 340 nm due north of the fix aliases one latitude zone south
// (6 degrees), 20 nm from the fix: nothing in its even frames can tell. It
// is never shown there, however many even frames come in a row; its first
// odd frame makes a pair and places it where it is.
TEST_F(AdsbPositionTest, AnAliasIsNeverShown) {
    for (const bool surface : {false, true}) {
        SetUp();
        const double own_lat = 47.0, own_lon = 8.0;
        link_gps(3, own_lat, own_lon);
        // The surface zone is a quarter as large: 85 nm aliases 5 nm south.
        const double nm = surface ? 85.0 : 340.0;
        double lat = 0, lon = 0;
        destination(own_lat, own_lon, 0.0, nm * kMetresPerNm, &lat, &lon);
        for (int k = 0; k < 4; ++k) {
            const AdsbTrack* t = apply(position_frame(0x340000, lat, lon, false, surface));
            ASSERT_TRUE(t->valid & ADSB_PROPOSED_POSITION) << surface << " the alias is within range";
            EXPECT_NEAR(t->proposed_latitude / 1e7 - lat, surface ? -1.5 : -6.0, 1e-3) << surface;
            EXPECT_FALSE(has_position(t)) << surface << " even frame " << k;
            advance_seconds(0.5);
        }
        const AdsbTrack* t = apply(position_frame(0x340000, lat, lon, true, surface));
        EXPECT_TRUE(at_grid(t, cpr_encode(lat, lon, true, surface))) << surface;
    }
}

// Aircraft anywhere up to 400 nm from the link's GPS fix (3-D), at every
// latitude band, flying straight at 480 kt, each heard for 20 frames half a
// second apart; the parity of each heard frame is random (frames of one
// parity lost in a row), or strictly alternating. A local decode around the
// fix always lands within half a latitude zone of it, so an aircraft beyond
// aliases into that range: no frame may put any aircraft more than 2 km
// from where it is.
TEST_F(AdsbPositionTest, NoGhostFromAnAircraftBeyondTheLocalRange) {
    constexpr int kAircraft = 4000;
    constexpr double kSpeedMps = 480.0 * kMetresPerNm / 3600.0;
    uint64_t rng = 0x9E3779B97F4A7C15ull;
    auto next = [&rng] {
        rng = rng * 6364136223846793005ull + 1442695040888963407ull;
        return double(rng >> 11) / double(1ull << 53);
    };
    int ghost_frames = 0, ghost_aircraft = 0, first_frame_positions = 0, placed = 0, frames_to_place = 0;
    std::string first;
    for (int i = 0; i < kAircraft; ++i) {
        SetUp();
        const double own_lat = -70.0 + 140.0 * next(), own_lon = -180.0 + 360.0 * next();
        link_gps(3, own_lat, own_lon);
        double lat = 0, lon = 0;
        destination(own_lat, own_lon, 360.0 * next(), 400.0 * kMetresPerNm * next(), &lat, &lon);
        const double track = 360.0 * next();
        const bool alternate = i % 2 == 0;
        bool odd = next() < 0.5, ghost = false, seen = false;
        const uint32_t address = 0x400000 + uint32_t(i);
        for (int k = 0; k < 20; ++k) {
            double la = 0, lo = 0;
            destination(lat, lon, track, kSpeedMps * 0.5 * k, &la, &lo);
            const AdsbTrack* t = apply(position_frame(address, la, lo, odd));
            if (has_position(t)) {
                if (k == 0) ++first_frame_positions;
                if (!seen) frames_to_place += k + 1;
                seen = true;
                if (k == 19) ++placed;
                if (track_error_m(*t, la, lo) > 2000.0) {
                    ++ghost_frames;
                    if (!ghost && ghost_aircraft < 3) {
                        char b[160];
                        std::snprintf(b, sizeof b, "\n  %.1f nm from the fix, frame %d, %.0f km off",
                                      distance_m(own_lat, own_lon, la, lo) / kMetresPerNm, k,
                                      track_error_m(*t, la, lo) / 1000.0);
                        first += b;
                    }
                    ghost = true;
                }
            }
            odd = alternate ? !odd : next() < 0.5;
            advance_seconds(0.5);
        }
        ghost_aircraft += ghost ? 1 : 0;
    }
    std::printf("fly-through: %d aircraft, %d placed by their last frame (after %.2f frames on average), %d by their "
                "first, %d ghost frames of %d aircraft\n",
                kAircraft, placed, double(frames_to_place) / placed, first_frame_positions, ghost_frames, ghost_aircraft);
    EXPECT_EQ(ghost_frames, 0) << ghost_aircraft << " aircraft" << first;
    EXPECT_EQ(first_frame_positions, 0) << "a single frame placed an aircraft on its own";
    EXPECT_GT(placed, kAircraft * 9 / 10);
}

// Altitude code 0 means no altitude: it ends a valid altitude instead of
// reporting 0 ft.
TEST_F(AdsbPositionTest, AltitudeCodeZeroEndsTheAltitude) {
    const Encoded e = cpr_encode(50.0, 10.0, false, false);
    const AdsbTrack* t = apply(squitter(17, 5, 0x350000, position_me(11, 0xC38, false, e.lat, e.lon)));
    ASSERT_TRUE(t->valid & ADSB_ALTITUDE);
    EXPECT_EQ(t->altitude, 38000);
    t = apply(squitter(17, 5, 0x350000, position_me(11, 0, true, e.lat, e.lon)));
    EXPECT_FALSE(t->valid & ADSB_ALTITUDE);
    t = apply(squitter(17, 5, 0x350000, position_me(11, 0xC38, false, e.lat, e.lon)));
    EXPECT_TRUE(t->valid & ADSB_ALTITUDE);
}
