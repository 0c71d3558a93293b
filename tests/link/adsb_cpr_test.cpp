#include "link/cpr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/link/adsb_frames.h"

TEST(Cpr, LongitudeZoneCount) {
    struct Case {
        float lat;
        int nl;
    };
    static const Case kCases[] = {
        {0.0f, 59},       {10.47f, 59},     {10.48f, 58},   {-10.48f, 58},  {45.0f, 42},
        {52.2572f, 36},   {86.6f, 2},       {86.53f, 3},    {-87.0f, 1},    {87.0f, 1},
        {86.99f, 2},      {90.0f, 1},       {-90.0f, 1},    {NAN, 1},       {1e30f, 1},
    };
    for (const Case& c : kCases) EXPECT_EQ(cpr_nl(c.lat), c.nl) << c.lat;
}

// The book's worked examples: global decode of the even/odd pair and local
// decode of the even frame around (52.258, 3.918).
TEST(Cpr, PublishedAirborneDecodes) {
    CprPosition p;
    ASSERT_TRUE(cpr_global_decode(360.0f, 93000, 74158, 51372, 50194, false, &p));
    EXPECT_NEAR(p.lat, 52.2572021484375, 2e-5);
    EXPECT_NEAR(p.lon, 3.91937255859375, 2e-5);
    ASSERT_TRUE(cpr_global_decode(360.0f, 93000, 74158, 51372, 50194, true, &p));
    EXPECT_NEAR(p.lat, 52.26578017412606, 2e-5);
    EXPECT_NEAR(p.lon, 3.938912527901786, 2e-5);

    p = cpr_local_decode(360.0f, 52.258f, 3.918f, 93000, 51372, false);
    EXPECT_NEAR(p.lat, 52.2572021484375, 2e-5);
    EXPECT_NEAR(p.lon, 3.91937255859375, 2e-5);
    EXPECT_NEAR(cpr_zone_value(52.258f, 6.0f, 93000), 52.2572021484375, 2e-5);  // j = 8
}

TEST(Cpr, GlobalDecodeFailsAcrossZoneCountBoundary) {
    CprPosition p{1.0f, 2.0f};
    // Even frame at 10.4700 degrees (59 zones), odd at 10.4710 (58 zones).
    EXPECT_FALSE(cpr_global_decode(360.0f, 97649, 93858, 0, 0, false, &p));
    EXPECT_FALSE(cpr_global_decode(360.0f, 97649, 93858, 0, 0, true, &p));
    EXPECT_EQ(p.lat, 1.0f);  // untouched
    // Southern hemisphere and western longitudes come out negative.
    ASSERT_TRUE(cpr_global_decode(360.0f, 131072 - 93000, 131072 - 74158, 131072 - 51372, 131072 - 50194,
                                  false, &p));
    EXPECT_LT(p.lat, -50.0f);
    EXPECT_LT(p.lon, 0.0f);
}

TEST(Cpr, ZoneValueNegativeReference) {
    // Reference -0.1 in 6-degree zones: fraction 0.99 lies just below zero.
    EXPECT_NEAR(cpr_zone_value(-0.1f, 6.0f, 129761), -0.06, 1e-3);
    EXPECT_NEAR(cpr_zone_value(-0.1f, 6.0f, 1311), 0.06, 1e-3);
}

// References a few single-precision steps either side of every latitude zone
// edge and of the longitude zone edges at a set of latitudes, with aircraft
// just across the edge: the decode lands in the aircraft's own zone, never one
// zone off.
TEST(Cpr, LocalDecodeAroundReferencesOnZoneEdges) {
    using namespace adsb_frames;
    int failures = 0;
    std::string first;
    auto check = [&](double ref_lat, double ref_lon, double lat, double lon, bool odd) {
        const Encoded e = cpr_encode(lat, lon, odd, false);
        const CprPosition p = cpr_local_decode(360.0f, ref_lat, ref_lon, e.lat, e.lon, odd);
        if (std::fabs(p.lat - e.rlat) < 2e-5 && std::fabs(std::remainder(p.lon - e.rlon, 360.0)) < 2e-5) return;
        if (++failures <= 5) {
            first += "\n  reference " + std::to_string(ref_lat) + ", " + std::to_string(ref_lon) + " gave " +
                     std::to_string(p.lat) + ", " + std::to_string(p.lon);
        }
    };
    // Reference nudged `steps` single-precision steps from the edge.
    auto nudged = [](double edge, int steps) {
        float f = float(edge);
        for (int s = 0; s < std::abs(steps); ++s) f = std::nextafter(f, steps > 0 ? 1e9f : -1e9f);
        return double(f);
    };
    for (const bool odd : {false, true}) {
        const double dlat = 360.0 / (odd ? 59.0 : 60.0);
        for (int k = -14; k <= 14; ++k) {
            const double edge = k * dlat;
            for (int steps = -4; steps <= 4; ++steps) {
                for (const double across : {-0.01, 0.01}) check(nudged(edge, steps), 20.0, edge + across, 20.0, odd);
            }
        }
        for (const double lat : {0.5, 33.9, -37.1, 52.3, 61.2, -70.4}) {
            const double rlat = cpr_encode(lat, 0.0, odd, false).rlat;
            const int zones = std::max(nl_exact(rlat) - (odd ? 1 : 0), 1);
            for (int k = -zones / 2; k <= zones / 2; ++k) {
                const double edge = k * 360.0 / zones;
                for (int steps = -4; steps <= 4; ++steps) {
                    for (const double across : {-0.01, 0.01}) check(rlat, nudged(edge, steps), rlat, edge + across, odd);
                }
            }
        }
    }
    EXPECT_EQ(failures, 0) << first;
}

TEST(Cpr, TrackDistance) {
    EXPECT_EQ(track_distance_m(0, 0, 0, 0), 0u);
    EXPECT_NEAR(double(track_distance_m(0, 0, 1, 0)), 111195.0, 2.0);
    EXPECT_NEAR(double(track_distance_m(0, 0, 0, 180)), 20015118.0, 20.0);  // clamped, no NaN
    EXPECT_EQ(track_distance_m(NAN, 0, 0, 0), 0xFFFFFFFFu);
}
