// The host's paint path: present countdown, passes per tick, compositing
// geometry, the mask and the bezel zones.
#include <gtest/gtest.h>

#include <vector>

#include "device/backlight.h"
#include "device/controls.h"
#include "device/sim_devices.h"
#include "flightdata/demo_data.h"
#include "gfx/blend.h"
#include "host/host_app.h"
#include "host/window/bezel.h"
#include "host/window/builtin_art.h"
#include "host/window/compositor.h"

namespace {

struct PaintPath : ::testing::Test {
    void SetUp() override {
        HostBackend backend;
        backend.show_message = [](const char*, const char*) {};
        HostOptions options;
        options.link.local_port = 0;  // any free port: the test is not about the link
        ASSERT_TRUE(host_create(backend, options));
    }
    void TearDown() override { host_destroy(); }
};

TEST_F(PaintPath, FirstPaintPresentsThenEveryTenthPass) {
    EXPECT_TRUE(host_paint_pass());  // the window's first paint
    EXPECT_EQ(host_presentations(), 1u);
    EXPECT_FALSE(host_repaint_pending());

    // One frame tick: its own first pass plus nine from the loop, the tenth presents.
    const uint64_t passes_before = host_paint_passes();
    host_frame_tick();
    int loop_passes = 0;
    while (host_repaint_pending()) {
        host_paint_pass();
        ++loop_passes;
    }
    EXPECT_EQ(loop_passes, 9);
    EXPECT_EQ(host_paint_passes() - passes_before, 10u);
    EXPECT_EQ(host_presentations(), 2u);
}

TEST_F(PaintPath, MagnetometerTaskEveryTenthFrameTick) {
    host_paint_pass();
    const uint32_t start = dev_ticks();
    ASSERT_EQ(start, 0u);
    for (int tick = 1; tick <= 30; ++tick) {
        host_frame_tick();
        while (host_repaint_pending()) host_paint_pass();
        // Tick counter 20, 40, 60 (10 ms units): the 10th, 20th and 30th frame tick.
        EXPECT_EQ(host_magnetometer_runs(), static_cast<uint64_t>(tick / 10)) << "frame tick " << tick;
    }
    EXPECT_EQ(dev_ticks(), 60u);
}

TEST_F(PaintPath, EachFrameTickMovesTheSimulatedWorldOnce) {
    host_paint_pass();
    for (int tick = 1; tick <= 3; ++tick) {
        host_frame_tick();
        while (host_repaint_pending()) host_paint_pass();
    }
    EXPECT_FLOAT_EQ(demo_roll_get(), 0.06f);  // 0.02 degrees a frame
    EXPECT_FLOAT_EQ(demo_distance_get(), 20.0f - 3 * 0.002f);
    EXPECT_EQ(dev_ticks(), 6u);
}

// The brightness overlay dims the window's picture of the display, as the
// instrument's backlight would; the display frame (--display-shot) stays as
// the instrument drew it, and AUTO (a daylit cockpit) is full light again.
TEST_F(PaintPath, BrightnessDimsTheWindowNotTheDisplayFrame) {
    auto present_frames = [](int n) {
        for (int i = 0; i < n; ++i) {
            host_frame_tick();
            while (host_repaint_pending()) host_paint_pass();
        }
    };
    auto click = [&](int x, int y, int held_frames) {
        host_mouse(true, x, y);
        present_frames(held_frames);
        host_mouse(false, x, y);
        present_frames(2);
    };
    host_paint_pass();
    click(232, 422, 2);  // the start-up screen skipped
    // The window's pixel at (229, 211) shows the frame's (160, 120); the
    // bezel's pixel (10, 10) never changes.
    auto shown = [] { return host_window_image()[229 + WINDOW_W * 211]; };
    auto drawn = [] { return host_display_frame()[160 + SCREEN_W * 120] | 0xFF000000u; };
    const Pixel bezel_pixel = host_window_image()[10 + WINDOW_W * 10];
    present_frames(1);
    ASSERT_EQ(shown(), drawn()) << "AUTO: full light";

    click(290, 404, 20);  // the right button held: the brightness overlay
    click(176, 404, 2);   // MODE: MANUAL, level 10
    BacklightTable t;
    backlight_table_make(BACKLIGHT_MIN_PERCENT + (100 - BACKLIGHT_MIN_PERCENT) * 10 / 100, &t);
    EXPECT_EQ(shown(), backlight_apply(t, drawn()));
    EXPECT_NE(shown(), drawn());
    EXPECT_EQ(host_window_image()[10 + WINDOW_W * 10], bezel_pixel);

    click(176, 404, 2);  // MODE: AUTO
    EXPECT_EQ(shown(), drawn());
}

TEST(Compositor, FrameGeometryAndMask) {
    std::vector<Pixel> frame(SCREEN_PIXELS, 0), mask(SCREEN_PIXELS, 0xFFFFFFFF);
    std::vector<Pixel> bezel(WINDOW_W * WINDOW_H, 0xFF000000), window(WINDOW_W * WINDOW_H, 0);
    frame[0] = 0xFFFFFFFF;                 // row 0 never shows
    frame[160 + 320 * 120] = 0xFF123456;   // lands at (229, 211)
    frame[5 + 320 * 1] = 0xFF00FF00;       // (74, 92), cleared by the mask below
    mask[5 + 320 * 1] = 0xFF000000;
    frame[10 + 320 * 1] = 0xFFFF0000;      // (79, 92), kept
    for (int y = 235; y < 240; ++y) frame[100 + 320 * y] = 0xFFFFFFFF;  // rows 235..239 never show
    compose_window(frame.data(), mask.data(), bezel.data(), window.data());

    auto at = [&](int x, int y) { return window[x + WINDOW_W * y]; };
    EXPECT_EQ(at(229, 211), 0xFF123456u);
    EXPECT_EQ(at(74, 92), 0xFF000000u);
    EXPECT_EQ(at(79, 92), 0xFFFF0000u);
    EXPECT_EQ(at(69, 91), 0xFF000000u);  // frame row 0 is not placed
    int white = 0;
    for (Pixel p : window) white += p == 0xFFFFFFFFu;
    EXPECT_EQ(white, 0);  // neither row 0 nor rows 235..239 reached the window
}

TEST(Compositor, BezelOredOverAndZoneOutlines) {
    std::vector<Pixel> frame(SCREEN_PIXELS, 0xFF0000FF), mask(SCREEN_PIXELS, 0xFFFFFFFF);
    std::vector<Pixel> bezel(WINDOW_W * WINDOW_H, 0xFF202020), window(WINDOW_W * WINDOW_H, 0);
    for (int y = 92; y < 92 + 234; ++y)
        for (int x = 69; x < 69 + 320; ++x) bezel[x + WINDOW_W * y] = 0xFF000000;  // black display window
    compose_window(frame.data(), mask.data(), bezel.data(), window.data());
    EXPECT_EQ(window[200 + WINDOW_W * 200], 0xFF0000FFu);  // the display shows through
    EXPECT_EQ(window[10 + WINDOW_W * 10], 0xFF202020u);    // the bezel elsewhere
    // Outline pixels on the rectangle's edges; the zone inside keeps the bezel.
    static const int outline[][2] = {{215, 405}, {250, 405}, {215, 440}, {250, 440}, {200, 380}, {230, 400},
                                     {235, 380}, {265, 400}, {160, 388}, {192, 420}, {275, 388}, {307, 420}};
    for (const auto& p : outline) EXPECT_EQ(window[p[0] + WINDOW_W * p[1]], ZONE_OUTLINE_COLOUR) << p[0] << "," << p[1];
    EXPECT_EQ(window[216 + WINDOW_W * 406], 0xFF202020u);
}

// Each frame rewrites only the display rectangle, so no outline may reach into it.
// The planned composition gives the plain rule's pixels, with the real art
// and with art that breaks the shortcuts (a grey mask edge, bezel paint over
// the glass), frame after frame.
TEST(Compositor, PlannedCompositionMatchesThePlainRule) {
    std::vector<Pixel> bezel, mask;
    std::string error;
    ASSERT_TRUE(builtin_art_load(&bezel, &mask, &error)) << error;
    std::vector<Pixel> odd_mask = mask, odd_bezel = bezel;
    odd_mask[100 + 320 * 50] = 0xFF808080;
    odd_bezel[(69 + 160) + 480 * (92 + 100)] = 0xFF102030;
    struct Art {
        const std::vector<Pixel>& bezel;
        const std::vector<Pixel>& mask;
    };
    const Art arts[] = {{bezel, mask}, {odd_bezel, odd_mask}};
    // Undimmed, at full light and dimmed by the backlight.
    BacklightTable full, dim, dimmest;
    backlight_table_make(100, &full);
    backlight_table_make(40, &dim);
    backlight_table_make(5, &dimmest);
    const BacklightTable* lights[] = {nullptr, &full, &dim, &dimmest};
    for (const Art& art : arts) {
        ComposePlan plan;
        compose_plan_make(art.mask.data(), art.bezel.data(), &plan);
        std::vector<Pixel> plain(WINDOW_W * WINDOW_H), planned(WINDOW_W * WINDOW_H);
        compose_window_static(art.bezel.data(), planned.data());
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            std::vector<Pixel> frame(SCREEN_PIXELS);
            for (int i = 0; i < SCREEN_PIXELS; ++i) frame[i] = (static_cast<uint32_t>(i) * 2654435761u) ^ (seed * 0x9E3779B9u);
            for (const BacklightTable* light : lights) {
                compose_window(frame.data(), art.mask.data(), art.bezel.data(), plain.data(), light);
                compose_window_display_planned(frame.data(), art.mask.data(), art.bezel.data(), plan, planned.data(),
                                               light);
                ASSERT_EQ(plain, planned) << "seed " << seed;
            }
        }
    }
}

// The backlight scales the light of the display's pixels, not the bezel's:
// at full light nothing changes; dimmer, each channel falls by the same
// factor (light to the power 1 / 2.2, the display's gamma), black stays black
// and the order of the values is kept.
TEST(Compositor, BacklightDimsTheDisplayNotTheBezel) {
    BacklightTable t;
    backlight_table_make(100, &t);
    EXPECT_TRUE(t.full);
    for (int v = 0; v < 256; ++v) EXPECT_EQ(t.channel[v], v);
    backlight_table_make(5, &t);
    EXPECT_FALSE(t.full);
    EXPECT_EQ(t.channel[0], 0);
    EXPECT_EQ(t.channel[255], 65);  // 255 x 0.05^(1/2.2)
    for (int v = 1; v < 256; ++v) EXPECT_GE(t.channel[v], t.channel[v - 1]);

    std::vector<Pixel> frame(SCREEN_PIXELS, 0xFFFFFFFF), mask(SCREEN_PIXELS, 0xFFFFFFFF);
    std::vector<Pixel> bezel(WINDOW_W * WINDOW_H, 0xFF202020), window(WINDOW_W * WINDOW_H, 0);
    for (int y = 92; y < 92 + 234; ++y)
        for (int x = 69; x < 69 + 320; ++x) bezel[x + WINDOW_W * y] = 0xFF000000;
    frame[160 + 320 * 120] = 0xFF804020;
    compose_window(frame.data(), mask.data(), bezel.data(), window.data(), &t);
    EXPECT_EQ(window[229 + WINDOW_W * 211], 0xFF211008u);  // each channel x 0.256, rounded
    EXPECT_EQ(window[200 + WINDOW_W * 200], 0xFF414141u);
    EXPECT_EQ(window[10 + WINDOW_W * 10], 0xFF202020u);  // the bezel as it is
    EXPECT_EQ(frame[160 + 320 * 120], 0xFF804020u);      // the frame as drawn
}

// The composition says which shown display rows it changed, so that only
// they are shown again: none for the same frame twice, the one row of a
// changed pixel inside the round window, none for a pixel the mask clears
// or a frame row that is never shown, and the span of two changed rows.
TEST(Compositor, TellsTheDisplayRowsThatChanged) {
    std::vector<Pixel> bezel, mask;
    std::string error;
    ASSERT_TRUE(builtin_art_load(&bezel, &mask, &error)) << error;
    ComposePlan plan;
    compose_plan_make(mask.data(), bezel.data(), &plan);
    std::vector<Pixel> window(WINDOW_W * WINDOW_H);
    compose_window_static(bezel.data(), window.data());
    std::vector<Pixel> frame(SCREEN_PIXELS, 0xFF204060u);
    EXPECT_TRUE(compose_window_display_planned(frame.data(), mask.data(), bezel.data(), plan, window.data()).any());
    auto changed_after = [&](int x, int y, Pixel p) {
        frame[static_cast<size_t>(x + SCREEN_W * y)] = p;
        return compose_window_display_planned(frame.data(), mask.data(), bezel.data(), plan, window.data());
    };
    EXPECT_FALSE(changed_after(0, 0, 0xFF204060u).any()) << "the same frame";
    const DisplayRows centre = changed_after(160, 120, 0xFFFFFFFFu);
    EXPECT_EQ(centre.first, 119);
    EXPECT_EQ(centre.last, 119);
    EXPECT_FALSE(changed_after(1, 1, 0xFFFFFFFFu).any()) << "outside the round window";
    EXPECT_FALSE(changed_after(160, 0, 0xFFFFFFFFu).any()) << "the frame's top row is never shown";
    EXPECT_FALSE(changed_after(160, 236, 0xFFFFFFFFu).any()) << "nor its bottom rows";
    frame[160 + SCREEN_W * 60] = 0xFF000000u;
    const DisplayRows two = changed_after(150, 180, 0xFF000000u);
    EXPECT_EQ(two.first, 59);
    EXPECT_EQ(two.last, 179);
}

TEST(Bezel, OutlinesLieOutsideTheDisplayRectangle) {
    for (const BezelZoneEntry& zone : BEZEL_ZONES) {
        const BezelZone& o = zone.outline;
        const bool apart = o.left > DISPLAY_X + SCREEN_W - 1 || o.left + o.width < DISPLAY_X ||
                           o.top > DISPLAY_Y + DISPLAY_SHOWN_H - 1 || o.top + o.height < DISPLAY_Y;
        EXPECT_TRUE(apart) << o.left << "," << o.top;
    }
}

TEST(Bezel, ZonesSetControlLevels) {
    struct Case {
        int down_x, down_y, up_x, up_y;
        int knob_seen, left_seen, right_seen;  // passes in which each level was 1
        int knob, left, right, turn;  // levels after the click (turn read once)
        const char* what;
    };
    constexpr int kPasses = BEZEL_PRESS_PASSES_MIN + 1;
    constexpr int kTap = BEZEL_PRESS_PASSES_MIN;
    static const Case cases[] = {
        {216, 406, 216, 406, kTap, 0, 0, 0, 0, 0, 0, "knob corner inside: push and release"},
        {215, 405, 215, 405, 0, 0, 0, 0, 0, 0, 0, "on the knob outline: nothing"},
        {210, 390, 210, 390, 0, 0, 0, 0, 0, 0, -1, "turn left: press sets the step, release nothing"},
        {250, 390, 250, 390, 0, 0, 0, 0, 0, 0, +1, "turn right"},
        {170, 400, 100, 100, 0, kPasses, 0, 0, 1, 0, 0, "left press, release outside: stays held"},
        {290, 400, 290, 400, 0, 0, kTap, 0, 0, 0, 0, "right click"},
    };
    for (const Case& c : cases) {
        controls_init();
        bezel_init();
        bezel_mouse(true, c.down_x, c.down_y);
        bezel_mouse(false, c.up_x, c.up_y);
        // The detector's passes: a press it has not seen yet is kept for them.
        int knob_seen = 0, left_seen = 0, right_seen = 0;
        for (int pass = 0; pass < kPasses; ++pass) {
            bezel_before_detect();
            knob_seen += knob_pushed_level();
            left_seen += left_pressed_level();
            right_seen += right_pressed_level();
        }
        EXPECT_EQ(knob_seen, c.knob_seen) << c.what;
        EXPECT_EQ(left_seen, c.left_seen) << c.what;
        EXPECT_EQ(right_seen, c.right_seen) << c.what;
        EXPECT_EQ(knob_pushed_level(), c.knob) << c.what;
        EXPECT_EQ(left_pressed_level(), c.left) << c.what;
        EXPECT_EQ(right_pressed_level(), c.right) << c.what;
        EXPECT_EQ(turn_step_take(), c.turn) << c.what;
        EXPECT_EQ(turn_step_take(), 0) << c.what;
    }
    // Held levels while pressed.
    controls_init();
    bezel_init();
    bezel_mouse(true, 230, 420);
    EXPECT_EQ(knob_pushed_level(), 1);
    bezel_mouse(true, 290, 400);
    EXPECT_EQ(right_pressed_level(), 1);
    // Two turns before the instrument reads give one step, not two.
    bezel_mouse(true, 210, 390);
    bezel_mouse(true, 210, 390);
    EXPECT_EQ(turn_step_take(), -1);
    EXPECT_EQ(turn_step_take(), 0);
}

TEST(BuiltinArt, BezelAndMaskDecode) {
    std::vector<Pixel> bezel, mask;
    std::string error;
    ASSERT_TRUE(builtin_art_load(&bezel, &mask, &error)) << error;
    EXPECT_EQ(bezel.size(), 480u * 625u);
    EXPECT_EQ(mask.size(), 320u * 240u);
    EXPECT_EQ(mask[160 + 320 * 120], 0xFFFFFFFFu);  // the centre of the round window shows
    EXPECT_EQ(mask[0], 0xFF000000u);                // the corner does not
    EXPECT_EQ(bezel[229 + 480 * 211], 0xFF000000u); // black behind the display centre
}

}  // namespace
