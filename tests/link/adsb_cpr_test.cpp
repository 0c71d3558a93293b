#include "link/cpr.h"

#include <gtest/gtest.h>

#include <cmath>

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

TEST(Cpr, TrackDistance) {
    EXPECT_EQ(track_distance_m(0, 0, 0, 0), 0u);
    EXPECT_NEAR(double(track_distance_m(0, 0, 1, 0)), 111195.0, 2.0);
    EXPECT_NEAR(double(track_distance_m(0, 0, 0, 180)), 20015118.0, 20.0);  // clamped, no NaN
    EXPECT_EQ(track_distance_m(NAN, 0, 0, 0), 0xFFFFFFFFu);
}
