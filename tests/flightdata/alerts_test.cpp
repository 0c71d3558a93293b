#include "flightdata/alerts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "device/param_store.h"
#include "device/sim_devices.h"
#include "flightdata/demo_data.h"

namespace {

class AlertsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        stores_clear();
        param_load_defaults();
        dev_init();
        demo_init();
        alerts_init();
        param_set(PARAM_G_POS_LIM, 4);
        param_set(PARAM_G_NEG_LIM, -2);
        param_set(PARAM_AOA_LOW_LIM, 5);
        param_set(PARAM_AOA_HIGH_LIM, 15);
        param_set(PARAM_ROLL_LIM, 30);
    }

    static AlertInputs g_of(float g)
    {
        AlertInputs in;
        in.g = g;
        return in;
    }
    static AlertInputs aoa_of(float aoa)
    {
        AlertInputs in;
        in.aoa_known = true;
        in.aoa = aoa;
        return in;
    }
    static AlertInputs roll_of(float roll)
    {
        AlertInputs in;
        in.roll_known = true;
        in.roll = roll;
        return in;
    }

    static std::vector<int32_t> slots_set()
    {
        std::vector<int32_t> v;
        for (int32_t i = 0; i < ALERT_SLOTS; ++i)
            if (alert_get(i))
                v.push_back(i);
        return v;
    }

    // Frames with the same inputs; the banners that were drawn.
    static std::vector<AlertBanner> frames(const AlertInputs& in, int n)
    {
        std::vector<AlertBanner> shown;
        for (int i = 0; i < n; ++i)
            shown.push_back(alerts_step_with(in));
        return shown;
    }
};

using Slots = std::vector<int32_t>;

// Each load-factor stage needs the ones below it and all start in one frame;
// both limits count, the negative one at its own fractions.
TEST_F(AlertsTest, LoadFactorStagesFollowTheLimits)
{
    param_set(PARAM_G_ALERT, 1);
    static const struct {
        float g;
        Slots slots;
        AlertBanner banner;
    } rows[] = {
        {1.0f, {}, AlertBanner::NONE},
        {3.1f, {}, AlertBanner::NONE},                             // below 0.8 x 4
        {3.2f, {0}, AlertBanner::G_LIMIT_AMBER},                   // 0.8 x 4
        {3.4f, {0}, AlertBanner::G_LIMIT_AMBER},                   // 0.85 x 4
        {3.6f, {0, 1}, AlertBanner::G_LIMIT_AMBER},                // 0.9
        {4.0f, {0, 1, 2}, AlertBanner::G_LIMIT_RED},               // the limit
        {9.0f, {0, 1, 2}, AlertBanner::G_LIMIT_RED},
        {-1.5f, {}, AlertBanner::NONE},
        {-1.6f, {0}, AlertBanner::G_LIMIT_AMBER},                  // 0.8 x -2
        {-1.8f, {0, 1}, AlertBanner::G_LIMIT_AMBER},
        {-2.0f, {0, 1, 2}, AlertBanner::G_LIMIT_RED},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.g);
        alerts_init(); // blink counter 0: the first frame shows the banner
        EXPECT_EQ(alerts_step_with(g_of(r.g)), r.banner);
        EXPECT_EQ(slots_set(), r.slots);
        EXPECT_EQ(alert_active_get(), !r.slots.empty());
    }

    // With G ALERT off nothing starts, and a running alert stops.
    alerts_init();
    alerts_step_with(g_of(5.0f));
    param_set(PARAM_G_ALERT, 0);
    EXPECT_EQ(alerts_step_with(g_of(5.0f)), AlertBanner::NONE);
    EXPECT_EQ(slots_set(), Slots{});
    for (int32_t latch = 0; latch < 3; ++latch)
        EXPECT_FALSE(alert_latch_get(latch));
}

// The getters read the demonstration in mode 1 and the device otherwise.
TEST_F(AlertsTest, ThresholdGettersReadTheirSource)
{
    param_set(PARAM_DEMO_MODE, 0);
    // The parked aircraft reads 0.997 g, no angle of attack and 4 degrees of
    // roll.
    EXPECT_FALSE(g_level(1));
    param_set(PARAM_G_POS_LIM, 1); // 0.997 >= 0.8 x 1
    EXPECT_TRUE(g_level(1));
    EXPECT_FALSE(g_level(3));
    EXPECT_FALSE(aoa_level(1));
    param_set(PARAM_AOA_LOW_LIM, -10);
    param_set(PARAM_AOA_HIGH_LIM, 0);
    EXPECT_TRUE(aoa_level(3));     // 0 at the high limit
    param_set(PARAM_ROLL_LIM, 4);
    EXPECT_TRUE(roll_beyond(RollSide::RIGHT));
    EXPECT_FALSE(roll_beyond(RollSide::LEFT));

    param_set(PARAM_DEMO_MODE, 1);
    param_set(PARAM_AOA_LOW_LIM, 5);
    param_set(PARAM_AOA_HIGH_LIM, 15);
    // The demonstration starts level at 1 g, its wing at 4.3 degrees.
    EXPECT_FALSE(roll_beyond(RollSide::RIGHT));
    EXPECT_FALSE(aoa_level(1));
    EXPECT_EQ(alert_inputs_read().g, demo_g_get());
}

TEST_F(AlertsTest, AngleOfAttackFraction)
{
    static const struct {
        int32_t lo, hi;
        float x, e;
    } rows[] = {
        {5, 15, 10.0f, 0.5f},
        {5, 15, 5.0f, 0.0f},
        {5, 15, 2.0f, 0.0f},    // below the range
        {5, 15, 40.0f, 1.0f},   // above it
        {5, 5, 10.0f, 0.0f},    // no range: 0, not a division by zero
        {15, 5, 7.5f, 0.75f},   // limits entered the other way round
        {5, 15, NAN, 0.0f},
        {5, 15, INFINITY, 1.0f},
    };
    for (const auto& r : rows) {
        param_set(PARAM_AOA_LOW_LIM, r.lo);
        param_set(PARAM_AOA_HIGH_LIM, r.hi);
        EXPECT_FLOAT_EQ(aoa_fraction(r.x), r.e) << r.lo << ".." << r.hi << " at " << r.x;
    }
}

// Angle-of-attack alerts need both AOA ALERT and AOA FUNC, and no value
// means no alert.
TEST_F(AlertsTest, AngleOfAttackStagesNeedBothSwitches)
{
    static const struct {
        int32_t alert, func;
        AlertInputs in;
        Slots slots;
    } rows[] = {
        {1, 1, aoa_of(12.9f), {}},
        {1, 1, aoa_of(13.0f), {3}},
        {1, 1, aoa_of(14.0f), {3, 4}},
        {1, 1, aoa_of(15.0f), {3, 4, 5}},
        {1, 0, aoa_of(15.0f), {}},
        {0, 1, aoa_of(15.0f), {}},
        {1, 1, AlertInputs{}, {}}, // no angle of attack known
    };
    for (const auto& r : rows) {
        alerts_init();
        param_set(PARAM_AOA_ALERT, r.alert);
        param_set(PARAM_AOA_FUNC, r.func);
        alerts_step_with(r.in);
        EXPECT_EQ(slots_set(), r.slots) << r.alert << r.func << " " << r.in.aoa;
    }
    alerts_init();
    param_set(PARAM_AOA_ALERT, 1);
    param_set(PARAM_AOA_FUNC, 1);
    EXPECT_EQ(alerts_step_with(aoa_of(15.0f)), AlertBanner::ANGLE_RED);
    alerts_init();
    EXPECT_EQ(alerts_step_with(aoa_of(13.5f)), AlertBanner::ANGLE_AMBER);
}

// Bank right uses slot 7 and latch 14, bank left slot 6 and latch 15: the
// latch array reaches that far.
TEST_F(AlertsTest, BankAlertsUseTheirOwnLatches)
{
    param_set(PARAM_ROLL_ALERT, 1);
    EXPECT_EQ(alerts_step_with(roll_of(30.0f)), AlertBanner::ROLL_AMBER);
    EXPECT_EQ(slots_set(), Slots{ALERT_BANK_RIGHT});
    EXPECT_TRUE(alert_latch_get(ALERT_LATCH_BANK_RIGHT));
    EXPECT_FALSE(alert_latch_get(ALERT_LATCH_BANK_LEFT));

    alerts_init();
    alerts_step_with(roll_of(-30.0f)); // -30 is not below -30
    EXPECT_EQ(slots_set(), Slots{});
    alerts_step_with(roll_of(-30.5f));
    EXPECT_EQ(slots_set(), Slots{ALERT_BANK_LEFT});
    EXPECT_TRUE(alert_latch_get(ALERT_LATCH_BANK_LEFT));

    // Back inside the limits: both slots and latches clear.
    alerts_step_with(roll_of(0.0f));
    EXPECT_EQ(slots_set(), Slots{});
    EXPECT_FALSE(alert_latch_get(ALERT_LATCH_BANK_LEFT));

    // ROLL LIM 0 means no bank alert, whatever the roll.
    param_set(PARAM_ROLL_LIM, 0);
    alerts_step_with(roll_of(50.0f));
    EXPECT_EQ(slots_set(), Slots{});
    // ROLL ALERT off: none either.
    param_set(PARAM_ROLL_LIM, 30);
    param_set(PARAM_ROLL_ALERT, 0);
    alerts_init();
    alerts_step_with(roll_of(50.0f));
    EXPECT_EQ(slots_set(), Slots{});
}

// An amber G LIMIT at 0.85 of the limit: acknowledged it stays away while
// the condition holds and comes back only after it has cleared once.
TEST_F(AlertsTest, AcknowledgedAlertReturnsOnlyAfterClearing)
{
    param_set(PARAM_G_ALERT, 1);
    const AlertInputs high = g_of(0.85f * 4.0f);
    alerts_step_with(high);
    ASSERT_EQ(slots_set(), Slots{ALERT_G_CAUTION});
    ASSERT_TRUE(alert_active_get());

    alert_acknowledge();
    EXPECT_FALSE(alert_active_get());
    EXPECT_TRUE(alert_latch_get(ALERT_G_CAUTION)); // the latch stays
    for (AlertBanner b : frames(high, 60))
        EXPECT_EQ(b, AlertBanner::NONE);
    EXPECT_FALSE(alert_active_get());

    alerts_step_with(g_of(1.0f)); // below the threshold once
    EXPECT_FALSE(alert_latch_get(ALERT_G_CAUTION));
    alerts_step_with(high);
    EXPECT_EQ(slots_set(), Slots{ALERT_G_CAUTION});
}

// An acknowledgement silences only the stages that are showing: a higher
// stage that becomes due afterwards is announced (slot, sound, banner),
// whichever group, and a stage that clears and comes back is announced again.
TEST_F(AlertsTest, AcknowledgedCautionNeverHidesALaterWarning)
{
    param_set(PARAM_G_ALERT, 1);
    param_set(PARAM_AOA_ALERT, 1);
    param_set(PARAM_AOA_FUNC, 1);
    struct Step {
        AlertInputs in;
        bool acknowledge; // a knob push after this frame
        Slots shown;      // the slots set after the frame (before the push)
    };
    const float lim = 4.0f; // G POS LIM
    const Step steps[] = {
        {g_of(0.85f * lim), true, {ALERT_G_CAUTION}},        // amber, acknowledged
        {g_of(0.85f * lim), false, {}},                      // stays quiet
        {g_of(0.95f * lim), true, {ALERT_G_CAUTION_2}},      // the second caution: announced
        {g_of(1.05f * lim), false, {ALERT_G_LIMIT}},         // the warning: announced
        {g_of(1.05f * lim), true, {ALERT_G_LIMIT}},
        {g_of(0.95f * lim), false, {}},                      // below the limit: its latch clears
        {g_of(1.05f * lim), false, {ALERT_G_LIMIT}},         // and it is announced again
        {g_of(1.0f), false, {}},
        {aoa_of(13.5f), true, {ALERT_AOA_CAUTION}},          // fraction 0.85
        {aoa_of(16.0f), false, {ALERT_AOA_CAUTION_2, ALERT_AOA_LIMIT}}, // both higher stages at once
    };
    int n = 0;
    for (const Step& st : steps) {
        alerts_step_with(st.in);
        EXPECT_EQ(slots_set(), st.shown) << "step " << n;
        if (st.acknowledge)
            alert_acknowledge();
        ++n;
    }
    // The red banner of a warning that came after an acknowledged caution
    // blinks as usual.
    alerts_init();
    alerts_step_with(g_of(0.85f * lim));
    alert_acknowledge();
    const std::vector<AlertBanner> shown = frames(g_of(1.05f * lim), ALERT_BLINK_CYCLE);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), AlertBanner::G_LIMIT_RED), 9);
}

// The lowest set slot chooses the group the knob push clears; bank slots
// go one at a time; with nothing set nothing happens.
TEST_F(AlertsTest, AcknowledgeClearsTheLowestGroup)
{
    alert_acknowledge(); // nothing set: nothing to do
    EXPECT_EQ(slots_set(), Slots{});

    for (int32_t s : {1, 2, 4, 5, 6, 7})
        alert_set(s);
    alert_acknowledge();
    EXPECT_EQ(slots_set(), (Slots{4, 5, 6, 7}));
    alert_acknowledge();
    EXPECT_EQ(slots_set(), (Slots{6, 7}));
    alert_acknowledge();
    EXPECT_EQ(slots_set(), Slots{7});
    alert_acknowledge();
    EXPECT_EQ(slots_set(), Slots{});

    // Out-of-range slots are ignored.
    alert_set(-1);
    alert_set(ALERT_SLOTS);
    EXPECT_EQ(slots_set(), Slots{});
    EXPECT_FALSE(alert_get(99));
    EXPECT_FALSE(alert_latch_get(ALERT_LATCHES));
}

// Both groups at once: the G banner first; acknowledged, the angle banner.
TEST_F(AlertsTest, BannerPriority)
{
    param_set(PARAM_G_ALERT, 1);
    param_set(PARAM_AOA_ALERT, 1);
    param_set(PARAM_AOA_FUNC, 1);
    param_set(PARAM_ROLL_ALERT, 1);
    AlertInputs in = g_of(3.3f);
    in.aoa_known = in.roll_known = true;
    in.aoa = 16.0f;
    in.roll = 45.0f;
    EXPECT_EQ(alerts_step_with(in), AlertBanner::G_LIMIT_AMBER);
    alert_acknowledge();
    alerts_init(); // counter back to 0 so this frame shows, latches too
    alert_set(ALERT_BANK_RIGHT);
    alert_set(ALERT_AOA_LIMIT);
    EXPECT_EQ(alerts_step_with(aoa_of(16.0f)), AlertBanner::ANGLE_RED);
}

// From a quiet state the banner shows in frames 11-19 of each 20, while the
// alert lasts; when it ends the counter waits at 20.
TEST_F(AlertsTest, BannerBlinksNineFramesInTwenty)
{
    param_set(PARAM_G_ALERT, 1);
    EXPECT_EQ(alerts_step_with(g_of(1.0f)), AlertBanner::NONE);
    EXPECT_EQ(alert_blink_get(), ALERT_BLINK_CYCLE);

    const std::vector<AlertBanner> shown = frames(g_of(3.5f), 60);
    std::vector<int> lit;
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i] != AlertBanner::NONE)
            lit.push_back(static_cast<int>(i));
    std::vector<int> expected;
    for (int cycle = 0; cycle < 3; ++cycle)
        for (int i = 11; i <= 19; ++i)
            expected.push_back(cycle * 20 + i);
    EXPECT_EQ(lit, expected);

    alerts_step_with(g_of(1.0f));
    EXPECT_EQ(alert_blink_get(), ALERT_BLINK_CYCLE);
}

// Start-up clears the slots only.
TEST_F(AlertsTest, FlagsClearLeavesLatches)
{
    param_set(PARAM_G_ALERT, 1);
    alerts_step_with(g_of(5.0f));
    alert_flags_clear();
    EXPECT_EQ(slots_set(), Slots{});
    EXPECT_TRUE(alert_latch_get(ALERT_G_LIMIT));
}

} // namespace
