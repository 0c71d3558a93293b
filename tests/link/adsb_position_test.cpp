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

// A single frame is decoded around the link GPS 3-D fix only when the result
// lies within 180 nm (airborne) or 45 nm (surface) of it; beyond, the track
// waits for a pair.
TEST_F(AdsbPositionTest, SingleFrameAroundTheLinkGpsOnlyWithinRange) {
    struct Case {
        bool surface;
        double range_nm;
        bool single_frame;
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
        const AdsbTrack* t = apply(position_frame(0x330000, lat, lon, false, c.surface));
        if (c.single_frame) {
            EXPECT_TRUE(at_grid(t, cpr_encode(lat, lon, false, c.surface))) << c.surface << " " << c.range_nm;
        } else {
            EXPECT_FALSE(has_position(t)) << c.surface << " " << c.range_nm;
        }
        advance_seconds(0.5);
        t = apply(position_frame(0x330000, lat, lon, true, c.surface));
        EXPECT_TRUE(at_grid(t, cpr_encode(lat, lon, true, c.surface))) << "pair " << c.surface << " " << c.range_nm;
    }
}

// An aircraft 190 nm due north aliases into the local zone: its first frame
// lands 170 nm south, which nothing can tell from one frame. The next frame,
// of the other parity, would put it another 6 nm off within half a second;
// that is no aircraft's speed, so the pair decides and the track is right from
// then on.
TEST_F(AdsbPositionTest, ImpossibleMoveAroundOwnPositionIsDecidedByThePair) {
    const double own_lat = 47.0, own_lon = 8.0;
    link_gps(3, own_lat, own_lon);
    double lat = 0, lon = 0;
    destination(own_lat, own_lon, 0.0, 190.0 * kMetresPerNm, &lat, &lon);
    const AdsbTrack* t = apply(position_frame(0x340000, lat, lon, false));
    ASSERT_TRUE(has_position(t));
    EXPECT_NEAR(t->latitude / 1e7 - lat, -6.0, 1e-3);  // one latitude zone short
    for (int k = 1; k <= 6; ++k) {
        advance_seconds(0.5);
        t = apply(position_frame(0x340000, lat, lon, k & 1));
        EXPECT_TRUE(at_grid(t, cpr_encode(lat, lon, k & 1, false))) << "frame " << k;
    }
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
