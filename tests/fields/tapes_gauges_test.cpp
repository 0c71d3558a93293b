// The large fields of the attitude page at the edges of what they show: the
// altitude box for every altitude around its box changes, in both font
// families; the airspeed bands at their limits in either unit.
#include "fields/tapes_gauges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

#include "device/field_layouts.h"
#include "device/flight_input.h"
#include "device/param_store.h"
#include "device/run_sources.h"
#include "device/sim_devices.h"
#include "fields/field_table.h"
#include "fields/fields.h"
#include "gfx/font.h"
#include "gfx/sprites.h"
#include "host/app_init.h"
#include "flightdata/alerts.h"
#include "device/controls.h"
#include "pages/page_manager.h"
#include "tests/support/control_passes.h"
#include "frame/page_framework.h"
#include "setup/startup_screen.h"

namespace {

using Surface = std::vector<Pixel>;
Surface blank() { return Surface(SCREEN_PIXELS, 0); }

// Where the boxes are drawn.
constexpr int BOX_X = 247, BOX_Y = 122;

struct Ink {
    int x, y;
};

// The pixels in which two drawings differ.
std::vector<Ink> differing(const Surface& a, const Surface& b)
{
    std::vector<Ink> out;
    for (int y = 0; y < SCREEN_H; ++y)
        for (int x = 0; x < SCREEN_W; ++x)
            if (a[static_cast<size_t>(x + SCREEN_W * y)] != b[static_cast<size_t>(x + SCREEN_W * y)])
                out.push_back({x, y});
    return out;
}

// The column of a box picture's left edge above its pointer notch: the body
// starts there, the notch lies to its left.
int body_left_edge(const Sprite& box)
{
    for (int x = 0; x < box.width; ++x)
        if ((box.pixels[x + box.width * 3] >> 24) != 0)
            return BOX_X + x;
    return BOX_X + box.width;
}

// Runs of columns that hold bright ink (the text, not its dark shadow),
// left to right, each with its first and last row.
struct InkRun {
    int x0, x1, top, bottom;
};
std::vector<InkRun> bright_runs(const Surface& s, const std::vector<Ink>& ink)
{
    std::vector<InkRun> runs;
    std::vector<int> top(SCREEN_W, SCREEN_H), bottom(SCREEN_W, -1);
    for (const Ink& p : ink)
        if (((s[static_cast<size_t>(p.x + SCREEN_W * p.y)] >> 16) & 0xFF) > 0x80) {
            top[static_cast<size_t>(p.x)] = std::min(top[static_cast<size_t>(p.x)], p.y);
            bottom[static_cast<size_t>(p.x)] = std::max(bottom[static_cast<size_t>(p.x)], p.y);
        }
    for (int x = 0; x < SCREEN_W; ++x) {
        if (bottom[static_cast<size_t>(x)] < 0)
            continue;
        if (runs.empty() || runs.back().x1 != x - 1)
            runs.push_back({x, x, SCREEN_H, -1});
        InkRun& r = runs.back();
        r.x1 = x;
        r.top = std::min(r.top, top[static_cast<size_t>(x)]);
        r.bottom = std::max(r.bottom, bottom[static_cast<size_t>(x)]);
    }
    return runs;
}

class TapesGaugesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app_init_all());
        startup_screen_skip();
    }
    void TearDown() override { run_sources_init(); }
};

// Every altitude around the box changes, from -19,999 to 19,999 ft and
// beyond, in both font families: the text lies inside the box's body, clear
// of its edge and its pointer notch, and below 0 it starts with a minus sign
// that stands apart from the digits.
TEST_F(TapesGaugesTest, AltitudeReadoutFitsItsBox)
{
    struct Row {
        int32_t alt;
        bool wide;
    };
    static const Row rows[] = {
        {-999999, true}, {-20000, true}, {-19999, true}, {-10000, true}, {-9999, true},
        {-1000, true},   {-999, true},   {-10, true},    {-1, true},     {0, false},
        {1, false},      {999, false},   {1000, false},  {8888, false},  {9999, false},
        {10000, true},   {19999, true},  {20000, true},  {28880, true},  {99999, true},
        {100000, true},  {999999, true},
    };
    for (int32_t family : {0, 1}) {
        param_set(PARAM_UI_FONT, family);
        for (const Row& r : rows) {
            SCOPED_TRACE(testing::Message() << "altitude " << r.alt << " font family " << family);
            EXPECT_EQ(altitude_box_wide(r.alt), r.wide);
            const Sprite& box = sprite_get(r.wide ? SPRITE_ALT_BOX_WIDE : SPRITE_ALT_BOX_NARROW);
            Surface box_only = blank();
            draw_sprite(box_only.data(), box, BOX_X, BOX_Y);
            Surface readout = blank();
            altitude_readout_draw(readout.data(), r.alt);
            const std::vector<Ink> ink = differing(readout, box_only);
            ASSERT_FALSE(ink.empty());
            // One black column between the body's edge and the text; the
            // notch left of the edge untouched.
            const int left = body_left_edge(box) + 2;
            const auto outside = std::find_if(ink.begin(), ink.end(), [&](const Ink& p) {
                return p.x < left || p.x > BOX_X + box.width - 2 || p.y <= BOX_Y || p.y >= BOX_Y + box.height - 1;
            });
            EXPECT_TRUE(outside == ink.end()) << "ink outside the box's body at " << outside->x << "," << outside->y;
            const std::vector<InkRun> runs = bright_runs(readout, ink);
            ASSERT_GE(runs.size(), 2u);
            const InkRun& first = runs[0];
            const int first_height = first.bottom - first.top + 1;
            if (r.alt < 0) {
                // A dash: wider than tall, level with the middle of the
                // digits after it, a black column before them.
                const InkRun& digit = runs[1];
                EXPECT_GE(first.x1 - first.x0 + 1, 4);
                EXPECT_LE(first_height, 5);
                EXPECT_GT(first.top, digit.top + 2);
                EXPECT_LT(first.bottom, digit.bottom - 2);
            } else {
                EXPECT_GT(first_height, 10); // a digit comes first
            }
        }
    }
}

// On the factory layouts with the trend arc, the vertical-speed pointer (at
// 0 ft/min, level with the box) and the arc stay clear of the box and its
// text on either side of each box change (the arc's centre mark may meet the
// notch's tip), and the box follows the altitude in the same frame.
TEST_F(TapesGaugesTest, TrendPointerClearsTheAltitudeBox)
{
    RunSources sources;
    sources.flight_data = true;
    run_sources_set(sources);
    param_set(PARAM_DEMO_MODE, 0);
    for (int32_t layout : {1, 2}) {
        ASSERT_EQ(field_layout_slot(MODE_ATTITUDE, layout, 8), FIELD_V_TREND);
        for (float alt : {-1500.0f, -1.0f, 0.0f, 9999.0f, 10000.0f, 19999.0f}) {
            SCOPED_TRACE(testing::Message() << "layout " << layout << " altitude " << alt);
            FlightFrame f;
            f.set_checked(FV_PRESSURE_ALT, alt);
            f.set_checked(FV_BARO, 29.92);
            f.set_checked(FV_VS, 0.0);
            flight_input_update(f, dev_ticks());
            ASSERT_EQ(dev_indicated_alt(), static_cast<int32_t>(alt));

            field_layout_set_current(MODE_ATTITUDE, layout);
            Surface with_trend = blank(), bg = blank();
            fields_draw(with_trend.data(), bg.data());
            EXPECT_EQ(tapes_gauges_state().alt_box_wide, altitude_box_wide(static_cast<int32_t>(alt)));
            field_current_set_slot(MODE_ATTITUDE, 8, FIELD_NONE);
            Surface without = blank();
            fields_draw(without.data(), bg.data());
            const std::vector<Ink> trend = differing(with_trend, without);
            ASSERT_FALSE(trend.empty());

            Surface readout = blank(), box_only = blank();
            altitude_readout_draw(readout.data(), static_cast<int32_t>(alt));
            draw_sprite(box_only.data(), sprite_get(altitude_box_wide(static_cast<int32_t>(alt)) ? SPRITE_ALT_BOX_WIDE
                                                                                              : SPRITE_ALT_BOX_NARROW),
                        BOX_X, BOX_Y);
            const auto covered = std::find_if(trend.begin(), trend.end(), [&](const Ink& p) {
                const size_t i = static_cast<size_t>(p.x + SCREEN_W * p.y);
                return readout[i] != box_only[i] || (box_only[i] >> 24) >= 0x40;
            });
            EXPECT_TRUE(covered == trend.end()) << "the trend arc over the box at " << covered->x << "," << covered->y;
            field_layouts_reset();
        }
    }
}

// The airspeed readout takes the colour of the band it is in, whichever
// unit it is shown in: the installer's limits (knots) are converted with the
// speed. Around every limit of the factory settings (VSO 50, VS1 60, VNO
// 150, VNE 175 kt); the readout reads the band two units above the speed.
TEST_F(TapesGaugesTest, AirspeedBandsInTheUnitShown)
{
    constexpr Pixel WHITE = 0xFFFFFFFF, RED = 0xFFFF0000, YELLOW = 0xFFFFFF00;
    struct Row {
        float knots;
        Pixel readout;
    };
    static const Row rows[] = {
        {55.0f, RED},     // flying, below VS1
        {59.0f, RED},
        {60.0f, WHITE},   // green from VS1
        {100.0f, WHITE},
        {148.0f, WHITE},
        {150.0f, YELLOW}, // from VNO
        {160.0f, YELLOW},
        {173.0f, YELLOW},
        {175.0f, RED},    // beyond VNE
        {190.0f, RED},
    };
    RunSources sources;
    sources.flight_data = true;
    run_sources_set(sources);
    param_set(PARAM_DEMO_MODE, 0);
    for (int32_t units : {0, 1}) {
        param_set(PARAM_IAS_UNITS, units);
        for (const Row& r : rows) {
            SCOPED_TRACE(testing::Message() << r.knots << " kt, IAS UNITS " << units);
            FlightFrame f;
            f.set_checked(FV_IAS, r.knots);
            flight_input_update(f, dev_ticks());
            Surface ov = blank(), bg = blank();
            FieldContext c;
            c.overlay = ov.data();
            c.background = bg.data();
            airspeed_scale_draw(c);
            // The readout's colour: the hue of its bright pixels.
            int white = 0, red = 0, yellow = 0;
            for (int y = 126; y <= 150; ++y)
                for (int x = 4; x <= 52; ++x) {
                    const Pixel p = ov[static_cast<size_t>(x + SCREEN_W * y)];
                    const bool r_on = ((p >> 16) & 0xFF) > 0xC0, g_on = ((p >> 8) & 0xFF) > 0xC0, b_on = (p & 0xFF) > 0xC0;
                    const bool g_off = ((p >> 8) & 0xFF) < 0x40, b_off = (p & 0xFF) < 0x40;
                    white += r_on && g_on && b_on;
                    red += r_on && g_off && b_off;
                    yellow += r_on && g_on && b_off;
                }
            const int shown = std::max({white, red, yellow});
            ASSERT_GT(shown, 20);
            EXPECT_EQ(shown == white ? WHITE : shown == red ? RED : YELLOW, r.readout);
        }
    }
}

// The G gauge's colour follows the G it shows: amber from 80 % of a limit,
// red at it. Acknowledging the alert with the knob silences it; the gauge
// still shows 1.7 g as high.
TEST_F(TapesGaugesTest, GGaugeColourFollowsTheLoadFactor)
{
    constexpr Pixel NORMAL = 0xFFD0B04E, AMBER = 0xFFFFFF00, RED = 0xFFFF0000;
    RunSources sources;
    sources.flight_data = true;
    run_sources_set(sources);
    param_set(PARAM_DEMO_MODE, 0);
    param_set(PARAM_G_ALERT, 1);
    ASSERT_EQ(param_get(PARAM_G_POS_LIM), 2);
    field_current_set_slot(MODE_ATTITUDE, 0, FIELD_G_LOAD_LEFT);
    Surface frame = blank();
    auto fly = [&](float g) {
        FlightFrame f;
        f.set_checked(FV_LOAD_FACTOR, g);
        flight_input_update(f, dev_ticks());
        control_passes(10);
        render_frame(frame.data());
        // The colour of most of the gauge's scale (the pointer covers some).
        int counts[3] = {};
        for (int k = 0; k <= 6; ++k)
            for (int y : {140 - 8 * k, 140 + 8 * k})
                for (int x = 65; x <= 75; ++x) {
                    const Pixel p = frame[static_cast<size_t>(x + SCREEN_W * y)];
                    counts[0] += p == NORMAL;
                    counts[1] += p == AMBER;
                    counts[2] += p == RED;
                }
        const int most = std::max({counts[0], counts[1], counts[2]});
        return most == counts[0] ? NORMAL : most == counts[1] ? AMBER : RED;
    };
    EXPECT_EQ(fly(1.0f), NORMAL);
    EXPECT_EQ(fly(1.7f), AMBER);
    ASSERT_TRUE(alert_active_get());
    control_click(controls_set_knob_pushed);
    EXPECT_FALSE(alert_active_get());
    EXPECT_EQ(fly(1.7f), AMBER);
    EXPECT_FALSE(alert_active_get());
    EXPECT_EQ(fly(2.1f), RED);
    EXPECT_EQ(fly(-1.7f), AMBER); // the negative limit is -2 g
    EXPECT_EQ(fly(1.0f), NORMAL);
    param_set(PARAM_G_ALERT, 0); // no G alert: no colours either
    EXPECT_EQ(fly(2.1f), NORMAL);
}

} // namespace
