#include "nav/set_value_overlays.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/controls.h"
#include "device/field_layouts.h"
#include "device/param_store.h"
#include "device/sim_devices.h"
#include "flightdata/autopilot.h"
#include "flightdata/demo_data.h"
#include "flightdata/heading_bug.h"
#include "frame/display_filter.h"
#include "frame/value_box.h"
#include "host/app_init.h"
#include "pages/modal_state.h"
#include "pages/overlay_timeout.h"
#include "pages/page_manager.h"
#include "pages/set_value_sequences.h"
#include "setup/startup_screen.h"
#include "tests/support/control_passes.h"
#include "tests/support/frame_tick.h"
#include "tests/support/golden.h"

namespace {

class OverlaysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app_init_all());
        startup_screen_skip();
    }

    // A turn of n detents in one frame: the step handlers take 2n (at most 40).
    static void turn(int32_t (*handle)(int32_t), int32_t detents)
    {
        knob_speed_set(2 * (detents < 0 ? -detents : detents));
        handle(detents > 0 ? EV_KNOB_RIGHT : EV_KNOB_LEFT);
    }

    static std::string value_shown()
    {
        value_box_clear();
        set_baro_draw();
        heading_bug_draw();
        set_alt_vs_draw();
        brightness_draw();
        autopilot_select_draw();
        dg_adjust_attitude_draw();
        return value_box_get().value;
    }

    void frame_tick() { frame_tick_into(frame.data()); }

    void knob_push()
    {
        controls_set_knob_pushed(1);
        frame_tick();
        controls_set_knob_pushed(0);
        frame_tick();
    }

    void knob_turn(int32_t detents)
    {
        controls_set_turn_step(detents);
        frame_tick();
    }

    std::vector<Pixel> frame = std::vector<Pixel>(SCREEN_PIXELS, 0);
};

// The heading bug: one detent is a degree, a quick double detent seven; it
// wraps both ways round north and reads 360 there.
TEST_F(OverlaysTest, HeadingBugSteps)
{
    struct Row {
        float from;
        int32_t detents;
        float to;
    };
    static const Row rows[] = {
        {10.0f, 1, 11.0f},
        {10.0f, 2, 17.0f},    // step 4: 2 x 4 - 1
        {10.0f, -2, 3.0f},
        {359.5f, 1, 0.5f},    // across north
        {0.5f, -1, 359.5f},
        {350.0f, 20, 69.0f},  // step 40 at most: 79 degrees
    };
    heading_bug_enter();
    for (const Row& r : rows) {
        heading_bug_set_deg(r.from);
        turn(heading_bug_handle, r.detents);
        EXPECT_FLOAT_EQ(heading_bug_deg(), r.to) << r.from << " " << r.detents;
    }
    EXPECT_TRUE(heading_bug_finished());
    heading_bug_set_deg(0.2f);
    EXPECT_EQ(value_shown(), "360");
    heading_bug_leave();
    EXPECT_FALSE(heading_bug_active());
    EXPECT_EQ(heading_bug_handle(EV_KNOB_RIGHT), EV_KNOB_RIGHT); // closed: passed on
}

// Holding the knob puts the bug on the heading the page shows: the DG
// heading beside the DG tape, the track beside the GPS one.
TEST_F(OverlaysTest, HeadingBugSyncFollowsTheTape)
{
    dev_heading_adjust(123);
    heading_bug_enter();
    heading_bug_handle(EV_KNOB_HOLD);
    EXPECT_FLOAT_EQ(heading_bug_deg(), 123.0f); // factory layout 0: DG HDG
    field_current_set_slot(MODE_ATTITUDE, ATTITUDE_TAPE_SLOT, FIELD_GPS_TRK_TAPE);
    heading_bug_handle(EV_KNOB_HOLD);
    EXPECT_LT(heading_bug_deg(), 5.0f); // the demonstration track, which starts at north
    param_set(PARAM_DEMO_MODE, 0); // no GPS: the bug stays
    heading_bug_set_deg(40.0f);
    heading_bug_handle(EV_KNOB_HOLD);
    EXPECT_FLOAT_EQ(heading_bug_deg(), 40.0f);
}

// SET BARO in inches: 28.10 .. 31.00 with the arrows hiding at the ends.
TEST_F(OverlaysTest, SetBaroInchesKeepItsLimits)
{
    struct Row {
        int32_t from;
        int32_t detents;
        int32_t to;
        bool decrease, increase; // the arrows after the turn
    };
    static const Row rows[] = {
        {2992, 1, 2993, true, true},
        {2992, -2, 2988, true, true},  // step 4
        {2811, -1, 2810, false, true},
        {2810, -1, 2810, false, true}, // not 28.09
        {2812, -2, 2810, false, true},
        {3099, 1, 3100, true, false},
        {3100, 20, 3100, true, false},
        {2750, 1, 2751, true, true},   // beyond the range: a turn moves it only towards it
        {2750, -1, 2750, true, true},  // nor a left turn raise it
    };
    set_baro_enter();
    for (const Row& r : rows) {
        dev_baro_adjust(r.from - baro_setting_hundredths());
        turn(set_baro_handle, r.detents);
        EXPECT_EQ(baro_setting_hundredths(), r.to) << r.from << " " << r.detents;
        value_shown();
        if (r.from >= BARO_MIN_INHG) {
            EXPECT_EQ(value_box_get().show_decrease, r.decrease) << r.from;
            EXPECT_EQ(value_box_get().show_increase, r.increase) << r.from;
        }
    }
    dev_baro_adjust(2992 - baro_setting_hundredths());
    EXPECT_EQ(value_shown(), "29.92");
    EXPECT_TRUE(set_baro_finished());
    EXPECT_TRUE(baro_changed());
}

// In hectopascals: one hectopascal a detent, 946 .. 1050, four digits; the
// setting stays in hundredths of an inch, so the altitude does not move.
TEST_F(OverlaysTest, SetBaroHectopascals)
{
    param_set(PARAM_BARO_UNITS, 1);
    set_baro_enter();
    EXPECT_EQ(value_shown(), "1013");
    const int32_t alt = demo_indicated_alt_get();
    turn(set_baro_handle, 1);
    EXPECT_EQ(value_shown(), "1014");
    turn(set_baro_handle, -2); // step 4
    EXPECT_EQ(value_shown(), "1010");
    EXPECT_LT(std::abs(demo_indicated_alt_get() - alt), 200); // about 27 ft a hectopascal
    for (int i = 0; i < 20; ++i)
        turn(set_baro_handle, -20);
    EXPECT_EQ(value_shown(), "0946");
    EXPECT_FALSE(value_box_get().show_decrease);
    EXPECT_TRUE(value_box_get().show_increase);
    EXPECT_EQ(baro_setting_hundredths(), 2794);
    turn(set_baro_handle, 1);
    EXPECT_EQ(value_shown(), "0947");
    EXPECT_TRUE(value_box_get().show_decrease);
    for (int i = 0; i < 20; ++i)
        turn(set_baro_handle, 20);
    EXPECT_EQ(value_shown(), "1050");
    EXPECT_FALSE(value_box_get().show_increase);
    // The altitude at the ends of the range still has its correction.
    EXPECT_NE(dev_baro_correction(baro_setting_hundredths()), 0);
    EXPECT_GT(demo_indicated_alt_get(), alt);
}

// SET ALT: hundreds, 0 .. 25000; the target side is decided against the
// altitude at the moment of the change, and "reached" follows on the next
// frame once within 100 ft.
TEST_F(OverlaysTest, SetAltStepsAndLimits)
{
    struct Row {
        int32_t from;
        int32_t detents;
        int32_t to;
    };
    static const Row rows[] = {
        {5000, 1, 5100},
        {24900, 1, 25000},
        {25000, 1, 25000},
        {100, -2, 0},      // step 4 is 400 ft: 0, not -300
        {0, -1, 0},
        {5050, 1, 5100},   // whole hundreds
        {3000, 20, 7000},  // step 40
    };
    set_alt_enter();
    for (const Row& r : rows) {
        param_set(PARAM_SELECTED_ALT, r.from);
        selected_alt_init();
        set_alt_enter();
        turn(set_alt_handle, r.detents);
        EXPECT_EQ(selected_alt_ft(), r.to) << r.from << " " << r.detents;
        EXPECT_EQ(param_get(PARAM_SELECTED_ALT), r.to);
    }
    EXPECT_TRUE(set_alt_finished());
    EXPECT_EQ(value_shown(), "7000");
    // A start value outside the range becomes 5000.
    param_set(PARAM_SELECTED_ALT, 30000);
    selected_alt_init();
    EXPECT_EQ(selected_alt_ft(), 5000);
    EXPECT_EQ(param_get(PARAM_SELECTED_ALT), 5000);
}

TEST_F(OverlaysTest, SetAltReachedLevelsTheTarget)
{
    param_set(PARAM_DEMO_MODE, 0); // the parked aircraft: 8191 ft, level
    param_set(PARAM_SELECTED_ALT, 8100);
    selected_alt_init();
    set_alt_enter();
    turn(set_alt_handle, 1); // 8200, above the aircraft
    EXPECT_EQ(vs_target_fpm(), 0); // the vertical speed flown now
    set_alt_leave();
    set_vs_enter();
    for (int i = 0; i < 3; ++i)
        set_vs_handle(EV_KNOB_RIGHT);
    EXPECT_EQ(vs_target_fpm(), 300);
    set_vs_leave();
    set_alt_vs_draw(); // within 100 ft on the approach side: reached
    set_alt_vs_draw(); // and within 50: level
    EXPECT_EQ(vs_target_fpm(), 0);
    // Re-entering after "reached" starts from the aircraft's altitude.
    set_alt_enter();
    EXPECT_EQ(value_shown(), "8100");
    EXPECT_EQ(selected_alt_ft(), 8100);
}

TEST_F(OverlaysTest, SetVsAndBrightnessLimits)
{
    set_vs_enter();
    for (int i = 0; i < 40; ++i)
        turn(set_vs_handle, 5); // 100 ft/min a turn whatever the speed
    EXPECT_EQ(vs_target_fpm(), 3000);
    EXPECT_EQ(value_shown(), "3000");
    EXPECT_FALSE(value_box_get().show_increase);
    for (int i = 0; i < 70; ++i)
        set_vs_handle(EV_KNOB_LEFT);
    EXPECT_EQ(vs_target_fpm(), -3000);
    EXPECT_EQ(value_shown(), "-3000");
    EXPECT_FALSE(value_box_get().show_decrease);
    set_vs_leave();

    struct Row {
        int32_t from;
        int32_t detents;
        int32_t to;
    };
    static const Row rows[] = {
        {95, 5, 95},   // step 10 would pass 100: not taken
        {95, 1, 96},
        {3, -5, 0},    // raised to 0
        {99, 1, 100},
    };
    brightness_open();
    brightness_handle(EV_LEFT_PUSH); // MANUAL
    EXPECT_EQ(brightness_mode(), 0);
    for (const Row& r : rows) {
        while (brightness_level() > r.from)
            turn(brightness_handle, -1);
        while (brightness_level() < r.from)
            turn(brightness_handle, 1);
        turn(brightness_handle, r.detents);
        EXPECT_EQ(brightness_level(), r.to) << r.from << " " << r.detents;
    }
    EXPECT_EQ(value_shown(), "100");
    EXPECT_FALSE(value_box_get().show_increase);
    brightness_handle(EV_LEFT_PUSH);
    value_shown();
    EXPECT_STREQ(value_box_get().title, "AUTO BRT");
    EXPECT_STREQ(value_box_get().value, "");
}

// DG ADJ turns the shown heading and the device heading together.
TEST_F(OverlaysTest, DgAdjustMovesTheDeviceHeading)
{
    dg_adjust_attitude_enter();
    turn(dg_adjust_attitude_handle, 2); // +4
    EXPECT_FLOAT_EQ(dev_heading(), 4.0f);
    EXPECT_EQ(value_shown(), "004");
    turn(dg_adjust_attitude_handle, -5);
    EXPECT_EQ(value_shown(), "354");
    // Without a remote magnetometer the hold does nothing; with one it puts
    // the offset back.
    dg_adjust_attitude_handle(EV_KNOB_HOLD);
    EXPECT_FLOAT_EQ(dev_heading(), -6.0f);
    param_set(PARAM_SERIAL_4, 1);
    dg_adjust_attitude_handle(EV_KNOB_HOLD);
    EXPECT_FLOAT_EQ(dev_heading(), 0.0f);
    EXPECT_EQ(value_shown(), "360");
    // The heading page's instance passes on what it does not act on.
    dg_adjust_heading_enter();
    EXPECT_EQ(dg_adjust_heading_handle(EV_RIGHT_PUSH), EV_RIGHT_PUSH);
    EXPECT_EQ(dg_adjust_heading_handle(EV_KNOB_RIGHT), EV_NONE);
    EXPECT_EQ(dg_adjust_attitude_handle(EV_RIGHT_PUSH), EV_NONE);
}

// AUTOPILOT commits on leave, not on the time-out, and the left button
// cancels.
TEST_F(OverlaysTest, AutopilotCommitsOnlyOnLeave)
{
    param_set(PARAM_SERIAL_2, 3);
    autopilot_select_enter();
    autopilot_select_handle(EV_KNOB_RIGHT);
    EXPECT_EQ(value_shown(), "HDG BUG");
    autopilot_select_leave();
    EXPECT_EQ(ap_mode_get(), AP_HDG_BUG);
    EXPECT_EQ(param_get(PARAM_AP_STEERING_MODE), AP_HDG_BUG);
    EXPECT_TRUE(ap_active());

    autopilot_select_enter();
    autopilot_select_handle(EV_KNOB_RIGHT);
    overlays_close_all();
    EXPECT_EQ(ap_mode_get(), AP_HDG_BUG);
    EXPECT_FALSE(autopilot_select_active());

    autopilot_select_enter();
    autopilot_select_handle(EV_KNOB_RIGHT);
    autopilot_select_handle(EV_LEFT_PUSH);
    EXPECT_FALSE(autopilot_select_active());
    EXPECT_EQ(ap_mode_pending_get(), AP_HDG_BUG);
    EXPECT_FALSE(autopilot_select_finished());
}

// Through the detector: the first push of factory layout 0 opens SET BARO
// (table T1); without a change the next push goes on to DG ADJ, with one
// it ends the sequence; a turn with nothing open goes to SET BARO; 30
// seconds without a control close everything.
TEST_F(OverlaysTest, KnobWalksTheSequenceOfTheLayout)
{
    frame_tick(); // the flags of a drawn frame
    knob_push();
    EXPECT_TRUE(set_baro_active());
    knob_push();
    EXPECT_FALSE(set_baro_active());
    EXPECT_TRUE(dg_adjust_attitude_active());
    knob_push();
    EXPECT_TRUE(heading_bug_active());
    knob_push();
    EXPECT_TRUE(nothing_modal_open());
    EXPECT_FALSE(sequence_active());

    knob_push();
    knob_turn(1);
    EXPECT_EQ(baro_setting_hundredths(), 2993);
    knob_push(); // changed: the sequence ends here
    EXPECT_TRUE(nothing_modal_open());

    knob_turn(-1); // a turn opens SET BARO by itself; the next one sets
    EXPECT_TRUE(set_baro_active());
    EXPECT_EQ(baro_setting_hundredths(), 2993);
    knob_turn(-1);
    EXPECT_EQ(baro_setting_hundredths(), 2992);
    for (int s = 0; s <= OVERLAY_TIMEOUT_S; ++s)
        overlay_timeout_tick();
    EXPECT_TRUE(nothing_modal_open());
    EXPECT_FALSE(sequence_active());
}

// Each element open once, on factory layout 1 of the attitude page.
TEST_F(OverlaysTest, ElementFrames)
{
    struct Case {
        const char* name;
        void (*open)();
    };
    static const Case cases[] = {
        {"overlay_set_baro", set_baro_enter},
        {"overlay_dg_adjust", dg_adjust_attitude_enter},
        {"overlay_heading_bug", heading_bug_enter},
        {"overlay_set_alt", set_alt_enter},
        {"overlay_set_vs", set_vs_enter},
        {"overlay_autopilot", autopilot_select_enter},
        {"overlay_brightness", [] {
             brightness_open();
             brightness_handle(EV_LEFT_PUSH); // MANUAL, level 10
         }},
        {"overlay_brightness_auto", brightness_open},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(app_init_all());
        startup_screen_skip();
        param_set(PARAM_SERIAL_2, 3); // an autopilot, so AUTOPILOT has a place
        for (int i = 0; i < 100; ++i)
            frame_tick();
        c.open();
        for (int i = 0; i < 15; ++i) // the slip indicator moves up out of the way
            frame_tick();
        expect_matches_golden(c.name, frame.data(), SCREEN_W, SCREEN_H);
    }
}

} // namespace
