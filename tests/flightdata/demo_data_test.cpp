#include "flightdata/demo_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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
// it beyond 5; a reset puts it to 0 but keeps the direction, and starts the
// flight level at 6000 ft and 1 g again.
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
    EXPECT_EQ(demo_g_get(), 1.0f);
    EXPECT_EQ(demo_vs_get(), 0);
    EXPECT_EQ(demo_airspeed_get(), 100.0f);
    demo_step();
    EXPECT_FLOAT_EQ(demo_roll_get(), -0.02f);
}

// A whole flight of two hours, step by step, against what any aircraft
// obeys: the altitude is what the vertical speed it shows adds up to, the
// vertical speed has the sign of the pitch, the nose coming up slows it and
// loads the wings, the air thins and cools as it climbs, and in its
// coordinated turns the ball stays in the middle.
TEST_F(DemoDataTest, TwoHoursOfOneSelfConsistentFlight)
{
    constexpr int STEPS = 50 * 3600 * 2;
    float lowest = 6000, highest = 6000;
    double vs_sum_ft = 0.0; // the shown vertical speed, added up
    const int32_t alt_start = demo_alt_get();
    float pitch_before = demo_pitch_get();
    float worst_slip = 0.0f;
    int rising_loaded = 0, rising = 0, falling_unloaded = 0, falling = 0;
    for (int i = 0; i < STEPS; ++i) {
        demo_step();
        const float pitch = demo_pitch_get();
        const int32_t alt = demo_alt_get();
        const int32_t vs = demo_vs_get();
        vs_sum_ft += vs * 0.02 / 60.0;
        ASSERT_NEAR(alt - alt_start, vs_sum_ft, 30.0) << "step " << i;
        if (std::fabs(pitch) > 0.05f) {
            ASSERT_EQ(vs > 0, pitch > 0) << "step " << i << ": pitch " << pitch << ", VS " << vs;
        }
        ASSERT_GE(alt, 5000) << "step " << i;
        ASSERT_LE(alt, 15000) << "step " << i;
        ASSERT_GE(pitch, -8.1f);
        ASSERT_LE(pitch, 10.1f);
        lowest = std::min(lowest, static_cast<float>(alt));
        highest = std::max(highest, static_cast<float>(alt));
        worst_slip = std::max(worst_slip, std::fabs(demo_slip_get()));
        // The load factor a second into a pull-up or push-over.
        if (i % 50 == 0 && i > 0) {
            if (pitch > pitch_before + 0.5f) {
                ++rising;
                rising_loaded += demo_g_get() > 1.0f ? 1 : 0;
            }
            if (pitch < pitch_before - 1.5f) {
                ++falling;
                falling_unloaded += demo_g_get() < 1.0f ? 1 : 0;
            }
            pitch_before = pitch;
        }
    }
    EXPECT_GT(highest, 14500.0f);
    EXPECT_LT(lowest, 5500.0f);
    EXPECT_LE(worst_slip, 0.25f);
    EXPECT_GT(rising, 100);
    EXPECT_GT(rising_loaded, rising * 9 / 10);
    EXPECT_GT(falling, 100);
    EXPECT_EQ(falling_unloaded, falling);
}

// The air data of one moment agree with each other: slower nose up, the
// angle of attack higher the slower it flies, TAS and DALT from the
// altitude and temperature of that moment.
TEST_F(DemoDataTest, AirDataOfOneMomentAgree)
{
    struct Moment {
        float pitch, ias, aoa, alt, oat, tas;
    };
    auto now = [] {
        return Moment{demo_pitch_get(), demo_airspeed_get(), demo_aoa_get(), static_cast<float>(demo_alt_get()),
                      demo_oat_get(), demo_tas_get()};
    };
    // Level at the start: 100 knots, 6000 ft on a hot day (23 C, standard
    // +20), so the density altitude is about 8400 ft and TAS about 13 %
    // above the indicated airspeed.
    const Moment start = now();
    EXPECT_EQ(start.ias, 100.0f);
    EXPECT_EQ(start.oat, 23.0f);
    EXPECT_NEAR(demo_density_alt_get(), 8362.0f, 50.0f);
    EXPECT_NEAR(start.tas / start.ias, 1.13f, 0.01f);
    EXPECT_NEAR(start.aoa, 4.3f, 0.1f);

    Moment slowest = start, fastest = start, highest = start;
    for (int i = 0; i < 50 * 3600; ++i) {
        demo_step();
        const Moment m = now();
        if (m.ias < slowest.ias)
            slowest = m;
        if (m.ias > fastest.ias)
            fastest = m;
        if (m.alt > highest.alt)
            highest = m;
    }
    EXPECT_GT(slowest.pitch, 9.5f);
    EXPECT_LT(slowest.ias, 62.0f);
    EXPECT_GT(slowest.aoa, 10.0f);
    EXPECT_LT(slowest.aoa, 15.0f); // the gauge's default high limit: never at the stall
    EXPECT_LT(fastest.pitch, -4.5f);
    EXPECT_LT(fastest.aoa, start.aoa);
    // About two degrees colder for every 1000 ft climbed, and thinner air:
    // TAS about 2 % above IAS for every 1000 ft, less for the cold.
    EXPECT_NEAR(highest.oat, 23.0f - 1.98f * (highest.alt - 6000.0f) / 1000.0f, 0.1f);
    EXPECT_NEAR(highest.tas / highest.ias, 1.0f + 0.02f * highest.alt / 1000.0f, 0.05f);
}

// The installer's trims act on what the demonstration's sensors read: IAS
// TRIM in knots on the indicated airspeed, OAT TRIM in tenths of a degree on
// the temperature, and the true airspeed and density altitude with them.
TEST_F(DemoDataTest, TrimsActOnTheAirData)
{
    const float ias = demo_airspeed_get(), oat = demo_oat_get(), tas = demo_tas_get();
    const float dalt = demo_density_alt_get();
    param_set(PARAM_IAS_TRIM, 5);
    param_set(PARAM_OAT_TRIM, -35);
    EXPECT_EQ(demo_airspeed_get(), ias + 5.0f);
    EXPECT_FLOAT_EQ(demo_oat_get(), oat - 3.5f);
    EXPECT_GT(demo_tas_get(), tas * 1.04f);
    EXPECT_NEAR(demo_density_alt_get(), dalt - 3.5f * 118.8f, 1.0f);
    for (int i = 0; i < 300; ++i)
        demo_step();
    param_set(PARAM_IAS_TRIM, 0);
    const int32_t vs = demo_vs_get();
    param_set(PARAM_IAS_TRIM, 50);
    EXPECT_EQ(demo_vs_get(), vs); // the flight itself does not change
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
