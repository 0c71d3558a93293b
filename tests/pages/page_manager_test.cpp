#include "pages/page_manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "device/controls.h"
#include "device/field_layouts.h"
#include "device/param_store.h"
#include "device/sim_devices.h"
#include "flightdata/autopilot.h"
#include "flightdata/demo_data.h"
#include "flightdata/heading_bug.h"
#include "flightdata/magnetometer.h"
#include "frame/display_filter.h"
#include "frame/value_box.h"
#include "gfx/blend.h"
#include "gfx/sprites.h"
#include "host/app_init.h"
#include "pages/overlay_timeout.h"
#include "pages/set_value_sequences.h"
#include "nav/set_value_overlays.h"
#include "setup/startup_screen.h"
#include "xpdr/xpdr_control.h"
#include "tests/support/control_passes.h"

namespace {

// The instrument as the host starts it, without the pages still to come.
void start_instrument()
{
    ASSERT_TRUE(app_init_all());
    startup_screen_skip(); // the pages show
}

// The detector alone: the event of one pass, taken so the next can come.
int32_t detect()
{
    detect_control_event();
    return control_event_take();
}

// Passes with the same control levels; returns the events seen.
std::vector<int32_t> detect_passes(int n)
{
    std::vector<int32_t> events;
    for (int i = 0; i < n; ++i)
        if (int32_t e = detect(); e != EV_NONE)
            events.push_back(e);
    return events;
}

using Events = std::vector<int32_t>;

} // namespace

class PageManagerTest : public ::testing::Test {
protected:
    void SetUp() override { start_instrument(); }
};

// A short knob push: down on the press, push on the release.
TEST_F(PageManagerTest, ShortPushReportsDownThenPush)
{
    controls_set_knob_pushed(1);
    EXPECT_EQ(detect_passes(5), Events{EV_KNOB_DOWN});
    controls_set_knob_pushed(0);
    EXPECT_EQ(detect_passes(5), Events{EV_KNOB_PUSH});

    controls_set_left_pressed(1);
    EXPECT_EQ(detect_passes(5), Events{EV_LEFT_DOWN});
    controls_set_left_pressed(0);
    EXPECT_EQ(detect_passes(5), Events{EV_LEFT_PUSH});

    controls_set_right_pressed(1);
    EXPECT_EQ(detect_passes(5), Events{EV_RIGHT_DOWN});
    controls_set_right_pressed(0);
    EXPECT_EQ(detect_passes(5), Events{EV_RIGHT_PUSH});
}

// Held for 100 passes a control reports its hold once (the down pass counts
// none), and its release then reports nothing.
TEST_F(PageManagerTest, HoldFiresOnceAndSwallowsTheRelease)
{
    static const struct {
        void (*set)(int32_t);
        int32_t down, hold;
    } rows[] = {
        {controls_set_knob_pushed, EV_KNOB_DOWN, EV_KNOB_HOLD},
        {controls_set_left_pressed, EV_LEFT_DOWN, EV_LEFT_HOLD},
        {controls_set_right_pressed, EV_RIGHT_DOWN, EV_RIGHT_HOLD},
    };
    for (const auto& r : rows) {
        r.set(1);
        EXPECT_EQ(detect(), r.down);
        EXPECT_EQ(detect_passes(99), Events{});
        EXPECT_EQ(detect(), r.hold);
        EXPECT_EQ(detect_passes(300), Events{}); // keeps counting, never again
        r.set(0);
        EXPECT_EQ(detect_passes(5), Events{});
    }
}

// Left pressed while right is held: both-down, then both-up once both are
// released, in either order, and no push of either button.
TEST_F(PageManagerTest, BothButtonsReportNoPushes)
{
    for (bool left_first : {true, false}) {
        controls_set_right_pressed(1);
        EXPECT_EQ(detect_passes(3), Events{EV_RIGHT_DOWN});
        controls_set_left_pressed(1);
        EXPECT_EQ(detect_passes(3), Events{EV_BOTH_DOWN});
        if (left_first) {
            controls_set_left_pressed(0);
            EXPECT_EQ(detect_passes(3), Events{});
            controls_set_right_pressed(0);
        } else {
            controls_set_right_pressed(0);
            EXPECT_EQ(detect_passes(3), Events{});
            controls_set_left_pressed(0);
        }
        EXPECT_EQ(detect_passes(3), Events{EV_BOTH_UP}) << "left first " << left_first;
        // Nothing left over: a later short push is an ordinary one.
        controls_set_left_pressed(1);
        controls_set_left_pressed(0);
        controls_set_left_pressed(1);
        EXPECT_EQ(detect_passes(2), Events{EV_LEFT_DOWN});
        controls_set_left_pressed(0);
        EXPECT_EQ(detect_passes(2), Events{EV_LEFT_PUSH});
    }
}

// One event per pass: a knob turn made in the pass of a press is reported on
// the next pass; the knob step of a single detent is 1.
TEST_F(PageManagerTest, TurnWithAPressComesOnTheNextPass)
{
    controls_set_left_pressed(1);
    controls_set_turn_step(+1);
    EXPECT_EQ(detect(), EV_LEFT_DOWN);
    EXPECT_EQ(detect(), EV_KNOB_RIGHT);
    EXPECT_EQ(knob_step(), 1);
    controls_set_turn_step(-1);
    EXPECT_EQ(detect(), EV_KNOB_LEFT);
    EXPECT_EQ(detect(), EV_NONE);
}

// A quick turn is one event of several detents. A value that scales with the
// knob's speed takes it in one step of twice the detents (at most 40); what
// moves one item a detent (the transponder's digits, the AUTOPILOT modes)
// gets every detent; a turn that first opens SET BARO gives the baro the
// rest of the turn.
TEST_F(PageManagerTest, QuickTurnTakesBigStepsOnlyWhereTheValueScales)
{
    auto quick_turn = [](int32_t detents) {
        controls_set_turn_step(detents);
        control_passes(1);
    };
    ASSERT_EQ(selected_alt_ft(), 5000);
    set_alt_enter();
    quick_turn(1);
    EXPECT_EQ(selected_alt_ft(), 5100) << "a single detent is a single step";
    quick_turn(3);
    EXPECT_EQ(selected_alt_ft(), 5700) << "three detents: step 6";
    quick_turn(25);
    EXPECT_EQ(selected_alt_ft(), 9700) << "at most step 40";
    quick_turn(-2);
    EXPECT_EQ(selected_alt_ft(), 9300);
    set_alt_close();

    heading_bug_enter();
    const float bug = heading_bug_deg();
    quick_turn(2);
    EXPECT_FLOAT_EQ(heading_bug_deg(), bug + 7.0f) << "2 x step 4 - 1 degrees";
    heading_bug_close();

    // Nothing open on the factory layout: the first detent opens SET BARO,
    // the other two set it in one step of 4 hundredths.
    ASSERT_TRUE(nothing_modal_open());
    const float baro = dev_baro_setting();
    quick_turn(3);
    EXPECT_TRUE(set_baro_active());
    EXPECT_NEAR(dev_baro_setting(), baro + 0.04f, 0.001f);
    overlays_close_all();

    // The transponder's entry on the view without fields: one code digit
    // (0 to 7, round) a detent, and the cursor one digit a detent.
    field_layout_set_current(MODE_ATTITUDE, 3);
    control_click(controls_set_knob_pushed);
    ASSERT_TRUE(xpdr_page_is_open());
    ASSERT_TRUE(xpdr_control_get().editing);
    quick_turn(3);
    EXPECT_EQ(xpdr_control_get().squawk, 4200) << "the VFR code 1200, its first digit three on";
    quick_turn(-6);
    EXPECT_EQ(xpdr_control_get().squawk, 6200);
    control_click(controls_set_knob_pushed); // to moving the cursor
    ASSERT_FALSE(xpdr_control_get().editing);
    quick_turn(2);
    EXPECT_EQ(xpdr_control_get().cursor, 2);
}

// A control held while the instrument starts reports no press.
TEST_F(PageManagerTest, ControlHeldAtStartUpReportsNoPress)
{
    controls_set_knob_pushed(1);
    page_manager_init();
    EXPECT_EQ(detect_passes(50), Events{});
}

// The knob hold switches the display mode; FUNCTION LOCK and the link module
// decide where to.
TEST_F(PageManagerTest, KnobHoldSwitchesTheDisplayMode)
{
    static const struct {
        int32_t from;
        int32_t lock, link;
        int32_t to;
    } rows[] = {
        {MODE_ATTITUDE, 0, 1, MODE_HEADING},
        {MODE_ATTITUDE, 1, 1, MODE_ATTITUDE},
        {MODE_HEADING, 0, 1, MODE_TRAFFIC},
        {MODE_HEADING, 0, 0, MODE_ATTITUDE},
        {MODE_HEADING, 1, 1, MODE_TRAFFIC},
        {MODE_HEADING, 1, 0, MODE_HEADING},
        {MODE_TRAFFIC, 0, 1, MODE_ATTITUDE},
        {MODE_TRAFFIC, 1, 1, MODE_HEADING},
    };
    for (const auto& r : rows) {
        start_instrument();
        param_set(PARAM_UNIT_FUNCTION, r.from);
        param_set(PARAM_FUNCTION_LOCK, r.lock);
        param_set(PARAM_SERIAL_3, r.link);
        page_manager_init();
        const int32_t view = r.to == MODE_TRAFFIC ? 1 : 2; // the traffic page has two layouts
        field_layout_set_current(r.to, view);
        controls_set_knob_pushed(1);
        control_passes(101);
        controls_set_knob_pushed(0);
        control_passes(2);
        EXPECT_EQ(param_get(PARAM_UNIT_FUNCTION), r.to) << "from " << r.from << " lock " << r.lock;
        EXPECT_EQ(display_mode(), r.to);
        if (r.to != r.from) {
            EXPECT_EQ(param_get(PARAM_USER_VIEW), view); // the new mode's layout
        }
        EXPECT_FALSE(sequence_active()); // the release after the hold is no push
    }
}

// A UNIT FUNCTION the page manager does not know shows the attitude page.
TEST_F(PageManagerTest, UnknownUnitFunctionShowsTheAttitudePage)
{
    static const struct {
        int32_t value;
        DisplayMode mode;
    } rows[] = {{0, MODE_ATTITUDE}, {1, MODE_HEADING}, {4, MODE_TRAFFIC}, {7, MODE_ATTITUDE},
                {5, MODE_ATTITUDE}, {2, MODE_ATTITUDE}, {257, MODE_HEADING}}; // read as a byte
    std::vector<Pixel> frame(SCREEN_PIXELS);
    for (const auto& r : rows) {
        param_set(PARAM_UNIT_FUNCTION, r.value);
        render_frame(frame.data());
        EXPECT_EQ(display_mode(), r.mode) << r.value;
    }
    // The knob hold goes on from the attitude page.
    param_set(PARAM_UNIT_FUNCTION, 7);
    page_manager_init();
    controls_set_knob_pushed(1);
    control_passes(101);
    EXPECT_EQ(param_get(PARAM_UNIT_FUNCTION), MODE_HEADING);
}

// Every control event restarts the 30-second time-out.
TEST_F(PageManagerTest, EveryEventRestartsTheTimeout)
{
    ASSERT_EQ(overlay_timeout_left(), 0);
    controls_set_turn_step(+1);
    control_passes(1);
    EXPECT_EQ(overlay_timeout_left(), OVERLAY_TIMEOUT_S);
    overlay_timeout_tick();
    control_passes(10); // no event, no restart
    EXPECT_EQ(overlay_timeout_left(), OVERLAY_TIMEOUT_S - 1);
}

// A knob turn with nothing open on a page with fields goes to SET BARO as the
// one-element sequence; the next push ends it.
TEST_F(PageManagerTest, KnobTurnStartsTheBaroSequenceAndAPushEndsIt)
{
    controls_set_turn_step(+1);
    control_passes(1);
    EXPECT_EQ(sequence_current_table(), SEQ_T11);
    EXPECT_EQ(sequence_position(), 1);
    controls_set_knob_pushed(1);
    control_passes(1);
    controls_set_knob_pushed(0);
    control_passes(1);
    EXPECT_FALSE(sequence_active());
}

// On the no-fields layout a knob turn starts nothing.
TEST_F(PageManagerTest, NoFieldsLayoutIgnoresKnobTurns)
{
    field_layout_set_current(MODE_ATTITUDE, NO_FIELDS_LAYOUT);
    controls_set_turn_step(+1);
    control_passes(1);
    EXPECT_FALSE(sequence_active());
}

// The left push on the no-fields layout starts IDENT on the transponder,
// unless it is in standby.
TEST_F(PageManagerTest, LeftPushWithoutFieldsStartsIdent)
{
    field_layout_set_current(MODE_ATTITUDE, NO_FIELDS_LAYOUT);
    dev_xpdr_mode_set(0);
    controls_set_left_pressed(1);
    control_passes(2);
    controls_set_left_pressed(0);
    control_passes(2);
    EXPECT_FALSE(dev_ident_active());

    dev_xpdr_mode_set(2);
    controls_set_left_pressed(1);
    control_passes(2);
    controls_set_left_pressed(0);
    control_passes(2);
    EXPECT_TRUE(dev_ident_active());
}

// Both buttons held in demonstration mode start the demonstration flight
// again and keep everything the user set; outside demonstration mode they do
// nothing.
TEST_F(PageManagerTest, BothButtonsResetTheDemonstrationAndKeepTheSettings)
{
    for (int32_t demo : {2, 0}) {
        SCOPED_TRACE(demo);
        start_instrument();
        param_set(PARAM_DEMO_MODE, demo);
        for (int i = 0; i < 100; ++i)
            demo_step();
        field_layout_set_slot(MODE_ATTITUDE, 0, 1, 22);
        field_layouts_save();
        param_set(PARAM_UI_STYLE, 2);
        param_set(PARAM_USER_VIEW, 1);
        field_layout_set_current(MODE_ATTITUDE, 1);
        cal_set(17, 55);
        const uint32_t generations[3] = {param_generation(), cal_generation(), layout_generation()};
        controls_set_right_pressed(1);
        control_passes(1);
        controls_set_left_pressed(1);
        control_passes(1);
        controls_set_left_pressed(0);
        controls_set_right_pressed(0);
        control_passes(3);
        if (demo != 0) {
            EXPECT_EQ(demo_roll_get(), 0.0f);
            EXPECT_EQ(demo_alt_get(), 6000);
        } else {
            EXPECT_NE(demo_roll_get(), 0.0f);
        }
        EXPECT_EQ(field_layout_slot(MODE_ATTITUDE, 0, 1), 22);
        EXPECT_EQ(layout_get(1), 22);
        EXPECT_EQ(field_layout_current(MODE_ATTITUDE), 1);
        EXPECT_EQ(param_get(PARAM_UI_STYLE), 2);
        EXPECT_EQ(cal_get(17), 55);
        EXPECT_EQ(param_get(PARAM_DEMO_MODE), demo);
        EXPECT_EQ(param_generation(), generations[0]) << "nothing stored";
        EXPECT_EQ(cal_generation(), generations[1]);
        EXPECT_EQ(layout_generation(), generations[2]);
    }
}

// Each rendered frame advances the demonstration flight once.
// Rendering only reads the demonstration: however many frames of whichever
// page are drawn, the flight stands where the host's clock left it.
TEST_F(PageManagerTest, FramesReadTheDemonstrationWithoutMovingIt)
{
    std::vector<Pixel> frame(SCREEN_PIXELS);
    for (int32_t unit : {MODE_ATTITUDE, MODE_HEADING, MODE_TRAFFIC}) {
        start_instrument();
        param_set(PARAM_UNIT_FUNCTION, unit);
        for (int i = 0; i < 3; ++i)
            render_frame(frame.data());
        EXPECT_EQ(demo_roll_get(), 0.0f) << unit;
        EXPECT_EQ(demo_distance_get(), 20.0f) << unit;
    }
}

// The MAG CAL flag blinks with the flash phase while the magnetometer has no
// usable calibration; the traffic page never shows it.
TEST_F(PageManagerTest, MagCalFlagBlinksWithTheFlashPhase)
{
    ASSERT_TRUE(sprites_load());
    const Sprite& flag = sprite_get(SPRITE_MAG_CAL_FLAG);
    auto drawn = [&](DisplayMode page) {
        std::vector<Pixel> overlay(SCREEN_PIXELS, 0);
        status_flag_draw(overlay.data(), page);
        int inside = 0, outside = 0;
        for (int y = 0; y < SCREEN_H; ++y)
            for (int x = 0; x < SCREEN_W; ++x) {
                bool in = x >= 229 && x < 229 + flag.width && y >= 62 && y < 62 + flag.height;
                if (overlay[x + SCREEN_W * y] != 0)
                    ++(in ? inside : outside);
            }
        EXPECT_EQ(outside, 0);
        return inside > 0;
    };
    // AID MODE 1 (the default) and a calibration the magnetometer rejects.
    ASSERT_EQ(param_get(PARAM_AID_MODE), 1);
    for (int c : {1, 2, 3})
        cal_set(c, 90000000);
    mag_setup();
    ASSERT_FALSE(mag_calibrated());

    EXPECT_FALSE(icon_flash_phase());
    EXPECT_FALSE(drawn(MODE_HEADING));
    icon_flash_toggle();
    EXPECT_TRUE(drawn(MODE_HEADING));
    EXPECT_TRUE(drawn(MODE_ATTITUDE));
    EXPECT_FALSE(drawn(MODE_TRAFFIC));
    param_set(PARAM_AID_MODE, 0); // no magnetic aiding: nothing to calibrate
    EXPECT_FALSE(drawn(MODE_HEADING));
    param_set(PARAM_AID_MODE, 1);
    icon_flash_toggle();
    EXPECT_FALSE(drawn(MODE_HEADING));

    // With a usable calibration the flag stays away.
    for (int c : {1, 2, 3})
        cal_set(c, 0);
    mag_setup();
    icon_flash_toggle();
    EXPECT_FALSE(drawn(MODE_HEADING));
}

// While the start-up screen shows, a button push ends it and every event is
// dropped: knob turns and holds do nothing.
TEST_F(PageManagerTest, StartupScreenTakesEveryEvent)
{
    startup_screen_init(0);
    ASSERT_FALSE(startup_done());
    controls_set_turn_step(+1);
    control_passes(1);
    controls_set_knob_pushed(1);
    control_passes(101); // down and hold
    EXPECT_FALSE(startup_done());
    EXPECT_EQ(param_get(PARAM_UNIT_FUNCTION), MODE_ATTITUDE);
    EXPECT_FALSE(sequence_active());
    controls_set_knob_pushed(0);
    control_passes(1); // the release after a hold is no push
    EXPECT_FALSE(startup_done());
    controls_set_knob_pushed(1);
    control_passes(1);
    controls_set_knob_pushed(0);
    control_passes(1);
    EXPECT_TRUE(startup_done());
    EXPECT_FALSE(sequence_active()); // the push that ended it starts nothing
}
