#include "nav/traffic_page.h"

#include <gtest/gtest.h>

#include "host/app_init.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "device/controls.h"
#include "device/param_store.h"
#include "device/sim_devices.h"
#include "flightdata/demo_data.h"
#include "frame/display_filter.h"
#include "frame/page_framework.h"
#include "frame/value_box.h"
#include "gps/track_stabilisation.h"
#include "link/link_messages.h"
#include "link/link_status.h"
#include "nav/traffic_cache.h"
#include "pages/page_manager.h"
#include "setup/startup_screen.h"
#include "tests/support/control_passes.h"
#include "tests/support/gdl90_capture.h"
#include "tests/support/golden.h"
#include "tests/support/traffic_scene.h"

namespace {

using scene::Target;

class TrafficPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app_init_all());
        startup_screen_skip();
        param_set(PARAM_UNIT_FUNCTION, MODE_TRAFFIC);
        // The page's direction from the link's ownship track, not the
        // demonstration route.
        param_set(PARAM_DEMO_MODE, 0);
        param_set(PARAM_TRAK_STAB, 0);
    }

    void render(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            render_frame(frame.data());
    }

    static void press(void (*control)(int32_t)) { control_click(control, 1); }
    static void turn(int32_t step)
    {
        controls_set_turn_step(step);
        control_passes(1);
    }

    static bool shown(uint32_t address)
    {
        const TrafficRecord* r = traffic_find_by_address(address);
        return r != nullptr && r->shown != 0;
    }

    std::vector<Pixel> frame = std::vector<Pixel>(SCREEN_PIXELS, 0);
};

// North of the ownship by a whole number of metres of the instrument's own
// Earth radius: the store's distance comes out at exactly that many metres.
Target north_by_metres(uint32_t address, double metres)
{
    Target t;
    t.address = address;
    t.north_nm = metres / 6371008.0 * 180.0 / 3.14159265358979 * 60.0;
    return t;
}

TEST(TrafficRings, LabelsForEveryRange)
{
    struct Row {
        int32_t index;
        const char* outer;
        const char* middle;
        const char* inner;
    };
    // Each label says what its ring is, to a tenth of a mile: 5 nm has
    // rings at 3.33 and 1.67 nm.
    static const Row rows[] = {
        {0, "1", "0.7", "0.3"},  {1, "2", "1.3", "0.7"},   {2, "5", "3.3", "1.7"},  {3, "10", "6.7", "3.3"},
        {4, "15", "10", "5"},    {5, "20", "13.3", "6.7"}, {6, "30", "20", "10"},   {7, "40", "26.7", "13.3"},
    };
    for (const Row& r : rows) {
        const int32_t range = traffic_range_nm(r.index);
        char text[3][8];
        for (int ring = 0; ring < 3; ++ring)
            traffic_ring_label(range, ring, text[ring], sizeof text[ring]);
        EXPECT_STREQ(text[0], r.outer) << r.index;
        EXPECT_STREQ(text[1], r.middle) << r.index;
        EXPECT_STREQ(text[2], r.inner) << r.index;
    }
}

TEST(TrafficTags, HundredsOfFeetRoundedAwayFromZero)
{
    struct Row {
        int32_t feet;
        const char* tag;
    };
    static const Row rows[] = {
        {500, "+05"},  {-1200, "-12"}, {0, "+00"},   {49, "+00"},      {-49, "+00"},     // rounds to level
        {50, "+01"},   {-50, "-01"},   {150, "+02"}, {-250, "-03"},    // halves away from zero
        {12345, "+123"}, {-99949, "-999"}, {INT_MAX - 1, "+21474836"},  // wider than two digits
    };
    for (const Row& r : rows) {
        char tag[16];
        traffic_altitude_tag(r.feet, tag, sizeof tag);
        EXPECT_STREQ(tag, r.tag) << r.feet;
    }
}

// The altitude filter: r is the altitude above the own aircraft; a mode with
// limits (A, B) shows -B <= r <= A; without a relative altitude or without
// limits everything passes.
TEST_F(TrafficPageTest, FilterModesLimitTheAltitudeBand)
{
    struct Row {
        int32_t mode;
        bool known;
        int32_t relative_ft;
        bool shows;
    };
    static const Row rows[] = {
        {0, true, 2700, true},   {0, true, 2701, false}, {0, true, -2700, true}, {0, true, -2701, false},
        {1, true, 8700, true},   {1, true, 8701, false}, {1, true, -2700, true}, {1, true, -2701, false},
        {2, true, 2700, true},   {2, true, 2701, false}, {2, true, -8700, true}, {2, true, -8701, false},
        {3, true, 40000, true},  {3, true, -40000, true}, {4, true, INT_MIN + 1, true},
        {0, false, 40000, true},  // no relative altitude: not filtered
        {0, true, INT_MIN, false}, {0, true, INT_MAX - 1, false},  // no overflow at the ends
    };
    for (const Row& r : rows) {
        param_set(PARAM_TRAFFIC_FILTER, r.mode);
        traffic_menu_follow_store();
        EXPECT_EQ(traffic_filter_shows(r.known, r.relative_ft), r.shows) << r.mode << " " << r.relative_ft;
    }
    // Modes 0 to 3 hide the own address, NONE does not.
    for (int32_t mode = 0; mode < TRAFFIC_FILTER_MODES; ++mode) {
        param_set(PARAM_TRAFFIC_FILTER, mode);
        traffic_menu_follow_store();
        EXPECT_EQ(traffic_hides_own(), mode != 4) << mode;
    }
}

// Track up: with the own track east a target north of the aircraft is to
// its left; the outer ring is the range.
TEST_F(TrafficPageTest, ScreenPositionTurnsWithTheTrack)
{
    scene::ownship();
    struct Row {
        double north, east;
        float range, up;
        float x, y;
    };
    static const Row rows[] = {
        {7.5, 0, 15, 0, 160, 85},   {7.5, 0, 15, 90, 85, 160},   {0, 3, 5, 0, 250, 160},
        {0, 3, 5, 180, 70, 160},    {-2, 0, 2, 0, 160, 310},      {1, 1, 2, 45, 160, 160 - 150 * 1.41421f / 2},
    };
    for (const Row& r : rows) {
        Target t;
        t.north_nm = r.north;
        t.east_nm = r.east;
        const TrafficRecord* rec = scene::target(t);
        ASSERT_NE(rec, nullptr);
        float x = 0, y = 0;
        ASSERT_TRUE(traffic_screen_position(ownship(), *rec, r.range, r.up, &x, &y));
        EXPECT_NEAR(x, r.x, 0.3f) << r.north << " " << r.east << " up " << r.up;
        EXPECT_NEAR(y, r.y, 0.3f) << r.north << " " << r.east << " up " << r.up;
    }
}

// Which targets are drawn (and so can be selected): the range ring
// included, no distance, the display edge, the own address and the filter,
// which the selected target escapes but the range does not.
TEST_F(TrafficPageTest, WhichTargetsAreDrawn)
{
    // Before the ownship is known: no distance, even later.
    Target early;
    early.address = 0x100;
    early.north_nm = 1;
    scene::target(early);
    scene::ownship();
    param_set(PARAM_OWN_ADDRESS, 0x200);

    scene::target(north_by_metres(0x101, 27780));  // exactly 15 nm: on the ring
    scene::target(north_by_metres(0x102, 27800));  // just outside
    Target bottom;  // 7.6 nm behind: its symbol would cross the bottom edge
    bottom.address = 0x103;
    bottom.north_nm = -7.6;
    scene::target(bottom);
    // Behind, just above the bottom bar (the bar from row 213, the symbol
    // reaching to row 211) and reaching under it (to row 213): hidden
    // there, so not drawn and not selectable.
    Target above_bar;
    above_bar.address = 0x106;
    above_bar.north_nm = -4.3;
    scene::target(above_bar);
    Target under_bar;
    under_bar.address = 0x107;
    under_bar.north_nm = -4.5;
    scene::target(under_bar);
    Target own;  // the own transponder, seen as traffic
    own.address = 0x200;
    own.east_nm = 2;
    scene::target(own);
    Target high;  // above the NORMAL band
    high.address = 0x104;
    high.east_nm = -3;
    high.relative_alt_ft = 3000;
    scene::target(high);
    Target level;
    level.address = 0x105;
    level.north_nm = 3;
    scene::target(level);

    render();
    EXPECT_TRUE(std::isnan(traffic_find_by_address(0x100)->distance_nm));
    EXPECT_EQ(traffic_find_by_address(0x101)->distance_nm, 15.0f);
    const uint32_t expect_shown[] = {0x101, 0x105, 0x106};
    const uint32_t expect_hidden[] = {0x100, 0x102, 0x103, 0x200, 0x104, 0x107};
    for (uint32_t a : expect_shown)
        EXPECT_TRUE(shown(a)) << std::hex << a;
    for (uint32_t a : expect_hidden)
        EXPECT_FALSE(shown(a)) << std::hex << a;
    EXPECT_EQ(traffic_page_state().shown_count, 3);
    // The selection steps over the target under the bar.
    traffic_page_handle(EV_KNOB_PUSH);
    for (int i = 0; i < 5; ++i) {
        traffic_page_handle(EV_KNOB_RIGHT);
        EXPECT_NE(traffic_page_state().selected_address, 0x107u);
    }
    traffic_page_handle(EV_KNOB_PUSH);

    // NONE shows the own address and the high target.
    param_set(PARAM_TRAFFIC_FILTER, 4);
    render();
    EXPECT_TRUE(shown(0x200));
    EXPECT_TRUE(shown(0x104));
}

// The band's distance: a tenth of a mile below 10 nm, decided on the
// rounded value, so that 9.95..9.99 nm reads "10nm" and leaves the altitude
// after it its room.
TEST_F(TrafficPageTest, BandDistanceText)
{
    scene::ownship();
    struct Row {
        float nm;
        const char* text;
    };
    static const Row rows[] = {
        {0.04f, "0.0nm"}, {9.94f, "9.9nm"}, {9.95f, "10nm"}, {9.99f, "10nm"}, {10.4f, "10nm"},
        {998.6f, "999nm"}, {999.4f, "---nm"}, {NAN, "---nm"},
    };
    TrafficRecord* t = scene::target(Target{});
    ASSERT_NE(t, nullptr);
    for (const Row& r : rows) {
        t->distance_nm = r.nm;
        char text[24];
        traffic_band_distance_text(ownship(), *t, text, sizeof text);
        EXPECT_STREQ(text, r.text) << r.nm;
    }
}

// A filter stored elsewhere while the page is not shown (the command
// line's --param 10, the installer) is taken up when the page is reached by
// knob holds: closing everything on the way closes a menu that was never
// open, which must not take the stored words as seen.
TEST_F(TrafficPageTest, StoredFilterIsKeptAcrossModeSwitches)
{
    param_set(PARAM_UNIT_FUNCTION, MODE_HEADING);
    page_manager_init();
    render();
    param_set(PARAM_TRAFFIC_FILTER, 2);
    controls_set_knob_pushed(1);
    control_passes(101);
    controls_set_knob_pushed(0);
    control_passes(2);
    ASSERT_EQ(display_mode(), MODE_TRAFFIC);
    render();
    EXPECT_EQ(traffic_menu_state().filter_mode, 2);
    EXPECT_EQ(traffic_menu_state().below_limit_ft, 8700);
}

// The selected target is drawn even when the filter would hide it, never
// beyond the range.
TEST_F(TrafficPageTest, SelectedTargetKeepsToTheRange)
{
    scene::ownship();
    Target high;
    high.address = 0x104;
    high.east_nm = -3;
    high.relative_alt_ft = 5000;
    scene::target(high);
    param_set(PARAM_TRAFFIC_FILTER, 4);
    render();
    traffic_page_handle(EV_KNOB_PUSH);
    traffic_page_handle(EV_KNOB_RIGHT);
    ASSERT_EQ(traffic_page_state().selected_address, 0x104u);
    param_set(PARAM_TRAFFIC_FILTER, 0);
    render();
    EXPECT_TRUE(shown(0x104));
    // Flown out of the range while selected: not drawn.
    high.east_nm = -16;
    scene::target(high);
    render();
    EXPECT_FALSE(shown(0x104));
    EXPECT_EQ(traffic_page_state().selected_address, 0x104u);
}

// Link status 1: "NO GPS", the count of aircraft, and no target drawn.
TEST_F(TrafficPageTest, NoGpsCountsTheAircraftAndDrawsNone)
{
    scene::Own own;
    TrafficRecord r;
    traffic_clear_decoder_part(&r);
    r.valid_flags = TRF_ADDRESS;  // an ownship report without a position
    ownship_set(r);
    for (int s = 0; s < 5; ++s) {
        traffic_age_tick(13);
        ownship_status_tick(13);
    }
    ASSERT_EQ(link_status(), 1);
    for (uint32_t a = 1; a <= 3; ++a) {
        Target t;
        t.address = a;
        t.north_nm = a;
        scene::target(t);
    }
    render(3);
    EXPECT_EQ(traffic_page_state().shown_count, 0);
    // Selection needs link status 3.
    EXPECT_EQ(traffic_page_handle(EV_KNOB_PUSH), EV_NONE);
    EXPECT_FALSE(traffic_page_state().select_mode);
    expect_matches_golden("traffic_no_gps", frame.data(), SCREEN_W, SCREEN_H);
}

TEST_F(TrafficPageTest, KnobStepsTheRangeAndPushSelectsOnlyWithStatus3)
{
    // Right turns make the range smaller, left turns larger, within 0..7.
    static const int32_t right[] = {3, 2, 1, 0, 0};
    for (int32_t expect : right) {
        EXPECT_EQ(traffic_page_handle(EV_KNOB_RIGHT), EV_NONE);
        EXPECT_EQ(traffic_page_state().range_index, expect);
    }
    for (int32_t expect = 1; expect <= 7; ++expect) {
        traffic_page_handle(EV_KNOB_LEFT);
        EXPECT_EQ(traffic_page_state().range_index, expect);
    }
    traffic_page_handle(EV_KNOB_LEFT);
    EXPECT_EQ(traffic_page_state().range_index, 7);

    // Status 2 (no altitude): the push does not select.
    scene::Own own;
    own.has_altitude = false;
    scene::ownship(own);
    ASSERT_EQ(link_status(), 2);
    traffic_page_handle(EV_KNOB_PUSH);
    EXPECT_FALSE(traffic_page_state().select_mode);
    // Status 3: in and out; leaving forgets the selection.
    scene::ownship();
    ASSERT_EQ(link_status(), 3);
    scene::target(Target{});
    render();
    traffic_page_handle(EV_KNOB_PUSH);
    EXPECT_TRUE(traffic_page_state().select_mode);
    traffic_page_handle(EV_KNOB_RIGHT);
    EXPECT_EQ(traffic_page_state().selected_address, Target{}.address);
    EXPECT_EQ(traffic_page_state().range_index, 7) << "in the selection the knob selects";
    traffic_page_handle(EV_KNOB_PUSH);
    EXPECT_FALSE(traffic_page_state().select_mode);
    EXPECT_EQ(traffic_page_state().selected_address, 0u);
    // Other events are passed on.
    EXPECT_EQ(traffic_page_handle(EV_RIGHT_PUSH), EV_RIGHT_PUSH);
    EXPECT_EQ(traffic_page_handle(EV_LEFT_PUSH), EV_LEFT_PUSH);
}

// Stepping through the shown targets: a right turn goes to older records,
// a left turn to newer ones, without wrapping; a target that is not shown is
// skipped, and when the selected one is gone the next turn starts again at
// the newest end.
TEST_F(TrafficPageTest, SelectionStepsThroughTheShownTargets)
{
    scene::ownship();
    const uint32_t A = 0xA, B = 0xB, C = 0xC, FAR = 0xF;
    Target t;
    for (uint32_t a : {A, B, FAR, C}) {
        t.address = a;
        t.north_nm = a == FAR ? 30 : 1 + a - A;
        scene::target(t);
    }
    render();
    traffic_page_handle(EV_KNOB_PUSH);
    struct Step {
        int32_t event;
        uint32_t selected;
    };
    static const Step steps[] = {
        {EV_KNOB_RIGHT, C}, {EV_KNOB_RIGHT, B}, {EV_KNOB_RIGHT, A}, {EV_KNOB_RIGHT, A},  // FAR skipped, no wrap
        {EV_KNOB_LEFT, B},  {EV_KNOB_LEFT, C},  {EV_KNOB_LEFT, C},
    };
    for (const Step& s : steps) {
        traffic_page_handle(s.event);
        EXPECT_EQ(traffic_page_state().selected_address, s.selected);
    }
    traffic_page_handle(EV_KNOB_RIGHT);  // B selected
    // B stops reporting; A and C go on: B is gone after 13 seconds.
    for (int s = 0; s < 13; ++s) {
        for (uint32_t a : {A, C}) {
            t.address = a;
            t.north_nm = 1 + a - A;
            scene::target(t);
        }
        traffic_age_tick(13);
        ownship_status_tick(13);
        scene::ownship();
    }
    ASSERT_EQ(traffic_find_by_address(B), nullptr);
    render();
    traffic_page_handle(EV_KNOB_LEFT);  // from the oldest end
    EXPECT_EQ(traffic_page_state().selected_address, A);
    traffic_page_handle(EV_KNOB_LEFT);
    EXPECT_EQ(traffic_page_state().selected_address, C);
}

// FILTER through the controls: the left button opens the menu (ending a
// selection), the knob push edits, turns change the stored mode within
// 0..4, the left button closes it; the menu's turns never reach the range.
TEST_F(TrafficPageTest, MenuSetsTheStoredFilter)
{
    scene::ownship();
    scene::target(Target{});
    render();
    press(controls_set_knob_pushed);
    ASSERT_TRUE(traffic_page_state().select_mode);
    press(controls_set_left_pressed);
    ASSERT_TRUE(traffic_menu_is_open());
    EXPECT_FALSE(traffic_page_state().select_mode);
    EXPECT_EQ(traffic_menu_state().menu_item, TRAFFIC_ITEM_FILTER);

    press(controls_set_knob_pushed);
    ASSERT_TRUE(traffic_menu_state().item_editing);
    static const int32_t rights[] = {1, 2, 3, 4, 4};
    for (int32_t mode : rights) {
        turn(1);
        EXPECT_EQ(param_get(PARAM_TRAFFIC_FILTER), mode);
    }
    EXPECT_FALSE(traffic_hides_own()) << "NONE applied at once";
    for (int i = 0; i < 5; ++i)
        turn(-1);
    EXPECT_EQ(param_get(PARAM_TRAFFIC_FILTER), 0);
    turn(1);
    press(controls_set_knob_pushed);
    EXPECT_FALSE(traffic_menu_state().item_editing);
    EXPECT_EQ(traffic_page_state().range_index, TRAFFIC_RANGE_START);

    // Not editing, turns walk the items 0 and 2.
    turn(1);
    EXPECT_EQ(traffic_menu_state().menu_item, TRAFFIC_ITEM_OWN_ADDRESS);
    turn(1);
    EXPECT_EQ(traffic_menu_state().menu_item, TRAFFIC_ITEM_OWN_ADDRESS);
    turn(-1);
    EXPECT_EQ(traffic_menu_state().menu_item, TRAFFIC_ITEM_FILTER);

    press(controls_set_left_pressed);
    EXPECT_FALSE(traffic_menu_is_open());
    EXPECT_EQ(param_get(PARAM_TRAFFIC_FILTER), 1);
    EXPECT_EQ(traffic_menu_state().filter_mode, 1);
}

// OWNSHIP ICAO: six hexadecimal digits edited one at a time. The address
// here fills all six places, so the text is read to its end: it must stay
// terminated to be parsed and shown.
TEST_F(TrafficPageTest, OwnAddressEditedDigitByDigit)
{
    param_set(PARAM_OWN_ADDRESS, 0xABCDEF);
    traffic_page_init();
    EXPECT_STREQ(traffic_menu_state().own_address_text, "ABCDEF");
    EXPECT_EQ(traffic_own_address(), 0xABCDEFu);

    traffic_menu_open();
    traffic_page_handle(EV_KNOB_RIGHT);  // to OWNSHIP ICAO
    render();
    EXPECT_STREQ(value_box_get().title, "OWNSHIP ICAO");
    EXPECT_STREQ(value_box_get().value, "ABCDEF");
    EXPECT_TRUE(value_box_get().show_decrease);
    EXPECT_FALSE(value_box_get().show_increase);

    traffic_page_handle(EV_KNOB_PUSH);  // edit: the knob moves the cursor
    for (int i = 0; i < 7; ++i)
        traffic_page_handle(EV_KNOB_RIGHT);
    EXPECT_EQ(traffic_menu_state().edit_digit, 5);
    render();
    EXPECT_STREQ(value_box_get().value, "ABCDEF");
    EXPECT_EQ(value_box_get().value_style, VALUE_STYLE_EDIT);
    EXPECT_EQ(value_box_get().cursor_index, 5);
    EXPECT_EQ(value_box_get().cursor_style, CURSOR_OUTLINE);

    // The digit counts 0-9, A-F and round; each row: digit, turn, result.
    traffic_page_handle(EV_KNOB_PUSH);  // now the knob changes the digit
    render();
    EXPECT_EQ(value_box_get().cursor_style, CURSOR_FILLED);
    struct Row {
        int32_t event;
        const char* text;
    };
    static const Row rows[] = {
        {EV_KNOB_RIGHT, "ABCDE0"},  // F up to 0
        {EV_KNOB_LEFT, "ABCDEF"},   // 0 down to F
        {EV_KNOB_LEFT, "ABCDEE"},
    };
    for (const Row& r : rows) {
        traffic_page_handle(r.event);
        EXPECT_STREQ(traffic_menu_state().own_address_text, r.text);
    }
    traffic_page_handle(EV_KNOB_PUSH);  // back to moving
    for (int i = 0; i < 4; ++i)
        traffic_page_handle(EV_KNOB_LEFT);
    traffic_page_handle(EV_KNOB_PUSH);
    EXPECT_EQ(traffic_menu_state().edit_digit, 1);
    traffic_page_handle(EV_KNOB_LEFT);  // B down to A
    traffic_page_handle(EV_KNOB_LEFT);  // A down to 9
    EXPECT_STREQ(traffic_menu_state().own_address_text, "A9CDEE");
    traffic_page_handle(EV_KNOB_RIGHT);  // 9 up to A
    EXPECT_STREQ(traffic_menu_state().own_address_text, "AACDEE");
    EXPECT_EQ(param_get(PARAM_OWN_ADDRESS), 0xABCDEF) << "stored only when the editing ends";

    // The right button ends the editing and stores the address.
    EXPECT_EQ(traffic_page_handle(EV_RIGHT_PUSH), EV_NONE);
    EXPECT_FALSE(traffic_menu_state().item_editing);
    EXPECT_EQ(traffic_menu_state().edit_digit, 0);
    EXPECT_EQ(param_get(PARAM_OWN_ADDRESS), 0xAACDEE);
    EXPECT_EQ(traffic_own_address(), 0xAACDEEu);
    EXPECT_EQ(traffic_page_handle(EV_RIGHT_PUSH), EV_RIGHT_PUSH) << "not editing: passed on";

    // A change closed by the time-out (traffic_menu_close) is stored too.
    traffic_page_handle(EV_KNOB_PUSH);
    traffic_page_handle(EV_KNOB_PUSH);
    traffic_page_handle(EV_KNOB_RIGHT);  // A up to B
    traffic_menu_close();
    EXPECT_EQ(param_get(PARAM_OWN_ADDRESS), 0xBACDEE);
}

// Start-up puts right what the menu cannot show; a change of the stored
// words made elsewhere is followed while the menu is closed.
TEST_F(TrafficPageTest, StartUpAndStoredValues)
{
    param_set(PARAM_TRAFFIC_FILTER, 9);
    param_set(PARAM_TRAFFIC_SOURCE, 1);
    param_set(PARAM_OWN_ADDRESS, 0x7ABCDEF);  // more than 24 bits
    traffic_page_init();
    EXPECT_EQ(param_get(PARAM_TRAFFIC_FILTER), 0);
    EXPECT_EQ(param_get(PARAM_TRAFFIC_SOURCE), 0);
    EXPECT_EQ(traffic_own_address(), 0xABCDEFu);
    EXPECT_STREQ(traffic_menu_state().own_address_text, "ABCDEF");
    EXPECT_EQ(traffic_page_state().range_index, TRAFFIC_RANGE_START);
    EXPECT_FALSE(traffic_menu_is_open());

    param_set(PARAM_TRAFFIC_FILTER, 2);
    param_set(PARAM_OWN_ADDRESS, 0x123);
    render();
    EXPECT_EQ(traffic_menu_state().filter_mode, 2);
    EXPECT_EQ(traffic_menu_state().below_limit_ft, 8700);
    EXPECT_STREQ(traffic_menu_state().own_address_text, "000123");
    param_set(PARAM_TRAFFIC_FILTER, -1);
    render();
    EXPECT_EQ(traffic_menu_state().filter_mode, 0);
    EXPECT_EQ(param_get(PARAM_TRAFFIC_FILTER), 0);
}

// The direction at the top: the link's true track for the targets (the arc
// prefers the magnetic one); with TRAK STAB the gyro's turn since the last
// ownship report is added; without a track it is 0 and the next frame says
// so.
TEST_F(TrafficPageTest, DirectionFollowsTheOwnshipTrack)
{
    scene::Own own;
    own.track_deg = 30;
    scene::ownship(own);
    render(60);
    EXPECT_FLOAT_EQ(traffic_page_state().track_up_deg, 30.0f);
    EXPECT_NEAR(traffic_page_state().arc_direction_deg, 30.0f, 0.01f);
    EXPECT_TRUE(traffic_page_state().heading_ok);

    // Magnetic track for the arc only.
    TrafficRecord m;
    traffic_clear_decoder_part(&m);
    m.valid_flags = TRF_MAG_TRACK | TRF_TRACK | TRF_POSITION | TRF_PRESSURE_ALT;
    m.track_deg = 30;
    m.mag_track_deg = 350;
    m.latitude = ownship().latitude;
    m.longitude = ownship().longitude;
    m.pressure_altitude_ft = scene::kOwnAlt;
    ownship_merge(m);
    render(60);
    EXPECT_FLOAT_EQ(traffic_page_state().track_up_deg, 30.0f);
    EXPECT_NEAR(traffic_page_state().arc_direction_deg, 350.0f, 0.01f) << "the short way round";

    // TRAK STAB: a 12 degree gyro turn carries the picture on.
    param_set(PARAM_TRAK_STAB, 1);
    render();
    dev_heading_adjust(12);
    render();
    EXPECT_NEAR(traffic_page_state().track_up_deg, 42.0f, 0.01f);
    traffic_turn_since_fix_clear();  // the next ownship report
    render();
    EXPECT_NEAR(traffic_page_state().track_up_deg, 30.0f, 0.01f);

    // No track: up is 0, and status 3 reports it.
    own.has_track = false;
    scene::ownship(own);
    render();
    EXPECT_EQ(traffic_page_state().track_up_deg, 0.0f);
    EXPECT_FALSE(traffic_page_state().heading_ok);
}

// With DEMO MODE on, as the factory settings have it, the link's ownship
// track still turns the page: a target dead ahead of an ownship flying 090
// is drawn straight above the own aircraft, not off to one side. Only
// without the link's track does the demonstration's track stand in.
TEST_F(TrafficPageTest, LinkTrackBeatsTheDemonstration)
{
    param_set(PARAM_DEMO_MODE, 1);
    param_set(PARAM_TRAK_STAB, 1);
    scene::Own own;
    own.track_deg = 90;
    scene::ownship(own);
    Target ahead;
    ahead.east_nm = 5;
    scene::target(ahead);
    render(2);
    EXPECT_FLOAT_EQ(traffic_page_state().track_up_deg, 90.0f);
    float x = 0, y = 0;
    ASSERT_TRUE(traffic_screen_position(ownship(), *traffic_find_by_address(ahead.address),
                                        float(traffic_range_nm(traffic_page_state().range_index)),
                                        traffic_page_state().track_up_deg, &x, &y));
    EXPECT_NEAR(x, TRAFFIC_CENTRE_X, 0.5f);
    EXPECT_LT(y, TRAFFIC_CENTRE_Y - 40.0f);
    // TRAK STAB carries the link's track on, as without the demonstration.
    dev_heading_adjust(12);
    render();
    EXPECT_NEAR(traffic_page_state().track_up_deg, 102.0f, 0.01f);

    own.has_track = false;
    scene::ownship(own);
    render();
    ASSERT_GT(std::fabs(demo_track_get() - 90.0f), 1.0f) << "the test needs a demonstration track of its own";
    EXPECT_NEAR(traffic_page_state().track_up_deg, demo_track_get(), 0.01f);
    EXPECT_TRUE(traffic_page_state().heading_ok);
}

// A DG ADJ while another page is shown is not a turn since the last
// ownship report: back on the traffic page the targets are up the track.
TEST_F(TrafficPageTest, TurnMadeOnAnotherPageIsNotCarriedBack)
{
    scene::Own own;
    own.track_deg = 30;
    scene::ownship(own);
    param_set(PARAM_TRAK_STAB, 1);
    render(5);
    param_set(PARAM_UNIT_FUNCTION, MODE_ATTITUDE);
    render(5);
    dev_heading_adjust(90);
    render(5);
    param_set(PARAM_UNIT_FUNCTION, MODE_TRAFFIC);
    render();
    EXPECT_NEAR(traffic_page_state().track_up_deg, 30.0f, 0.01f);
    dev_heading_adjust(10);
    render();
    EXPECT_NEAR(traffic_page_state().track_up_deg, 40.0f, 0.01f) << "a turn on the page still counts";
}

// ---------------------------------------------------------------------------
// Reference frames

// Targets all round: above, below, level, climbing, descending, on the
// ground, alerting, with an emergency, without a track or an altitude,
// near the range ring and across the display edge.
void reference_scene()
{
    scene::Own own;
    own.track_deg = 20;
    scene::ownship(own);
    struct Place {
        uint32_t address;
        double bearing_deg;  // from the own track
        double fraction;     // of the range
        int32_t relative_ft;
        int16_t vs_fpm;
        int16_t track_rel;
        int32_t speed;
        bool airborne, has_track, has_altitude;
        uint8_t alert, emergency;
    };
    static const Place places[] = {
        {0x101, 0, 0.55, 1200, 0, 180, 140, true, true, true, 0, 0},       // ahead, above, head on
        {0x102, 40, 0.9, -800, -900, 250, 200, true, true, true, 0, 0},    // descending
        {0x103, 300, 0.4, 0, 1200, 90, 110, true, true, true, 0, 0},       // level, climbing
        {0x104, 80, 0.7, 2500, 0, 0, 0, true, true, true, 0, 0},           // no speed: no vector
        {0x105, 330, 0.96, -2600, 0, 45, 90, true, true, true, 1, 0},      // alert, near the ring
        {0x106, 120, 0.3, -300, 0, 300, 15, false, true, true, 0, 0},      // on the ground
        {0x107, 250, 0.25, 400, 700, 0, 160, true, false, true, 0, 0},     // no track: diamond
        {0x108, 60, 0.35, 0, 0, 10, 120, true, true, false, 0, 0},         // no altitude: no tag
        {0x109, 200, 0.3, 1500, 0, 90, 100, true, true, true, 0, 3},       // emergency: EMRG
        {0x10A, 90, 0.995, 200, 0, 180, 100, true, true, true, 0, 0},        // on the ring, right
        {0x10B, 178, 0.6, 100, 0, 0, 100, true, true, true, 0, 0},         // behind, across the edge
    };
    for (const Place& p : places) {
        const double range = traffic_range_nm(traffic_page_state().range_index);
        const double b = (p.bearing_deg + own.track_deg) * 3.14159265358979 / 180.0;
        Target t;
        t.address = p.address;
        t.north_nm = range * p.fraction * std::cos(b);
        t.east_nm = range * p.fraction * std::sin(b);
        t.relative_alt_ft = p.relative_ft;
        t.has_altitude = p.has_altitude;
        t.vs_fpm = p.vs_fpm;
        t.track_deg = static_cast<int16_t>((own.track_deg + p.track_rel) % 360);
        t.has_track = p.has_track;
        t.speed_kt = p.speed;
        t.airborne = p.airborne;
        t.alert = p.alert;
        t.emergency = p.emergency;
        t.callsign = "ZR0001";
        scene::target(t);
    }
}

// The page keeps its still background and each target's turned symbols
// from frame to frame. After every kind of change, the frame drawn with what
// was kept equals the frame drawn afresh: a target moved east only, north
// only, turned, starting and stopping a climb, gone and its slot taken by a
// target without a track at the same place and turn; the range, the font,
// the own aircraft's place and track, and the link status with its own
// symbol.
TEST_F(TrafficPageTest, KeptPicturesGiveWhatDrawingAfreshGives)
{
    param_set(PARAM_TRAFFIC_FILTER, 4);
    reference_scene();
    // North up, so that an east move moves a symbol across only and a north
    // move up only.
    scene::Own own;
    scene::ownship(own);
    render(200);  // the arc has settled: frames repeat
    auto expect_kept_equals_fresh = [this](const char* what) {
        render(3);  // the third frame copies in the targets kept by the second
        const std::vector<Pixel> kept = frame;
        traffic_cache_init();
        render();
        EXPECT_EQ(kept, frame) << what;
    };
    expect_kept_equals_fresh("nothing changed");

    auto place = [](uint32_t address, double north, double east, int16_t track, bool has_track, int16_t vs) {
        Target t;
        t.address = address;
        t.north_nm = north;
        t.east_nm = east;
        t.track_deg = track;
        t.has_track = has_track;
        t.vs_fpm = vs;
        return scene::target(t);
    };
    place(0x103, 3.0, -4.0, 90, true, 1200);
    expect_kept_equals_fresh("a target placed anew");
    place(0x103, 3.0, -4.5, 90, true, 1200);
    expect_kept_equals_fresh("a target moved east");
    place(0x103, 3.4, -4.5, 90, true, 1200);
    expect_kept_equals_fresh("a target moved north");
    place(0x103, 3.4, -4.5, 0, true, 1200);
    expect_kept_equals_fresh("a target turned");
    place(0x103, 3.4, -4.5, 0, true, 0);
    expect_kept_equals_fresh("a climb ended");
    place(0x103, 3.4, -4.5, 0, true, -800);
    expect_kept_equals_fresh("a descent began");

    // The diamond of a target without a track stands upright with north up,
    // like the arrow of a target flying north.
    TrafficRecord* gone = traffic_find_by_address(0x103);
    ASSERT_NE(gone, nullptr);
    const uint8_t slot = gone->index;
    traffic_remove(gone);
    const TrafficRecord* taken = place(0x1FF, 3.4, -4.5, 0, false, -800);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->index, slot);
    expect_kept_equals_fresh("another kind of target in the slot");

    traffic_page_handle(EV_KNOB_LEFT);
    expect_kept_equals_fresh("a longer range");
    param_set(PARAM_UI_FONT, 1);
    expect_kept_equals_fresh("the LCD font");
    own.lat += 0.02;
    scene::ownship(own);
    expect_kept_equals_fresh("the own aircraft moved north");
    own.lon += 0.02;
    scene::ownship(own);
    expect_kept_equals_fresh("the own aircraft moved east");
    own.track_deg = 40;
    scene::ownship(own);
    render(200);  // the arc turns there
    expect_kept_equals_fresh("the own aircraft turned");
    link_silence_tick(1);
    ASSERT_EQ(link_status(), 0);
    expect_kept_equals_fresh("no data: the own marker");
}

// The same run twice, each change followed by a few frames: once as the
// page runs, keeping what stands still (the background, places, and the
// status line, highlight and targets of a frame like the one before), and
// once with nothing kept before any frame. Every frame of the two runs is
// the same: a picture kept is only used while nothing it shows changed,
// through target moves, the selection and its pulsing highlight, the
// altitude filter, the own address, the range, the font, the own aircraft
// moving and turning, and the link status.
TEST_F(TrafficPageTest, ARunWithWhatWasKeptEqualsTheRunDrawnAfresh)
{
    auto run = [this](bool afresh) {
        SetUp();
        param_set(PARAM_TRAFFIC_FILTER, 4);
        reference_scene();
        scene::Own own;
        own.track_deg = 20;
        std::vector<std::vector<Pixel>> frames;
        auto frames_after = [&](int n) {
            for (int i = 0; i < n; ++i) {
                if (afresh)
                    traffic_cache_init();
                render();
                frames.push_back(frame);
            }
        };
        auto move = [](uint32_t address, double north, double east) {
            Target t;
            t.address = address;
            t.north_nm = north;
            t.east_nm = east;
            t.callsign = "ZR0001";
            scene::target(t);
        };
        Target high;  // hidden by the NORMAL filter
        high.address = 0x1A0;
        high.north_nm = 2.0;
        high.relative_alt_ft = 5000;
        scene::target(high);
        frames_after(4);
        move(0x103, 3.0, -4.0);
        frames_after(3);
        traffic_page_handle(EV_KNOB_PUSH);  // selection: the highlight pulses
        frames_after(3);
        traffic_page_handle(EV_KNOB_RIGHT);
        frames_after(4);
        traffic_page_handle(EV_KNOB_PUSH);
        frames_after(3);
        param_set(PARAM_TRAFFIC_FILTER, 0);
        frames_after(3);
        param_set(PARAM_TRAFFIC_FILTER, 1);  // only the limits change
        frames_after(3);
        param_set(PARAM_OWN_ADDRESS, 0x103);
        frames_after(3);
        traffic_page_handle(EV_KNOB_LEFT);
        frames_after(3);
        param_set(PARAM_UI_FONT, 1);
        frames_after(3);
        own.lat += 0.02;
        scene::ownship(own);
        frames_after(3);
        own.track_deg = 60;
        scene::ownship(own);
        frames_after(6);
        link_silence_tick(1);
        frames_after(3);
        return frames;
    };
    const std::vector<std::vector<Pixel>> kept = run(false);
    const std::vector<std::vector<Pixel>> fresh = run(true);
    ASSERT_EQ(kept.size(), fresh.size());
    for (size_t i = 0; i < kept.size(); ++i)
        ASSERT_EQ(kept[i], fresh[i]) << "frame " << i;
}

TEST_F(TrafficPageTest, ReferenceFramesForEveryRange)
{
    param_set(PARAM_TRAFFIC_FILTER, 4);
    for (int32_t index = 0; index < TRAFFIC_RANGE_COUNT; ++index) {
        SetUp();
        param_set(PARAM_TRAFFIC_FILTER, 4);
        while (traffic_page_state().range_index < index)
            traffic_page_handle(EV_KNOB_LEFT);
        while (traffic_page_state().range_index > index)
            traffic_page_handle(EV_KNOB_RIGHT);
        reference_scene();
        render(40);
        EXPECT_FALSE(shown(0x10B)) << "across the bottom edge";
        EXPECT_TRUE(shown(0x10A)) << "on the ring";
        const std::string name = "traffic_range_" + std::to_string(traffic_range_nm(index));
        expect_matches_golden(name.c_str(), frame.data(), SCREEN_W, SCREEN_H);
    }
}

// The vintage style's arc colour, and the yellow arc without a track.
// Five seconds recorded from a Stratux on the ground (tests/data/gdl90)
// through the link's dispatcher: at 40 nm every aircraft within the range
// is drawn, the one whose reports give no valid track as the diamond, and
// the frames at 40 and 10 nm match their references.
TEST_F(TrafficPageTest, RecordedThirdPartyTraffic)
{
    for (const gdl90_capture::Bytes& f : gdl90_capture::wire_frames("stratux_ground_5s.hex")) {
        const gdl90_capture::Bytes m = gdl90_capture::message_of(f);
        ASSERT_FALSE(m.empty());
        link_message_dispatch(m.data(), m.size());
    }
    ownship_status_tick(13);
    ASSERT_EQ(link_status(), 3);
    param_set(PARAM_TRAFFIC_FILTER, 4);
    while (traffic_page_state().range_index < 7)
        traffic_page_handle(EV_KNOB_LEFT);
    render(60);
    int within = 0;
    for (const TrafficRecord* t = traffic_first(); t != nullptr; t = traffic_next(t))
        within += t->distance_nm <= 40.0f ? 1 : 0;
    EXPECT_GE(within, 10);
    EXPECT_LE(traffic_page_state().shown_count, within);
    EXPECT_GE(traffic_page_state().shown_count, within - 2) << "only symbols over the edge or the bar are left out";
    const TrafficRecord* no_track = traffic_find_by_address(0xAE1EC2);
    ASSERT_NE(no_track, nullptr);
    EXPECT_FALSE(no_track->valid_flags & TRF_TRACK);
    EXPECT_TRUE(no_track->shown);
    expect_matches_golden("traffic_recorded_40", frame.data(), SCREEN_W, SCREEN_H);
    for (int i = 0; i < 4; ++i)
        traffic_page_handle(EV_KNOB_RIGHT);
    ASSERT_EQ(traffic_range_nm(traffic_page_state().range_index), 10);
    render(60);
    expect_matches_golden("traffic_recorded_10", frame.data(), SCREEN_W, SCREEN_H);
}

TEST_F(TrafficPageTest, ReferenceFramesOfTheArc)
{
    param_set(PARAM_UI_STYLE, 2);
    reference_scene();
    render(40);
    expect_matches_golden("traffic_vintage", frame.data(), SCREEN_W, SCREEN_H);
    param_set(PARAM_UI_STYLE, 0);
    scene::Own own;
    own.has_track = false;
    scene::ownship(own);
    render(3);
    expect_matches_golden("traffic_no_track", frame.data(), SCREEN_W, SCREEN_H);
}

// One target with every detail the band shows: an eight-letter call sign
// (no terminator in the record), distance, altitude, speed, the climb
// arrow, emergency, emitter and TIS-B.
void band_scene()
{
    scene::ownship();
    Target t;
    t.address = 0xABC123;
    t.north_nm = 4.26;
    t.east_nm = 2.0;
    t.relative_alt_ft = -700;
    t.vs_fpm = 1500;
    t.track_deg = 200;
    t.speed_kt = 245;
    t.emergency = 2;
    t.emitter = 7;
    t.address_type = 2;
    t.callsign = "ABCDEFGH";
    scene::target(t);
}

// The band before anything is selected (<prefix>_band_empty), then with the
// band scene's target selected (<prefix>_band).
void expect_band_frames(std::vector<Pixel>& frame, const std::string& prefix)
{
    band_scene();
    render_frame(frame.data());
    traffic_page_handle(EV_KNOB_PUSH);
    render_frame(frame.data());
    render_frame(frame.data());
    expect_matches_golden((prefix + "_band_empty").c_str(), frame.data(), SCREEN_W, SCREEN_H);
    traffic_page_handle(EV_KNOB_RIGHT);
    render_frame(frame.data());
    render_frame(frame.data());
    expect_matches_golden((prefix + "_band").c_str(), frame.data(), SCREEN_W, SCREEN_H);
}

// The selection band with every detail, and the band before anything is
// selected.
TEST_F(TrafficPageTest, ReferenceFramesOfTheSelectionBand) { expect_band_frames(frame, "traffic"); }

// UI FONT 1: the LCD fonts carry digits and capitals only, so the arrows of
// "< SCALE >" and "< SELECT >", "Select Aircraft", the emitter's name and
// the units come from the proportional font of the same size.
TEST_F(TrafficPageTest, ReferenceFramesInTheLcdFont)
{
    param_set(PARAM_UI_FONT, 1);
    param_set(PARAM_TRAFFIC_FILTER, 4);
    reference_scene();
    render(40);
    expect_matches_golden("traffic_lcd", frame.data(), SCREEN_W, SCREEN_H);

    SetUp();
    param_set(PARAM_UI_FONT, 1);
    expect_band_frames(frame, "traffic_lcd");
}

// The menu on both items, each while being edited.
TEST_F(TrafficPageTest, ReferenceFramesOfTheMenu)
{
    reference_scene();
    param_set(PARAM_OWN_ADDRESS, 0xA0F3C2);
    render();
    traffic_menu_open();
    traffic_page_handle(EV_KNOB_PUSH);
    traffic_page_handle(EV_KNOB_RIGHT);
    render(2);
    expect_matches_golden("traffic_menu_filter", frame.data(), SCREEN_W, SCREEN_H);
    traffic_page_handle(EV_KNOB_PUSH);
    traffic_page_handle(EV_KNOB_RIGHT);
    traffic_page_handle(EV_KNOB_PUSH);
    traffic_page_handle(EV_KNOB_RIGHT);
    traffic_page_handle(EV_KNOB_RIGHT);
    traffic_page_handle(EV_KNOB_PUSH);
    render(2);
    expect_matches_golden("traffic_menu_own_address", frame.data(), SCREEN_W, SCREEN_H);
}

} // namespace
