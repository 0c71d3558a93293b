// The keys, the wheel and quick taps on the bezel, down to the control
// levels and knob steps the event detector reads; and through the whole host
// with the events the instrument sees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/controls.h"
#include "host/host_app.h"
#include "host/window/bezel.h"
#include "device/param_store.h"
#include "nav/set_value_overlays.h"
#include "pages/page_manager.h"
#include "tests/support/virtual_clock_host.h"

namespace {

int key(const char* name) {
    const int k = bezel_key_index(name);
    EXPECT_GE(k, 0) << name;
    return k;
}

// One pass of the event detector as the host runs it: the bezel first, then
// the detector takes the step.
int32_t pass() {
    bezel_before_detect();
    return turn_step_take();
}

struct BezelInput : ::testing::Test {
    void SetUp() override {
        controls_init();
        bezel_init();
    }
};

TEST_F(BezelInput, KeysHoldTheirControlsLikeTheMouse) {
    const struct Row {
        const char* name;
        int32_t (*level)();
    } rows[] = {{"enter", knob_pushed_level}, {"space", knob_pushed_level}, {"a", left_pressed_level},
                {"d", right_pressed_level}};
    for (const Row& r : rows) {
        bezel_key(key(r.name), true);
        pass();
        EXPECT_EQ(r.level(), 1) << r.name;
        // The keyboard's repeat: more downs of a key already down change nothing.
        for (int i = 0; i < 5; ++i) bezel_key(key(r.name), true);
        for (int i = 0; i < 5; ++i) pass();
        EXPECT_EQ(r.level(), 1) << r.name;
        bezel_key(key(r.name), false);
        pass();
        EXPECT_EQ(r.level(), 0) << r.name;
    }
    // A control held by a key and the mouse is let go when both have.
    bezel_key(key("a"), true);
    bezel_mouse(true, 170, 400);
    for (int i = 0; i < 4; ++i) pass();
    bezel_key(key("a"), false);
    pass();
    EXPECT_EQ(left_pressed_level(), 1) << "the mouse still holds it";
    bezel_mouse(false, 170, 400);
    pass();
    EXPECT_EQ(left_pressed_level(), 0);
    // Enter and Space both push the knob: it is up when the last one is.
    bezel_key(key("enter"), true);
    bezel_key(key("space"), true);
    for (int i = 0; i < 4; ++i) pass();
    bezel_key(key("enter"), false);
    pass();
    EXPECT_EQ(knob_pushed_level(), 1);
    bezel_key(key("space"), false);
    pass();
    EXPECT_EQ(knob_pushed_level(), 0);
}

TEST_F(BezelInput, ATapIsSeenEvenWhenPressAndReleaseComeTogether) {
    // Press and release between two detector passes (a touchpad tap).
    bezel_key(key("d"), true);
    bezel_key(key("d"), false);
    int seen = 0;
    for (int i = 0; i < 10; ++i) {
        bezel_before_detect();
        seen += right_pressed_level();
    }
    EXPECT_EQ(seen, BEZEL_PRESS_PASSES_MIN);
    EXPECT_EQ(right_pressed_level(), 0);
    bezel_middle_mouse(true, 232, 422);
    bezel_middle_mouse(false, 232, 422);
    bezel_before_detect();
    EXPECT_EQ(knob_pushed_level(), 1) << "a middle click on the knob";
    // The middle button works the knob only.
    bezel_init();
    controls_init();
    bezel_middle_mouse(true, 170, 400);
    bezel_before_detect();
    EXPECT_EQ(left_pressed_level(), 0);
}

// Detents come over as the knob's turns: one after a pause at once, those
// that follow within the grouping time together as one turn when it is up.
// The wheel, the turn keys (and their repeats) and clicks on the turn zones
// all count, and none is dropped.
TEST_F(BezelInput, DetentsCloseTogetherGoOverAsOneTurn) {
    // A frame tick and the ten detector passes after it; the turns taken.
    auto tick = [] {
        bezel_frame_tick();
        std::vector<int32_t> taken;
        for (int i = 0; i < 10; ++i)
            if (const int32_t t = pass(); t != 0) taken.push_back(t);
        return taken;
    };
    auto ticks = [&](int n) {
        std::vector<int32_t> taken;
        for (int i = 0; i < n; ++i)
            for (int32_t t : tick()) taken.push_back(t);
        return taken;
    };
    using Turns = std::vector<int32_t>;

    // Single detents a pause apart stay single.
    bezel_wheel(232, 422, 1);
    EXPECT_EQ(ticks(1), Turns{1});
    EXPECT_EQ(ticks(BEZEL_TURN_GROUP_TICKS), Turns{});
    bezel_wheel(250, 390, -1);  // over the turn zones too
    EXPECT_EQ(ticks(BEZEL_TURN_GROUP_TICKS + 1), Turns{-1});

    // A brisk spin: the first at once, then what came in each group's time.
    bezel_key(key("right"), true);
    EXPECT_EQ(ticks(1), Turns{1});
    for (int i = 0; i < 4; ++i) bezel_key(key("right"), true);  // the key's repeat
    bezel_mouse(true, 250, 390);  // and a click on the right turn zone
    bezel_mouse(false, 250, 390);
    EXPECT_EQ(ticks(BEZEL_TURN_GROUP_TICKS), Turns{5});
    bezel_wheel(232, 422, 2);
    EXPECT_EQ(ticks(BEZEL_TURN_GROUP_TICKS), Turns{2});
    EXPECT_EQ(ticks(BEZEL_TURN_GROUP_TICKS + 1), Turns{}) << "the spin has ended";

    // Turned back within a group: the way forward goes over first.
    bezel_wheel(232, 422, 1);
    bezel_wheel(232, 422, 3);
    bezel_wheel(232, 422, -2);
    EXPECT_EQ(ticks(BEZEL_TURN_GROUP_TICKS + 1), (Turns{1, 3, -2}));

    // A wheel event of ten notches is one turn of ten detents; a hundred
    // go over in turns of at most TURN_STEP_MAX, all of them.
    bezel_wheel(232, 422, 10);
    EXPECT_EQ(ticks(BEZEL_TURN_GROUP_TICKS + 1), Turns{10});
    bezel_wheel(232, 422, -100);
    EXPECT_EQ(ticks(BEZEL_TURN_GROUP_TICKS + 1), (Turns{-20, -20, -20, -20, -20}));

    // Outside the knob the wheel does nothing.
    bezel_wheel(170, 400, 2);
    bezel_wheel(232, 460, 2);
    EXPECT_EQ(ticks(BEZEL_TURN_GROUP_TICKS + 1), Turns{});
}

// Through the host: a scripted-style key hold is one long push, and the
// events come out named.
TEST(BezelThroughHost, KeyHoldIsOneLongPush) {
    HostBackend backend;
    backend.show_message = [](const char*, const char*) {};
    HostOptions options;
    options.link.local_port = 0;
    ASSERT_TRUE(host_create(backend, options));
    int now_ms = 0;
    auto run_ms = [&](int ms) {
        for (const int end = now_ms + ms; now_ms < end;) {
            now_ms += 20;
            host_frame_tick();
            while (host_repaint_pending()) host_paint_pass();
            if (now_ms % 1000 == 0) host_second_tick();
        }
    };
    // The page manager's events are taken by the dispatcher in the same
    // pass; the knob-hold display-mode switch is what shows the hold.
    const DisplayMode before = display_mode();
    ASSERT_EQ(before, MODE_ATTITUDE);
    run_ms(9000);  // past the start-up screen
    host_key(bezel_key_index("enter"), true);
    for (int i = 0; i < 100; ++i) host_key(bezel_key_index("enter"), true);  // key repeat
    run_ms(3000);
    host_key(bezel_key_index("enter"), false);
    run_ms(200);
    EXPECT_EQ(display_mode(), MODE_HEADING) << "a hold of the knob switches the display mode once";
    const DisplayMode after = display_mode();
    run_ms(1000);
    EXPECT_EQ(display_mode(), after);
    host_destroy();
}

// A pilot sets SET ALT with the wheel: slow notches are 100 ft each; a brisk
// spin of 40 notches in a second takes it up 7,900 ft (the first notch at
// once, 100 ft; the next three together, a turn of step 6; then four every
// 100 ms, step 8 each: 100 + 600 + 9 x 800), and the same spin backwards
// brings it down again.
TEST(BezelThroughHost, WheelBurstSetsTheSelectedAltitudeInBigSteps) {
    std::string script =
        "1.00 down 232 422\n1.10 up 232 422\n"  // the start-up screen skipped
        "2.00 down 232 422\n2.10 up 232 422\n"  // SET BARO
        "2.50 down 232 422\n2.60 up 232 422\n";  // SET ALT
    for (int i = 0; i < 5; ++i) script += std::to_string(3.0 + 0.3 * i) + " wheel 232 422 1\n";
    for (int i = 0; i < 40; ++i) script += std::to_string(5.0 + 0.025 * i) + " wheel 232 422 1\n";
    for (int i = 0; i < 40; ++i) script += std::to_string(7.0 + 0.025 * i) + " wheel 232 422 -1\n";
    VirtualClockHost host;
    HostOptions options;
    options.link.local_port = 0;
    options.params.push_back({PARAM_USER_VIEW, 2});  // the layout with SET ALT
    host.load_script_text(script);
    host.start(options);
    host.run_to(2800);
    ASSERT_TRUE(set_alt_active());
    const int32_t start = selected_alt_ft();
    host.run_to(4800);
    EXPECT_EQ(selected_alt_ft(), start + 500) << "five slow notches";
    host.run_to(6500);
    EXPECT_EQ(selected_alt_ft(), start + 500 + 7900);
    host.run_to(8500);
    EXPECT_EQ(selected_alt_ft(), start + 500);
    host.finish();
}

}  // namespace
