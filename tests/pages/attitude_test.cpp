#include "pages/attitude.h"

#include <gtest/gtest.h>

#include "host/app_init.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "device/controls.h"
#include "device/field_layouts.h"
#include "device/flight_input.h"
#include "device/param_store.h"
#include "device/run_sources.h"
#include "device/sim_devices.h"
#include "flightdata/alerts.h"
#include "flightdata/autopilot.h"
#include "flightdata/demo_data.h"
#include "frame/display_filter.h"
#include "frame/value_box.h"
#include "gfx/blend.h"
#include "gfx/sprites.h"
#include "nav/set_value_overlays.h"
#include "pages/overlay_timeout.h"
#include "pages/page_manager.h"
#include "pages/slip_indicator.h"
#include "setup/startup_screen.h"
#include "xpdr/xpdr_control.h"
#include "tests/support/control_passes.h"
#include "tests/support/frame_tick.h"
#include "tests/support/golden.h"

namespace {

using Surface = std::vector<Pixel>;

Surface blank() { return Surface(SCREEN_PIXELS, 0); }
Pixel at(const Surface& s, int x, int y) { return s[static_cast<size_t>(x + SCREEN_W * y)]; }

AttitudeColours style_colours(int32_t style)
{
    AttitudeColours c;
    EXPECT_TRUE(attitude_colours_for_style(style, &c));
    return c;
}

AttitudeView view(float roll, float pitch, int32_t style = UI_STYLE_LEGACY)
{
    return attitude_view_make(roll, pitch, style_colours(style));
}

Surface fill_of(const AttitudeView& v)
{
    Surface bg = blank();
    horizon_fill_draw(bg.data(), v);
    return bg;
}

class AttitudeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app_init_all());
        startup_screen_skip();
    }

    void frame_tick() { frame_tick_into(frame.data()); }

    Surface frame = blank();
};

// Every pixel clearly on one side of the horizon has that side's colour: sky
// above it (towards the top of the picture, whichever way that now points),
// ground below, for attitudes all round the roll circle.
TEST_F(AttitudeTest, FillSidesFollowTheHorizon)
{
    const float rolls[] = {-179.0f, -150.0f, -120.0f, -91.0f, -90.0f, -60.0f, -30.0f, -5.0f, -0.5f, 0.0f,
                           0.5f,    10.0f,   45.0f,   89.0f,  90.0f,  120.0f, 150.0f, 180.0f};
    const float pitches[] = {-50.0f, -20.0f, 0.0f, 7.5f, 25.0f};
    const AttitudeColours c = style_colours(UI_STYLE_LEGACY);
    for (float roll : rolls) {
        for (float pitch : pitches) {
            const Surface bg = fill_of(attitude_view_make(roll, pitch, c));
            const double r = roll * 3.14159265358979 / 180.0;
            int wrong = 0;
            // Every row, the top and bottom ones too: at a steep bank no
            // whole row next to the horizon's ends is painted sky.
            for (int y = 0; y < SCREEN_H; ++y) {
                for (int x = 0; x < SCREEN_W; ++x) {
                    // Back into the aircraft frame: height above the horizon.
                    const double dx = x + 0.5 - 160.0, dy = y + 0.5 - 140.0;
                    const double up = -(-dx * std::sin(r) + dy * std::cos(r) - 2.0 * pitch);
                    if (std::fabs(up) < 3.0)
                        continue; // under the horizon line
                    if (at(bg, x, y) != (up > 0 ? c.sky : c.ground))
                        ++wrong;
                }
            }
            EXPECT_EQ(wrong, 0) << "roll " << roll << " pitch " << pitch;
        }
    }
}

// Level flight: sky on rows 0..141, ground from row 142, edge to edge.
TEST_F(AttitudeTest, LevelFillPutsSkyOnRowsUpTo141)
{
    const AttitudeColours c = style_colours(UI_STYLE_LEGACY);
    const Surface bg = fill_of(view(0.0f, 0.0f));
    for (int y = 0; y < SCREEN_H; ++y)
        for (int x : {0, 160, 319})
            ASSERT_EQ(at(bg, x, y), y <= 141 ? c.sky : c.ground) << x << "," << y;

    // Inverted the sky is below: from row 139 down.
    const Surface inv = fill_of(view(180.0f, 0.0f));
    for (int y = 0; y < SCREEN_H; ++y)
        ASSERT_EQ(at(inv, 160, y), y >= 139 ? c.sky : c.ground) << y;

    // Rolled 120 degrees to the right the lower right is sky, the upper left
    // ground.
    const Surface r120 = fill_of(view(120.0f, 0.0f));
    EXPECT_EQ(at(r120, 300, 230), c.sky);
    EXPECT_EQ(at(r120, 20, 10), c.ground);
}

// Beyond +25 and -50 degrees the fill stops moving while the horizon line
// and the ladder go on: at +30 the line lies 10 rows below its +25 place.
TEST_F(AttitudeTest, FillStopsAtItsPitchLimitsButTheLineDoesNot)
{
    EXPECT_EQ(fill_of(view(0.0f, 30.0f)), fill_of(view(0.0f, 25.0f)));
    EXPECT_EQ(fill_of(view(20.0f, 60.0f)), fill_of(view(20.0f, 25.0f)));
    EXPECT_EQ(fill_of(view(0.0f, -70.0f)), fill_of(view(0.0f, -50.0f)));
    EXPECT_NE(fill_of(view(0.0f, 24.0f)), fill_of(view(0.0f, 25.0f)));

    // The coverage-weighted row of the line in one column.
    auto line_row = [](float pitch) {
        Surface ov = blank();
        horizon_line_draw(ov.data(), view(0.0f, pitch));
        double sum = 0.0, weight = 0.0;
        for (int y = 0; y < SCREEN_H; ++y) {
            const double a = at(ov, 100, y) >> 24;
            sum += a * y;
            weight += a;
        }
        return weight > 0.0 ? sum / weight : -1.0;
    };
    EXPECT_NEAR(line_row(0.0f), 140.0, 1.0);
    EXPECT_NEAR(line_row(30.0f) - line_row(25.0f), 10.0, 1e-9);
    EXPECT_NEAR(line_row(-60.0f), 20.0, 1.0);
}

// The roll scale fades towards the middle of the screen: a tick whose inner
// end lies on row 35 has half strength (alpha 127), and one whose inner end
// is at or below row 70 is not drawn.
TEST_F(AttitudeTest, RollScaleTicksFadeTowardsTheMiddle)
{
    // The 30-degree tick on the right, inner end (58, -100): find the roll
    // that puts that end on row 35.
    float best_roll = 0.0f, best_err = 1e9f;
    for (int i = -90000; i <= 0; ++i) {
        const float roll = i * 0.001f;
        const AttitudeView v = view(roll, 0.0f);
        const float y = 58.0f * v.roll_sin + -100.0f * v.roll_cos + 140.0f;
        if (std::fabs(y - 35.0f) < best_err) {
            best_err = std::fabs(y - 35.0f);
            best_roll = roll;
        }
    }
    ASSERT_LT(best_err, 0.01f);
    const AttitudeView v = view(best_roll, 0.0f);
    Surface ov = blank();
    roll_scale_draw(ov.data(), v);
    const int ex = static_cast<int>(58.0f * v.roll_cos + 100.0f * v.roll_sin + 160.0f);
    uint32_t max_alpha = 0;
    for (int y = 30; y <= 40; ++y)
        for (int x = ex - 4; x <= ex + 4; ++x)
            max_alpha = std::max(max_alpha, at(ov, x, y) >> 24);
    EXPECT_EQ(max_alpha, 127u);

    // Level: the 60-degree ticks start on rows 84 and 85, below row 70, so
    // nothing is drawn around them; the 10-degree tick on the right starts on
    // row 30: 255 x 40 / 70.
    Surface level = blank();
    roll_scale_draw(level.data(), view(0.0f, 0.0f));
    for (int y = 60; y < SCREEN_H; ++y)
        for (int x = 0; x < SCREEN_W; ++x)
            ASSERT_EQ(at(level, x, y), 0u) << x << "," << y;
    uint32_t top_alpha = 0;
    for (int y = 13; y <= 30; ++y)
        for (int x = 178; x <= 185; ++x)
            top_alpha = std::max(top_alpha, at(level, x, y) >> 24);
    EXPECT_EQ(top_alpha, 145u);
}

// The three colour sets; another style value keeps the last one.
TEST_F(AttitudeTest, StyleColourSets)
{
    static const struct {
        int32_t style;
        Pixel line, sky, ground;
        int32_t sprite, x, ladder;
    } rows[] = {
        {0, 0xFFFFFFFF, 0xFF3878A8, 0xFF603C04, SPRITE_AIRCRAFT_YELLOW, 94, 20},
        {1, 0xFFB0B0B0, 0xFF0000FF, 0xFF925B06, SPRITE_AIRCRAFT_YELLOW, 94, 20},
        {2, 0xFFB0B0B0, 0xFF505060, 0xFF000000, SPRITE_AIRCRAFT_GREY, 106, 18},
    };
    for (const auto& r : rows) {
        const AttitudeView v = attitude_view_build(r.style);
        EXPECT_EQ(v.colours.line, r.line) << r.style;
        EXPECT_EQ(v.colours.sky, r.sky) << r.style;
        EXPECT_EQ(v.colours.ground, r.ground) << r.style;
        EXPECT_EQ(v.colours.aircraft_sprite, r.sprite) << r.style;
        EXPECT_EQ(v.colours.aircraft_x, r.x) << r.style;
        EXPECT_EQ(v.colours.aircraft_y, 135) << r.style;
        EXPECT_EQ(v.colours.ladder_lines, r.ladder) << r.style;
        // An unknown style keeps these.
        for (int32_t other : {3, -1, 255})
            EXPECT_EQ(attitude_view_build(other).colours.sky, r.sky) << r.style << " then " << other;
    }
}

// The vintage style leaves out the two slanted lines below the symbol.
TEST_F(AttitudeTest, VintageLadderHasNoSlantedLines)
{
    Surface efis = blank(), vintage = blank();
    pitch_ladder_draw(efis.data(), view(0.0f, 0.0f, UI_STYLE_EFIS));
    pitch_ladder_draw(vintage.data(), view(0.0f, 0.0f, UI_STYLE_VINTAGE));
    // (-30, 20) of the aircraft frame lies on the left slanted line.
    EXPECT_NE(at(efis, 130, 160) >> 24, 0u);
    EXPECT_EQ(at(vintage, 130, 160), 0u);
    // The level lines are common to both: the 10-degree line at row 120.
    EXPECT_EQ(at(efis, 160, 120), at(vintage, 160, 120));
    EXPECT_NE(at(vintage, 160, 120), 0u);
}

// Roll and pitch from the demonstration (mode 1) or the device (roll counted
// the other way), with the trims: roll in tenths, pitch in degrees.
TEST_F(AttitudeTest, AttitudeSourceAndTrims)
{
    static const struct {
        int32_t demo, roll_trim, pitch_trim;
        float roll, pitch;
    } rows[] = {
        {0, 0, 0, -4.0f, 2.0f},    // the device: 4 degrees of roll, 2 of pitch
        {0, 55, -3, 1.5f, -1.0f},
        {2, 0, 0, -4.0f, 2.0f},    // the second demonstration shows the device
        {1, 0, 0, 0.0f, 0.0f},     // the first starts level
        {1, -25, 4, -2.5f, 4.0f},
    };
    for (const auto& r : rows) {
        param_set(PARAM_DEMO_MODE, r.demo);
        param_set(PARAM_ROLL_TRIM, r.roll_trim);
        param_set(PARAM_PITCH_TRIM, r.pitch_trim);
        const AttitudeView v = attitude_view_build(0);
        EXPECT_FLOAT_EQ(v.roll_deg, r.roll) << r.demo << " " << r.roll_trim;
        EXPECT_FLOAT_EQ(v.pitch_deg, r.pitch) << r.demo << " " << r.pitch_trim;
    }
    // Pitch limits for the fill only.
    param_set(PARAM_DEMO_MODE, 0);
    param_set(PARAM_PITCH_TRIM, 40);
    const AttitudeView up = attitude_view_build(0);
    EXPECT_FLOAT_EQ(up.pitch_deg, 42.0f);
    EXPECT_FLOAT_EQ(up.pitch_fill_deg, 25.0f);
    param_set(PARAM_PITCH_TRIM, -80);
    EXPECT_FLOAT_EQ(attitude_view_build(0).pitch_fill_deg, -50.0f);
}

// The slip ball follows the filtered slip, in half-pixel steps, and rests at
// the ends of the tube beyond 42 pixels.
TEST_F(AttitudeTest, SlipBallFollowsTheFilteredSlip)
{
    param_set(PARAM_DEMO_MODE, 0); // the device's slip, -0.4
    struct Row {
        int32_t trim;
        int column;
        SpriteId sprite;
    };
    static const Row rows[] = {
        {4, 153, SPRITE_SLIP_BALL_A},     // 0: centred between the marks
        {14, 159, SPRITE_SLIP_BALL_B},    // 1.0 -> 6.71 px: the half-pixel picture
        {-6, 146, SPRITE_SLIP_BALL_A},    // -1.0 -> -6.71 px
        {100, 195, SPRITE_SLIP_BALL_A},   // 9.6 -> 64.5 px: right stop
        {-300, 111, SPRITE_SLIP_BALL_B},  // limited to -10: left stop
    };
    for (const Row& r : rows) {
        slip_indicator_init();
        param_set(PARAM_SLIP_TRIM, r.trim);
        Surface ov = blank();
        for (int i = 0; i < 4000; ++i) {
            filter_bank_step();
            std::fill(ov.begin(), ov.end(), 0u);
            slip_indicator_draw(ov.data());
        }
        Surface expected = blank();
        const Sprite& tube = sprite_get(SPRITE_SLIP_TUBE);
        draw_sprite(expected.data(), tube, 160 - tube.width / 2, 206);
        draw_sprite(expected.data(), sprite_get(r.sprite), r.column, 209);
        const Sprite& marker = sprite_get(SPRITE_SLIP_MARKER);
        gfx_copy_block(expected.data(), marker.pixels, SCREEN_W, marker.height, 146, 211, marker.width,
                       marker.height);
        gfx_copy_block(expected.data(), marker.pixels, SCREEN_W, marker.height, 174, 211, marker.width,
                       marker.height);
        EXPECT_TRUE(ov == expected) << "trim " << r.trim;
        EXPECT_EQ(slip_offset_get(), 0);
    }
    // The filter starts from rest: the first frame shows the ball centred.
    slip_indicator_init();
    param_set(PARAM_SLIP_TRIM, 100);
    Surface ov = blank();
    slip_indicator_draw(ov.data());
    Surface centred = blank();
    const Sprite& tube = sprite_get(SPRITE_SLIP_TUBE);
    draw_sprite(centred.data(), tube, 160 - tube.width / 2, 206);
    draw_sprite(centred.data(), sprite_get(SPRITE_SLIP_BALL_A), 153, 209);
    EXPECT_EQ(at(ov, 160, 219), at(centred, 160, 219));
}

// While anything that uses the value box is open, the slip indicator rises
// clear of it, so that it covers no title: all of it ends above the box's
// top row.
TEST_F(AttitudeTest, SlipIndicatorRisesClearOfTheValueBox)
{
    brightness_open();
    ASSERT_FALSE(nothing_modal_open());
    Surface ov = blank();
    for (int i = 0; i < 20; ++i) {
        std::fill(ov.begin(), ov.end(), 0u);
        slip_indicator_draw(ov.data());
    }
    EXPECT_EQ(slip_offset_get(), -39);
    int lowest = -1;
    for (int y = 0; y < SCREEN_H; ++y)
        for (int x = 0; x < SCREEN_W; ++x)
            if (at(ov, x, y) != 0)
                lowest = y;
    EXPECT_LT(lowest, 194) << "the value box starts on row 194";
}

// In a steep dive only the 50 labels are in view: they still turn with the
// ladder as the roll changes, and take a new style's colour.
TEST_F(AttitudeTest, LoneLabelNumberTurnsWithTheRoll)
{
    auto labels = [](const AttitudeView& v) {
        Surface ov = blank();
        pitch_labels_draw(ov.data(), v);
        return ov;
    };
    attitude_init();
    const Surface fresh_170 = labels(view(170.0f, -65.0f));
    const Surface fresh_vintage = labels(view(170.0f, -65.0f, UI_STYLE_VINTAGE));
    ASSERT_NE(fresh_170, blank());

    attitude_init();
    labels(view(180.0f, -65.0f));
    EXPECT_EQ(labels(view(170.0f, -65.0f)), fresh_170);
    EXPECT_EQ(labels(view(170.0f, -65.0f, UI_STYLE_VINTAGE)), fresh_vintage);
}

// Alerts belong to layouts with fields: without fields they are not run.
TEST_F(AttitudeTest, AlertsRunOnlyWithFields)
{
    param_set(PARAM_G_ALERT, 1);
    param_set(PARAM_G_POS_LIM, 0); // the device's 0.2 g is beyond it
    param_set(PARAM_DEMO_MODE, 0);
    attitude_frame(frame.data(), 0, true);
    EXPECT_FALSE(alert_active_get());
    attitude_frame(frame.data(), 0, false);
    EXPECT_TRUE(alert_active_get());
    EXPECT_TRUE(alert_get(ALERT_G_LIMIT));
}

// The full-screen view shows no alert, so a knob push there is not spent on
// one: with an alert standing from a layout with fields, the push on the
// full-screen view opens the transponder entry and the alert stays; back on
// the layout its banner shows again and the push acknowledges it.
TEST_F(AttitudeTest, AlertAcknowledgedOnlyWhereItShows)
{
    param_set(PARAM_G_ALERT, 1);
    param_set(PARAM_G_POS_LIM, 0); // the device's 0.2 g is beyond it
    param_set(PARAM_DEMO_MODE, 0);
    ASSERT_EQ(param_get_byte(PARAM_SERIAL_2), 1); // the transponder's control head
    frame_tick();
    ASSERT_TRUE(alert_active_get());

    field_layout_set_current(MODE_ATTITUDE, 3);
    ASSERT_FALSE(current_layout_has_fields());
    frame_tick();
    control_click(controls_set_knob_pushed);
    EXPECT_TRUE(alert_active_get());
    EXPECT_TRUE(xpdr_page_is_open());
    control_click(controls_set_left_pressed); // DONE
    ASSERT_TRUE(nothing_modal_open());

    field_layout_set_current(MODE_ATTITUDE, 0);
    frame_tick();
    ASSERT_TRUE(alert_active_get());
    control_click(controls_set_knob_pushed);
    EXPECT_FALSE(alert_active_get());
    EXPECT_TRUE(nothing_modal_open());
}

// A flight simulator's aircraft at a load factor for a frame tick: wings
// level, nose 5 degrees up.
void fly_at(float g)
{
    FlightFrame f;
    f.set_checked(FV_ROLL, 0.0);
    f.set_checked(FV_PITCH, 5.0);
    f.set_checked(FV_LOAD_FACTOR, g);
    flight_input_update(f, dev_ticks());
}

class AlertTest : public AttitudeTest {
protected:
    void SetUp() override
    {
        AttitudeTest::SetUp();
        RunSources sources;
        sources.flight_data = true;
        run_sources_set(sources);
        param_set(PARAM_G_ALERT, 1);
    }
    void TearDown() override { run_sources_init(); }

    // Pulls up by 0.02 g a frame tick until an alert is active; the load
    // factor reached.
    float pull_up_to_an_alert()
    {
        float g = 1.0f;
        for (int i = 0; i < 100 && !alert_active_get(); ++i) {
            g += 0.02f;
            fly_at(g);
            frame_tick();
        }
        return g;
    }
    void hold(float g, int frames)
    {
        for (int i = 0; i < frames; ++i) {
            fly_at(g);
            frame_tick();
        }
    }
};

// The aircraft pulls up until the load factor passes 0.8 of the 2 g limit:
// the amber G LIMIT banner blinks. A knob push acknowledges it; it stays away
// while the load factor stays high and returns on the next pull-up after the
// load factor has gone below the threshold.
TEST_F(AlertTest, AmberGLimitAcknowledgedByTheKnob)
{
    ASSERT_EQ(param_get(PARAM_G_POS_LIM), 2);
    ASSERT_TRUE(current_layout_has_fields());

    // A fully opaque pixel of the amber banner picture left of the text.
    const Sprite& amber = sprite_get(SPRITE_BANNER_AMBER);
    ASSERT_GT(amber.width, 0);
    int bx = -1;
    const int by = amber.height / 2;
    for (int x = 2; x < 20 && bx < 0; ++x)
        if ((amber.pixels[x + amber.width * by] >> 24) == 255)
            bx = x;
    ASSERT_GE(bx, 0);
    const Pixel banner_pixel = amber.pixels[bx + amber.width * by];
    auto banner_shown = [&] { return at(frame, 160 - amber.width / 2 + bx, 80 + by) == banner_pixel; };

    const float g = pull_up_to_an_alert();
    ASSERT_TRUE(alert_active_get()) << "no alert up to " << g << " g";
    EXPECT_GE(g, 1.6f);
    EXPECT_LT(g, 1.64f);
    EXPECT_FALSE(alert_get(ALERT_G_LIMIT));

    int lit = 0;
    for (int i = 0; i < 20; ++i) {
        hold(g, 1);
        lit += banner_shown() ? 1 : 0;
    }
    EXPECT_EQ(lit, 9);
    ASSERT_TRUE(alert_active_get());

    // The knob push: down and up on the bezel.
    controls_set_knob_pushed(1);
    hold(g, 1);
    controls_set_knob_pushed(0);
    hold(g, 1);
    EXPECT_FALSE(alert_active_get());
    EXPECT_TRUE(nothing_modal_open()); // the push did not start SET BARO

    for (int i = 0; i < 200; ++i) {
        hold(g, 1);
        ASSERT_FALSE(banner_shown()) << i;
        ASSERT_FALSE(alert_active_get()) << i;
    }
    hold(1.0f, 50);
    EXPECT_GE(pull_up_to_an_alert(), 1.6f);
    EXPECT_TRUE(alert_active_get());
}

// A knob push that acknowledges the amber caution does not hide the red
// warning that becomes due afterwards: here the limit is lowered to what
// the aircraft pulls, and G LIMIT is announced on red at once.
TEST_F(AlertTest, AcknowledgedCautionDoesNotHideTheRedGLimit)
{
    const float g = pull_up_to_an_alert();
    ASSERT_TRUE(alert_get(ALERT_G_CAUTION));
    controls_set_knob_pushed(1);
    hold(g, 1);
    controls_set_knob_pushed(0);
    hold(g, 1);
    ASSERT_FALSE(alert_active_get());

    param_set(PARAM_G_POS_LIM, 1);
    hold(g, 1);
    EXPECT_TRUE(alert_get(ALERT_G_LIMIT));
    const Sprite& red = sprite_get(SPRITE_BANNER_RED);
    const Pixel corner = red.pixels[4 + red.width * (red.height / 2)];
    int lit = 0;
    for (int i = 0; i < ALERT_BLINK_CYCLE; ++i) {
        hold(g, 1);
        lit += at(frame, 160 - red.width / 2 + 4, 80 + red.height / 2) == corner ? 1 : 0;
    }
    EXPECT_EQ(lit, 9);
}

// Reference frames of the whole page at roll 15, pitch 5 (the device with
// trims), one per style, and with the red G LIMIT and amber ROLL banners.
TEST_F(AttitudeTest, GoldenFrames)
{
    param_set(PARAM_DEMO_MODE, 0);
    param_set(PARAM_ROLL_TRIM, 190); // 19 - 4 = 15 degrees
    param_set(PARAM_PITCH_TRIM, 3);  // 2 + 3 = 5 degrees
    static const struct {
        const char* name;
        int32_t style;
    } styles[] = {
        {"attitude_legacy", UI_STYLE_LEGACY},
        {"attitude_efis", UI_STYLE_EFIS},
        {"attitude_vintage", UI_STYLE_VINTAGE},
    };
    for (const auto& s : styles) {
        param_set(PARAM_UI_STYLE, s.style);
        for (int i = 0; i < 30; ++i) // the slip ball settles a little
            frame_tick();
        expect_matches_golden(s.name, frame.data(), SCREEN_W, SCREEN_H);
    }

    param_set(PARAM_UI_STYLE, UI_STYLE_LEGACY);
    param_set(PARAM_G_ALERT, 1);
    param_set(PARAM_G_POS_LIM, 0);
    alerts_init(); // the banner shows on the first frame of the alert
    frame_tick();
    ASSERT_TRUE(alert_get(ALERT_G_LIMIT));
    expect_matches_golden("attitude_alert_g_limit", frame.data(), SCREEN_W, SCREEN_H);

    param_set(PARAM_G_ALERT, 0);
    param_set(PARAM_ROLL_ALERT, 1);
    param_set(PARAM_ROLL_LIM, 3); // the device's roll is 4 degrees
    alerts_init();
    frame_tick();
    ASSERT_TRUE(alert_get(ALERT_BANK_RIGHT));
    expect_matches_golden("attitude_alert_roll", frame.data(), SCREEN_W, SCREEN_H);
}

// A steep bank, the picture turned 60 degrees anticlockwise: the horizon
// leaves the display at its top, and the rows there are sky only on the sky
// side of the line.
TEST_F(AttitudeTest, SteepBankFrame)
{
    param_set(PARAM_DEMO_MODE, 0);
    param_set(PARAM_ROLL_TRIM, -560); // -56 - 4 = -60 degrees
    param_set(PARAM_PITCH_TRIM, 3);
    for (int i = 0; i < 30; ++i)
        frame_tick();
    const AttitudeColours c = style_colours(UI_STYLE_LEGACY);
    const Surface bg = fill_of(view(-60.0f, 5.0f));
    // Row 1 at the top: sky left of the line, ground right of it.
    EXPECT_EQ(at(bg, 20, 1), c.sky);
    EXPECT_EQ(at(bg, 300, 1), c.ground);
    expect_matches_golden("attitude_steep_bank", frame.data(), SCREEN_W, SCREEN_H);
}

} // namespace
