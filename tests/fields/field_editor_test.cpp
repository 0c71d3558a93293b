#include "fields/field_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "device/controls.h"
#include "device/field_layouts.h"
#include "device/param_store.h"
#include "device/sim_devices.h"
#include "fields/field_table.h"
#include "frame/page_framework.h"
#include "frame/value_box.h"
#include "gfx/blend.h"
#include "host/app_init.h"
#include "nav/set_value_overlays.h"
#include "pages/overlay_timeout.h"
#include "pages/page_manager.h"
#include "setup/installer_menu.h"
#include "setup/startup_screen.h"
#include "tests/support/control_passes.h"
#include "xpdr/xpdr_control.h"

namespace {

constexpr int32_t ATT = MODE_ATTITUDE;
constexpr int32_t HDG = MODE_HEADING;
constexpr int32_t TRF = MODE_TRAFFIC;

using Ids = std::vector<int>;

Ids range(int first, int last)
{
    Ids ids;
    for (int i = first; i <= last; ++i)
        ids.push_back(i);
    return ids;
}

Ids operator+(Ids a, const Ids& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// How the instrument is installed, as far as the editor asks.
struct Installation {
    int32_t demo = 0;      // DEMO MODE
    int32_t serial_1 = 2;  // the GPS source; 0 none
    bool oat_fitted = true;
    int32_t aoa_func = 0;
};

class FieldEditorTest : public ::testing::Test {
protected:
    void SetUp() override { start(ATT); }

    void start(int32_t mode, Installation inst = {})
    {
        ASSERT_TRUE(app_init_all());
        startup_screen_skip();
        param_set(PARAM_UNIT_FUNCTION, mode);
        display_mode_set(static_cast<DisplayMode>(mode));
        param_set(PARAM_DEMO_MODE, inst.demo);
        param_set(PARAM_SERIAL_1, inst.serial_1);
        param_set(PARAM_AOA_FUNC, inst.aoa_func);
        dev_oat_sim_set_fitted(inst.oat_fitted);
    }

    static void passes(int n) { control_passes(n); }
    static void left() { control_click(controls_set_left_pressed); }
    static void right() { control_click(controls_set_right_pressed); }
    static void push() { control_click(controls_set_knob_pushed); }
    static void turn(int n) { control_turn(n); }
    static void render()
    {
        static std::vector<Pixel> frame(SCREEN_PIXELS);
        render_frame(frame.data());
    }

    // The editor open with the cursor on a slot.
    static void open_on(int slot)
    {
        left();
        ASSERT_TRUE(field_editor_editing());
        turn(slot - field_editor_cursor_slot());
        ASSERT_EQ(field_editor_cursor_slot(), slot);
    }

    // Every id the knob offers in a slot: changing its id, all the way left
    // and then all the way right (further turns than there are ids).
    static Ids offered(int32_t mode, int slot)
    {
        open_on(slot);
        push();
        EXPECT_TRUE(field_editor_value_editing());
        turn(-40);
        Ids seen{field_current_slot(mode, slot)};
        for (int i = 0; i < 40; ++i) {
            turn(1);
            if (field_current_slot(mode, slot) != seen.back())
                seen.push_back(field_current_slot(mode, slot));
        }
        // Back down the same way.
        Ids down{seen.back()};
        for (int i = 0; i < 40; ++i) {
            turn(-1);
            if (field_current_slot(mode, slot) != down.back())
                down.push_back(field_current_slot(mode, slot));
        }
        EXPECT_EQ(Ids(down.rbegin(), down.rend()), seen) << "the left turns go back the same way";
        return seen;
    }
};

// The ids the knob offers per slot and installation, walked with the knob.
TEST_F(FieldEditorTest, OfferedIdsFollowTheSlotAndTheInstallation)
{
    const Installation no_gps{0, 0, true, 0};
    const Installation gps_no_probe{0, 2, false, 0};
    const Installation aoa_on{0, 2, true, 1};
    const Installation demo{1, 0, false, 0};
    static const struct {
        int32_t mode;
        int slot;
        Installation inst;
        Ids ids;
    } rows[] = {
        // No GPS: the values end at DALT (no MAG HDG); BUS VOLTS goes on to SET ALT.
        {ATT, 1, no_gps, Ids{0} + range(15, 19) + range(21, 23)},
        // GPS but no temperature probe: OAT, TAS and DALT go.
        {ATT, 1, gps_no_probe, Ids{0} + range(15, 19) + range(24, 30)},
        // The demonstration offers the slot's whole set, MAG HDG too.
        {ATT, 1, demo, Ids{0} + range(15, 30)},
        // The lower right slot takes the baro setting as well.
        {ATT, 7, aoa_on, Ids{0} + range(15, 19) + range(21, 31)},
        // AOA only with its function on.
        {ATT, 0, no_gps, Ids{0, 13}},
        {ATT, 0, aoa_on, Ids{0, 11, 13}},
        {ATT, 8, no_gps, Ids{0, 12, 14}},
        {ATT, 2, no_gps, Ids{0, 9}},
        {ATT, 6, no_gps, Ids{0, 10}},
        // The heading tape: GPS TRK only with a GPS.
        {ATT, 4, no_gps, Ids{0, 2}},
        {ATT, 4, aoa_on, Ids{0, 1, 2}},
        // The heading page's main presentation never offers -NONE-.
        {HDG, 3, aoa_on, Ids{4, 5, 6}},
        {HDG, 3, no_gps, Ids{4}},
        {HDG, 5, no_gps, Ids{0, 10} + range(15, 19) + range(21, 23)},
        {HDG, 6, gps_no_probe, Ids{0} + range(15, 19) + range(24, 31)},
    };
    for (const auto& r : rows) {
        start(r.mode, r.inst);
        if (r.mode == ATT)
            field_current_set_slot(ATT, 6, FIELD_NONE);  // no altitude box: slot 7 is free
        EXPECT_EQ(offered(r.mode, r.slot), r.ids) << "mode " << r.mode << " slot " << r.slot;
        Ids from_mask;
        for (int id = 0; id < FIELD_ID_COUNT; ++id)
            if (field_editor_allowed_ids(r.mode, r.slot) & (1u << id))
                from_mask.push_back(id);
        EXPECT_EQ(from_mask, r.ids) << "mode " << r.mode << " slot " << r.slot;
    }
}

// The cursor starts on the heading tape or the main presentation and stops
// at the first and the last slot.
TEST_F(FieldEditorTest, CursorStaysOnTheSlotsOfTheMode)
{
    static const struct {
        int32_t mode;
        int start, last;
    } rows[] = {{ATT, 4, 8}, {HDG, 3, 6}};
    for (const auto& r : rows) {
        start(r.mode);
        left();
        EXPECT_EQ(field_editor_cursor_slot(), r.start);
        turn(20);
        EXPECT_EQ(field_editor_cursor_slot(), r.last);
        turn(-20);
        EXPECT_EQ(field_editor_cursor_slot(), 0);
        turn(1);
        EXPECT_EQ(field_editor_cursor_slot(), 1);
    }
}

// The value box: what to do, then the id being chosen; the arrows from the
// ids the slot may still take.
TEST_F(FieldEditorTest, BoxTellsWhatTheKnobDoes)
{
    auto box = [] {
        render();
        const ValueBox& b = value_box_get();
        return std::string(b.title) + "/" + b.value + (b.show_decrease ? " <" : "") + (b.show_increase ? " >" : "");
    };
    left();
    EXPECT_EQ(box(), "EDIT FIELDS/SEL FIELD < >");
    EXPECT_EQ(value_box_get().title_colour, COLOUR_GREEN);
    turn(-3);
    EXPECT_EQ(box(), "PUSH TO/CHANGE < >");
    push();  // slot 1, BUS VOLTS
    EXPECT_EQ(box(), "DISPLAY/BUS VOLTS < >");
    EXPECT_EQ(value_box_get().title_colour, COLOUR_GREY_80);
    EXPECT_EQ(value_box_get().value_colour, COLOUR_MAGENTA);
    turn(-10);
    EXPECT_EQ(box(), "DISPLAY/-NONE- >");
    turn(40);
    EXPECT_EQ(box(), "DISPLAY/GPS BRG <");
    push();  // back to the slots: the box asks again
    EXPECT_EQ(box(), "EDIT FIELDS/SEL FIELD < >");
    push();
    turn(-1);
    EXPECT_EQ(box(), "DISPLAY/GPS DTRK < >");
}

// BARO ALT in slot 6 puts BARO into slot 7 at once; slot 7 then keeps it and
// shows no arrows.
TEST_F(FieldEditorTest, BaroFollowsTheAltitudeBox)
{
    field_current_set_slot(ATT, 6, FIELD_NONE);
    field_current_set_slot(ATT, 7, FIELD_BUS_VOLTS);
    open_on(6);
    push();
    turn(1);
    EXPECT_EQ(field_current_slot(ATT, 6), FIELD_BARO_ALT);
    EXPECT_EQ(field_current_slot(ATT, 7), FIELD_BARO);

    push();
    turn(1);
    push();  // slot 7
    render();
    EXPECT_STREQ(value_box_get().value, "BARO");
    EXPECT_FALSE(value_box_get().show_decrease);
    EXPECT_FALSE(value_box_get().show_increase);
    turn(-3);
    turn(2);
    EXPECT_EQ(field_current_slot(ATT, 7), FIELD_BARO);

    // Without the box slot 7 is free again.
    push();
    turn(-1);
    push();
    turn(-1);
    EXPECT_EQ(field_current_slot(ATT, 6), FIELD_NONE);
    push();
    turn(1);
    push();
    turn(-1);
    EXPECT_EQ(field_current_slot(ATT, 7), 30);
}

// The left button: open, and pushed again without a turn the SETUP menu with
// the layouts as they were (saved); after a change it closes everything and
// the change is in the layout store.
TEST_F(FieldEditorTest, LeftButtonLeavesForSetupOrSaves)
{
    const uint32_t layouts_before = layout_generation();
    left();
    EXPECT_TRUE(field_editor_active());
    left();
    EXPECT_FALSE(field_editor_active());
    EXPECT_TRUE(installer_menu_active());
    EXPECT_FALSE(install_mode_get());
    EXPECT_EQ(layout_generation(), layouts_before);
    overlays_close_all();

    open_on(1);
    push();
    turn(1);  // BUS VOLTS -> SET ALT
    EXPECT_EQ(field_current_slot(ATT, 1), FIELD_SET_ALT);
    EXPECT_EQ(layout_get(1), FIELD_SET_ALT) << "stored with the change";
    left();
    EXPECT_FALSE(field_editor_active());
    EXPECT_FALSE(installer_menu_active());
    EXPECT_EQ(layout_get(1), FIELD_SET_ALT);

    // Moving the cursor is a change too: DONE, and the menu stays shut.
    left();
    turn(1);
    left();
    EXPECT_FALSE(field_editor_active());
    EXPECT_FALSE(installer_menu_active());
}

// Every change is in the layout store while the editor is still open (so a
// program that ends then keeps it); thirty seconds without a control close
// the editor and keep it too.
TEST_F(FieldEditorTest, ChangesAreStoredAtOnceAndTheTimeOutKeepsThem)
{
    open_on(1);
    push();
    turn(2);
    EXPECT_TRUE(field_editor_value_editing());
    EXPECT_EQ(layout_get(1), FIELD_VERT_SPD);
    for (int s = 0; s < 31; ++s)
        overlay_timeout_tick();
    EXPECT_FALSE(field_editor_active());
    EXPECT_EQ(layout_get(1), FIELD_VERT_SPD);
}

// While the editor is open it keeps every event: the right button changes
// no layout, a knob hold no display mode.
TEST_F(FieldEditorTest, OpenEditorKeepsTheOtherControls)
{
    left();
    right();
    EXPECT_EQ(field_layout_current(ATT), 0);
    EXPECT_TRUE(field_editor_editing());
    controls_set_knob_pushed(1);
    passes(HOLD_PASSES + 2);
    controls_set_knob_pushed(0);
    passes(2);
    EXPECT_EQ(display_mode(), MODE_ATTITUDE);
    EXPECT_TRUE(field_editor_editing());
    EXPECT_FALSE(set_baro_active());
}

// The right button steps through the layouts of the mode and keeps the one
// shown in PARAM_USER_VIEW; the legend follows.
TEST_F(FieldEditorTest, RightButtonStepsTheLayoutsOfTheMode)
{
    static const struct {
        int32_t mode;
        std::vector<int32_t> layouts;  // after each press
    } rows[] = {
        {ATT, {1, 2, 3, 0, 1}},
        {HDG, {1, 2, 3, 0}},
        {TRF, {1, 0, 1}},
    };
    for (const auto& r : rows) {
        start(r.mode);
        for (int32_t expected : r.layouts) {
            right();
            EXPECT_EQ(field_layout_current(r.mode), expected) << r.mode;
            EXPECT_EQ(param_get(PARAM_USER_VIEW), expected) << r.mode;
        }
    }
    // Attitude: 1:3, 2:3, 3:3, AI, then 1:3 again.
    start(ATT);
    std::vector<std::string> legends{button_legends_view().right.text};
    for (int i = 0; i < 4; ++i) {
        right();
        legends.push_back(button_legends_view().right.text);
    }
    EXPECT_EQ(legends, (std::vector<std::string>{"1:3", "2:3", "3:3", "AI", "1:3"}));
}

// The legends by state: which text, where, in which colour.
TEST_F(FieldEditorTest, LegendsByState)
{
    struct Legend {
        std::string text;
        Pixel colour;
        int x, y;
        bool operator==(const Legend&) const = default;
    };
    auto legend = [](const ButtonLegend& l) { return Legend{l.text, l.text[0] ? l.colour : 0, l.x, l.y}; };
    const Legend none{"", 0, 0, 0};
    const Legend menu{"MENU", COLOUR_WHITE, 60, 225};

    static const struct Row {
        const char* what;
        int32_t mode;
        int32_t layout;
        void (*act)();
        Legend left, right;
    } rows[] = {
        {"attitude, closed", ATT, 0, [] {}, menu, {"1:3", COLOUR_WHITE, 238, 225}},
        {"heading, second layout", HDG, 1, [] {}, menu, {"2:3", COLOUR_WHITE, 238, 225}},
        {"no fields", ATT, 3, [] {}, none, {"AI", COLOUR_WHITE, 238, 226}},
        {"no fields, transponder page", ATT, 3, [] { xpdr_page_open(); }, none, none},
        {"editor open", ATT, 0, [] { left(); }, {"NEXT", COLOUR_GREEN, 60, 225}, none},
        {"editor changed", ATT, 0, [] { left(); turn(1); }, {"DONE", COLOUR_WHITE, 60, 225}, none},
        {"SET BARO", ATT, 0, [] { turn(1); }, none, none},
        {"brightness", ATT, 0, [] { brightness_open(); }, none, none},
        {"SETUP menu", ATT, 0, [] { left(); left(); }, none, none},
    };
    for (const Row& r : rows) {
        start(r.mode);
        field_layout_set_current(r.mode, r.layout);
        r.act();
        const ButtonLegends v = button_legends_view();
        EXPECT_EQ(legend(v.left), r.left) << r.what;
        EXPECT_EQ(legend(v.right), r.right) << r.what;
    }
}

// The legends on the overlay: each text with its dark copy one pixel right
// and lower, exactly as the view places them.
TEST_F(FieldEditorTest, LegendsDrawTheView)
{
    std::vector<Pixel> drawn(SCREEN_PIXELS, 0), expected(SCREEN_PIXELS, 0);
    button_legends_draw(drawn.data());
    button_legend_draw(expected.data(), 60, 225, COLOUR_WHITE, "MENU");
    button_legend_draw(expected.data(), 238, 225, COLOUR_WHITE, "1:3");
    EXPECT_EQ(drawn, expected);
    EXPECT_NE(std::count(expected.begin(), expected.end(), 0u), SCREEN_PIXELS);
}

}  // namespace
