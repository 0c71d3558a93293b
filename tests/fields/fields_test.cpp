#include "fields/fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "device/field_layouts.h"
#include "device/param_store.h"
#include "device/sim_devices.h"
#include "fields/field_table.h"
#include "fields/tapes_gauges.h"
#include "flightdata/autopilot.h"
#include "flightdata/demo_data.h"
#include "frame/display_filter.h"
#include "gfx/blend.h"
#include "gfx/font.h"
#include "host/app_init.h"
#include "nav/set_value_overlays.h"
#include "pages/page_manager.h"
#include "setup/startup_screen.h"
#include "tests/support/control_passes.h"
#include "tests/support/frame_tick.h"
#include "tests/support/golden.h"

namespace {

using Surface = std::vector<Pixel>;
Surface blank() { return Surface(SCREEN_PIXELS, 0); }
Pixel at(const Surface& s, int x, int y) { return s[static_cast<size_t>(x + SCREEN_W * y)]; }
bool empty(const Surface& s) { return std::all_of(s.begin(), s.end(), [](Pixel p) { return p == 0; }); }

class FieldsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app_init_all());
        startup_screen_skip();
    }

    // The current layout of the mode with only the given slots filled.
    static void layout_only(int32_t mode, std::initializer_list<std::pair<int, uint16_t>> slots)
    {
        for (int s = 0; s < field_slot_count(mode); ++s)
            field_current_set_slot(mode, s, mode == MODE_HEADING && s == HEADING_MAIN_SLOT ? FIELD_HDG_ROSE : 0);
        for (const auto& [slot, id] : slots)
            field_current_set_slot(mode, slot, id);
    }

    // The fields alone, on clear layers.
    void draw_fields()
    {
        std::fill(ov.begin(), ov.end(), 0u);
        std::fill(bg.begin(), bg.end(), 0u);
        fields_draw(ov.data(), bg.data());
    }

    void frame_tick() { frame_tick_into(frame.data()); }

    Surface ov = blank(), bg = blank(), frame = blank();
};

// Every id draws in every slot that may hold it, on both pages, in both font
// families and all three styles, from the demonstration and from the
// devices; the empty id draws nothing, and the AOA gauge nothing while the
// installer's AOA FUNC is DISABLED (the factory setting, whose layouts 2 and
// 3 still hold the gauge).
TEST_F(FieldsTest, EveryIdDrawsInEverySlotThatTakesIt)
{
    int drawn = 0;
    param_set(PARAM_AOA_FUNC, 1);
    for (int32_t mode : {MODE_ATTITUDE, MODE_HEADING}) {
        display_mode_set(static_cast<DisplayMode>(mode));
        for (int slot = 0; slot < field_slot_count(mode); ++slot) {
            for (uint16_t id = 0; id < FIELD_ID_COUNT; ++id) {
                if (!field_id_allowed(mode, slot, id))
                    continue;
                for (int32_t font : {0, 1})
                    for (int32_t style : {0, 1, 2})
                        for (int32_t demo : {0, 1}) {
                            param_set(PARAM_UI_FONT, font);
                            param_set(PARAM_UI_STYLE, style);
                            param_set(PARAM_DEMO_MODE, demo);
                            // Slot 3 of the heading page always holds a
                            // presentation; another slot is then the one drawn.
                            layout_only(mode, {{slot, id}});
                            draw_fields();
                            const bool nothing = empty(ov) && empty(bg);
                            // The presentations of the heading page are drawn by
                            // the page itself; the field only sets its flags.
                            const bool draws = id != FIELD_NONE && field_id_info(id).kind != FieldKind::MAIN_HEADING;
                            EXPECT_EQ(nothing, !draws) << "mode " << mode << " slot " << slot << " id " << id
                                                       << " font " << font << " style " << style << " demo " << demo;
                            ++drawn;
                        }
            }
        }
    }
    EXPECT_GT(drawn, 2000);

    param_set(PARAM_AOA_FUNC, 0);
    display_mode_set(MODE_ATTITUDE);
    for (int32_t demo : {0, 1}) {
        param_set(PARAM_DEMO_MODE, demo);
        layout_only(MODE_ATTITUDE, {{0, FIELD_AOA}});
        draw_fields();
        EXPECT_TRUE(empty(ov) && empty(bg)) << "demo " << demo;
    }
}

// "BARO ALT" in attitude slot 6 puts "BARO" under it, whatever slot 7 holds.
TEST_F(FieldsTest, BaroStandsUnderTheAltitudeBox)
{
    layout_only(MODE_ATTITUDE, {{6, FIELD_BARO_ALT}, {7, FIELD_BARO}});
    draw_fields();
    const Surface with_baro = ov;
    layout_only(MODE_ATTITUDE, {{6, FIELD_BARO_ALT}, {7, FIELD_HDG}});
    draw_fields();
    EXPECT_EQ(ov, with_baro);
    layout_only(MODE_ATTITUDE, {{6, FIELD_NONE}, {7, FIELD_HDG}});
    draw_fields();
    EXPECT_NE(ov, with_baro);
}

// The flags the fields leave for the sequences and the heading displays.
TEST_F(FieldsTest, FlagsOfTheFrame)
{
    layout_only(MODE_ATTITUDE, {{4, FIELD_DG_HDG_TAPE}, {5, FIELD_SET_ALT}, {6, FIELD_BARO_ALT}, {2, FIELD_IAS}});
    draw_fields();
    EXPECT_TRUE(dg_display_shown());
    EXPECT_TRUE(bug_visible());
    EXPECT_TRUE(set_alt_shown());
    EXPECT_FALSE(set_alt_coupled()); // no autopilot
    EXPECT_TRUE(alt_tape_shown());
    EXPECT_TRUE(ias_tape_shown());

    // With a coupled autopilot steering to the track the DG tape hides the bug.
    param_set(PARAM_SERIAL_2, 3);
    ap_pending_inc();
    ap_pending_inc(); // TRK BUG
    ap_mode_commit();
    ap_set_coupled(true);
    draw_fields();
    EXPECT_TRUE(set_alt_coupled());
    EXPECT_FALSE(bug_visible());
    layout_only(MODE_ATTITUDE, {{4, FIELD_GPS_TRK_TAPE}});
    draw_fields();
    EXPECT_TRUE(bug_visible());
    EXPECT_FALSE(dg_display_shown());
    EXPECT_FALSE(set_alt_shown());
    EXPECT_FALSE(alt_tape_shown());

    // An empty tape slot hides the bug; a heading page without a heading
    // field leaves it as it was.
    layout_only(MODE_ATTITUDE, {});
    draw_fields();
    EXPECT_FALSE(bug_visible());
    display_mode_set(MODE_HEADING);
    layout_only(MODE_HEADING, {{HEADING_MAIN_SLOT, FIELD_GPS_HSI}});
    draw_fields();
    EXPECT_TRUE(bug_visible());
    EXPECT_FALSE(dg_display_shown());
    layout_only(MODE_HEADING, {{HEADING_MAIN_SLOT, FIELD_HDG_ROSE}});
    draw_fields();
    EXPECT_TRUE(dg_display_shown());
    EXPECT_FALSE(bug_visible()); // the autopilot steers to the track
}

// The value font of the waypoint: size 10 in the LCD family even on the
// attitude page, size 14 otherwise.
TEST_F(FieldsTest, WaypointFont)
{
    auto waypoint_alone = [&](int32_t ui_font) {
        param_set(PARAM_UI_FONT, ui_font);
        layout_only(MODE_ATTITUDE, {{3, FIELD_GPS_WPT}});
        draw_fields();
        Surface s = ov;
        // Without the label (font 5 or 0 in both cases), only the value.
        for (int y = 0; y < 78; ++y)
            std::fill_n(s.begin() + SCREEN_W * y, SCREEN_W, 0u);
        return s;
    };
    auto text_alone = [&](FontId f) {
        Surface s = blank();
        draw_text_centred(s.data(), SCREEN_W, SCREEN_H, f, 41, 89, COLOUR_GREY_30, " KABQ");
        draw_text_centred(s.data(), SCREEN_W, SCREEN_H, f, 40, 88, 0xFF00FF00, " KABQ");
        for (int y = 0; y < 78; ++y)
            std::fill_n(s.begin() + SCREEN_W * y, SCREEN_W, 0u);
        return s;
    };
    EXPECT_EQ(waypoint_alone(1), text_alone(0));
    EXPECT_EQ(waypoint_alone(0), text_alone(6));
}

// The airspeed bands for a few speeds with the default limits (VSO 50, VS1
// 60, VFE 100, VNO 150, VNE 175), and the limits made monotonic from the top.
TEST_F(FieldsTest, AirspeedBands)
{
    const AirspeedLimits lim = airspeed_limits_read();
    using B = AirspeedBand;
    struct Row {
        int32_t v;
        bool flying;
        int32_t airspeed;
        B band;
        bool flap;
    };
    static const Row rows[] = {
        {40, false, 0, B::STALL_GREY, false}, // not flying: grey below VS1 + 2
        {61, true, 90, B::STALL_RED, true},
        {61, true, 0, B::STALL_GREY, true},   // no airspeed shown: grey
        {62, true, 90, B::GREEN, true},
        {51, true, 90, B::STALL_RED, false},  // the flap mark starts at VSO + 2
        {52, true, 90, B::STALL_RED, true},
        {100, true, 90, B::GREEN, true},      // and ends at VFE
        {101, true, 90, B::GREEN, false},
        {151, true, 90, B::GREEN, false},
        {152, true, 90, B::YELLOW, false},
        {176, true, 90, B::YELLOW, false},
        {177, true, 90, B::RED, false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(airspeed_band(r.v, lim, r.flying, r.airspeed), r.band) << r.v;
        EXPECT_EQ(airspeed_flap_row(r.v, lim), r.flap) << r.v;
    }
    // VFE above VNO counts as VNO: the flap band ends there; all limits
    // follow a lower VNE.
    param_set(PARAM_IAS_VFE, 160);
    EXPECT_EQ(airspeed_limits_read().vfe, 150);
    EXPECT_TRUE(airspeed_flap_row(150, airspeed_limits_read()));
    EXPECT_FALSE(airspeed_flap_row(151, airspeed_limits_read()));
    param_set(PARAM_IAS_VNE, 40);
    const AirspeedLimits low = airspeed_limits_read();
    EXPECT_EQ(low.vno, 40);
    EXPECT_EQ(low.vfe, 40);
    EXPECT_EQ(low.vs1, 40);
    EXPECT_EQ(low.vso, 40);
}

// The arc tables hold an entry for every one of the 150 rows: row k is the
// point k - 75 rows from the arc's centre row, inside both radii.
TEST_F(FieldsTest, AirspeedArcCoversEveryRow)
{
    const TapesGauges& t = tapes_gauges_state();
    for (int k = 0; k < AIRSPEED_ROWS; ++k) {
        const float d = static_cast<float>(k - 75);
        EXPECT_FLOAT_EQ(t.arc107[k], 160.0f - std::sqrt(107.0f * 107.0f - d * d)) << k;
        EXPECT_FLOAT_EQ(t.arc104[k], 160.0f - std::sqrt(104.0f * 104.0f - d * d)) << k;
        EXPECT_TRUE(std::isfinite(t.arc104[k])) << k;
    }
    EXPECT_FLOAT_EQ(t.arc107[75], 53.0f); // the row of the centre
}

// Below 35 knots the scale reads "---" and stands on 0.
TEST_F(FieldsTest, SlowAirspeedReadsDashes)
{
    param_set(PARAM_DEMO_MODE, 0);
    layout_only(MODE_ATTITUDE, {{2, FIELD_IAS}});
    // The device's ramp runs down to -200 and back: run it below 35.
    while (dev_ias() > 30.0f)
        dev_tick_advance();
    draw_fields();
    EXPECT_EQ(tapes_gauges_state().ias_shown, 0);
    EXPECT_FALSE(tapes_gauges_state().ias_flying);
}

// 1 g sits on the centre line, the limits 47 pixels above and below, and
// nothing goes further.
TEST_F(FieldsTest, GPointerOffsets)
{
    struct Row {
        float g, offset;
    };
    static const Row rows[] = {{1.0f, 0.0f}, {2.0f, -47.0f}, {3.0f, -47.0f}, {1.5f, -23.5f},
                               {-2.0f, 47.0f}, {-0.5f, 23.5f}, {-20.0f, 47.0f}};
    for (const Row& r : rows)
        EXPECT_FLOAT_EQ(g_pointer_offset(r.g), r.offset) << r.g;
    param_set(PARAM_G_POS_LIM, 1); // a limit at 1 g is no scale: the pointer rests
    EXPECT_FLOAT_EQ(g_pointer_offset(2.0f), 0.0f);
}

// The altitude box turns wide in the frame the altitude reaches 10,000 ft,
// and the right G gauge moves 9 pixels left to clear it.
TEST_F(FieldsTest, WideAltitudeBoxMovesTheRightGauge)
{
    layout_only(MODE_ATTITUDE, {{6, FIELD_BARO_ALT}, {8, FIELD_G_LOAD_RIGHT}});
    constexpr Pixel MARK = 0xFFD0B04E;
    for (int i = 0; i < 20000 && demo_indicated_alt_get() >= 10000; ++i)
        demo_step();
    for (int i = 0; i < 20000 && demo_indicated_alt_get() < 9990; ++i)
        demo_step();
    ASSERT_LT(demo_indicated_alt_get(), 10000);
    draw_fields();
    EXPECT_FALSE(tapes_gauges_state().alt_box_wide);
    EXPECT_EQ(at(ov, 256, 140), MARK); // the centre mark ends on column 256
    for (int i = 0; i < 20000 && demo_indicated_alt_get() < 10000; ++i)
        demo_step();
    ASSERT_GE(demo_indicated_alt_get(), 10000);
    draw_fields();
    EXPECT_TRUE(tapes_gauges_state().alt_box_wide);
    EXPECT_EQ(at(ov, 247, 140), MARK); // now it ends on column 247
    EXPECT_NE(at(ov, 248, 140), MARK);
}

// The autopilot's vertical-speed target pins at the ends of the arc with an
// arrow: 1500 ft/min up shows "^" at the top.
TEST_F(FieldsTest, VsTargetPinsWithAnArrow)
{
    layout_only(MODE_ATTITUDE, {{5, FIELD_SET_ALT}, {8, FIELD_V_TREND}});
    param_set(PARAM_SERIAL_2, 3); // an autopilot
    ap_set_coupled(true);
    set_vs_enter();
    // Magenta in the arrows' column, left of the bug at the arc's ends.
    auto magenta_near = [&](int y0, int y1) {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = 205; x < 220; ++x) {
                const Pixel p = at(ov, x, y);
                n += ((p >> 16) & 0xFF) > 0x80 && ((p >> 8) & 0xFF) < 0x40 && (p & 0xFF) > 0x80;
            }
        return n;
    };
    for (int i = 0; i < 15; ++i)
        set_vs_handle(EV_KNOB_RIGHT); // +1500
    ASSERT_EQ(vs_target_fpm(), 1500);
    draw_fields();
    EXPECT_GT(magenta_near(80, 96), 0);    // the arrow above the arc
    EXPECT_EQ(magenta_near(186, 200), 0);
    for (int i = 0; i < 30; ++i)
        set_vs_handle(EV_KNOB_LEFT); // -1500
    draw_fields();
    EXPECT_EQ(magenta_near(80, 96), 0);
    EXPECT_GT(magenta_near(186, 200), 0);  // the arrow below it
    for (int i = 0; i < 10; ++i)
        set_vs_handle(EV_KNOB_RIGHT); // -500: on the arc, no arrow
    draw_fields();
    EXPECT_EQ(magenta_near(80, 96), 0);
    EXPECT_EQ(magenta_near(186, 200), 0);
}

// --- Reference frames ---------------------------------------------------------

class FieldFrames : public FieldsTest {
protected:
    // A fixed moment of the demonstration flight: the same number of frames
    // from start-up, in the given layout and style.
    void fly_to_the_moment(int32_t layout, int32_t style)
    {
        ASSERT_TRUE(app_init_all());
        startup_screen_skip();
        param_set(PARAM_UI_STYLE, style);
        field_layout_set_current(MODE_ATTITUDE, layout);
        for (int i = 0; i < 150; ++i)
            frame_tick();
    }
};

TEST_F(FieldFrames, EveryFactoryAttitudeLayoutInEveryStyle)
{
    static const char* const styles[] = {"legacy", "efis", "vintage"};
    for (int32_t layout = 0; layout < 3; ++layout)
        for (int32_t style = 0; style < 3; ++style) {
            fly_to_the_moment(layout, style);
            const std::string name = "fields_attitude_layout" + std::to_string(layout + 1) + "_" + styles[style];
            expect_matches_golden(name.c_str(), frame.data(), SCREEN_W, SCREEN_H);
        }
}

TEST_F(FieldFrames, LcdFontFamily)
{
    ASSERT_TRUE(app_init_all());
    startup_screen_skip();
    param_set(PARAM_UI_FONT, 1);
    field_layout_set_current(MODE_ATTITUDE, 2);
    for (int i = 0; i < 150; ++i)
        frame_tick();
    expect_matches_golden("fields_attitude_layout3_lcd", frame.data(), SCREEN_W, SCREEN_H);
}

// The value fields on the heading page, from the demonstration and, without
// it, from the devices (the navigation values without a GPS read "---").
TEST_F(FieldFrames, ValueFieldsOnTheHeadingPage)
{
    struct Set {
        const char* name;
        int32_t demo;
        uint16_t ids[6]; // slots 0, 1, 2, 4, 5, 6
    };
    static const Set sets[] = {
        {"fields_heading_values_a", 1, {15, 16, 17, 18, 19, 20}},
        {"fields_heading_values_b", 1, {21, 22, 23, 24, 25, 26}},
        {"fields_heading_values_c", 1, {27, 28, 29, 30, 10, 31}},
        {"fields_heading_values_no_demo", 0, {21, 22, 23, 24, 25, 18}},
    };
    for (const Set& s : sets) {
        ASSERT_TRUE(app_init_all());
        startup_screen_skip();
        param_set(PARAM_DEMO_MODE, s.demo);
        param_set(PARAM_UNIT_FUNCTION, MODE_HEADING);
        const int slots[6] = {0, 1, 2, 4, 5, 6};
        for (int i = 0; i < 6; ++i)
            field_current_set_slot(MODE_HEADING, slots[i], s.ids[i]);
        for (int i = 0; i < 100; ++i)
            frame_tick();
        expect_matches_golden(s.name, frame.data(), SCREEN_W, SCREEN_H);
    }
}

} // namespace
