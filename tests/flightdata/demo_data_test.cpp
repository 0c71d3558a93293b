#include "flightdata/demo_data.h"

#include <gtest/gtest.h>

#include "device/param_store.h"
#include "device/sim_devices.h"
#include "flightdata/heading_bug.h"

class DemoDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        param_load_defaults();
        dev_init();
        heading_bug_init();
        demo_init();
    }
};

// The roll rises by 0.02 a step and turns back on the first step that takes
// it beyond 5; a reset puts it to 0 but keeps the direction.
TEST_F(DemoDataTest, RollTurnsBackBeyondFiveAndResetKeepsDirection)
{
    float previous = 0.0f;
    int steps = 0;
    for (;;) {
        demo_step();
        ++steps;
        float roll = demo_roll_get();
        ASSERT_NEAR(roll - previous, 0.02f, 1e-4f) << "step " << steps;
        previous = roll;
        if (roll > 5.0f)
            break;
        ASSERT_LT(steps, 1000);
    }
    EXPECT_EQ(steps, 251);
    demo_step();
    EXPECT_LT(demo_roll_get(), previous); // on its way back

    demo_reset();
    EXPECT_EQ(demo_roll_get(), 0.0f);
    EXPECT_EQ(demo_pitch_get(), 0.0f);
    EXPECT_EQ(demo_alt_get(), 6000);
    demo_step();
    EXPECT_FLOAT_EQ(demo_roll_get(), -0.02f);
}

// Over a long flight the altitude reaches both bounds and never leaves them;
// the pitch stays within its turning points.
TEST_F(DemoDataTest, AltitudeStaysWithinItsBounds)
{
    int32_t lowest = 6000, highest = 6000;
    for (int i = 0; i < 200000; ++i) {
        demo_step();
        int32_t alt = demo_alt_get();
        ASSERT_GE(alt, 5000) << "step " << i;
        ASSERT_LE(alt, 15000) << "step " << i;
        ASSERT_GE(demo_pitch_get(), -5.1f);
        ASSERT_LE(demo_pitch_get(), 10.1f);
        lowest = std::min(lowest, alt);
        highest = std::max(highest, alt);
    }
    EXPECT_EQ(highest, 15000);
    EXPECT_EQ(lowest, 5000);
}

// The load factor follows 1 + pitch / 12 with a lag.
TEST_F(DemoDataTest, LoadFactorFollowsPitch)
{
    for (int i = 0; i < 400; ++i)
        demo_step();
    // Pitch rises 0.02 a step, so the 40-step lag trails by about 0.8 degrees.
    float expected = 1.0f + (demo_pitch_get() - 0.8f) / 12.0f;
    EXPECT_NEAR(demo_g_get(), expected, 0.01f);
}

// Every step moves the waypoint 0.002 nm closer (single precision); the
// 10,000th step finds the distance just below 0 and starts the route again.
TEST_F(DemoDataTest, DistanceRestartsOnTheTenThousandthStep)
{
    float d = 0.0f;
    for (int i = 1; i < 10000; ++i) {
        demo_step();
        d = demo_distance_get();
        ASSERT_GE(d, 0.0f) << "step " << i;
    }
    EXPECT_LT(d, 0.002f);
    demo_step();
    EXPECT_EQ(demo_distance_get(), 20.0f);
    demo_step();
    EXPECT_FLOAT_EQ(demo_distance_get(), 19.998f);
}

// The altimeter-setting correction: about 900 ft per inch around 29.92.
TEST_F(DemoDataTest, AltimeterSettingCorrection)
{
    static const struct {
        float inhg;
        int32_t feet;
    } rows[] = {
        {29.92f, -9},  // standard setting
        {30.92f, 904}, // one inch higher
    };
    for (const auto& r : rows)
        EXPECT_EQ(demo_baro_correction(r.inhg), r.feet) << r.inhg;
    // The indicated altitude uses the device setting (29.92 at start).
    EXPECT_EQ(demo_indicated_alt_get(), 6000 - 9);
    dev_baro_adjust(100);
    EXPECT_EQ(demo_indicated_alt_get(), 6000 + 904);
    // Hectopascals change only what is shown: the setting and its
    // correction stay in inches.
    param_set(PARAM_BARO_UNITS, 1);
    EXPECT_EQ(demo_indicated_alt_get(), 6000 + 904);
}

// The getters only read: a value read by two fields in one frame is the same
// for both, and only the frame step moves it.
TEST_F(DemoDataTest, GettersOnlyRead)
{
    for (int i = 0; i < 100; ++i)
        demo_step(); // pitch 2 degrees
    const int32_t vs = demo_vs_get();
    const float slip = demo_slip_get();
    const float distance = demo_distance_get();
    const float track = demo_track_get();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(demo_vs_get(), vs);
        EXPECT_EQ(demo_slip_get(), slip);
        EXPECT_EQ(demo_distance_get(), distance);
        EXPECT_EQ(demo_track_get(), track);
    }
    EXPECT_GT(vs, 0);
    demo_step();
    EXPECT_GT(demo_vs_get(), vs);
}

// The track creeps towards the heading bug by a hundredth of the difference
// per step, the short way round.
TEST_F(DemoDataTest, TrackCreepsTowardsTheHeadingBug)
{
    heading_bug_set_deg(350.0f);
    for (int i = 0; i < 2000; ++i)
        demo_step();
    EXPECT_NEAR(demo_track_get(), 350.0f, 0.5f);
    // It went the short way: through 359, never near 180.
    heading_bug_set_deg(10.0f);
    for (int i = 0; i < 30; ++i) {
        demo_step();
        const float track = demo_track_get();
        EXPECT_TRUE(track > 340.0f || track < 11.0f) << track;
    }
}

TEST_F(DemoDataTest, FixedRouteValues)
{
    EXPECT_EQ(demo_ground_speed_get(), 155.0f);
    EXPECT_EQ(demo_xte_get(), -0.5f);
    EXPECT_EQ(demo_desired_track_get(), 24.0f);
    EXPECT_EQ(demo_bearing_get(), 16.0f);
    EXPECT_STREQ(demo_waypoint_get(), " KABQ");
    EXPECT_EQ(demo_oat_get(), 23.0f);
    param_set(PARAM_OAT_TRIM, 30);
    EXPECT_EQ(demo_oat_get(), 33.0f);
    EXPECT_EQ(demo_airspeed_get(), 100.0f);
}

// The demonstration route stands in for the GPS in both demonstration modes
// and never with DEMO MODE off.
TEST_F(DemoDataTest, NavigationValuesInUseInEitherDemonstrationMode)
{
    static const struct {
        int32_t demo_mode;
        bool in_use;
    } rows[] = {{0, false}, {1, true}, {2, true}};
    for (const auto& r : rows) {
        param_set(PARAM_DEMO_MODE, r.demo_mode);
        EXPECT_EQ(demo_nav_in_use(), r.in_use) << "DEMO MODE " << r.demo_mode;
    }
}
