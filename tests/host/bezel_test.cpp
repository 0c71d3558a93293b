// The keys, the wheel and quick taps on the bezel, down to the control
// levels and knob steps the event detector reads; and through the whole host
// with the events the instrument sees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/controls.h"
#include "host/host_app.h"
#include "host/window/bezel.h"
#include "pages/page_manager.h"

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

TEST_F(BezelInput, WheelAndTurnKeysHandOverOneDetentAPass) {
    // Three notches clockwise over the knob: three steps, one per pass.
    bezel_wheel(232, 422, 3);
    std::vector<int32_t> steps;
    for (int i = 0; i < 5; ++i) steps.push_back(pass());
    EXPECT_EQ(steps, (std::vector<int32_t>{1, 1, 1, 0, 0}));
    // Over the turn zones too; outside the knob nothing.
    bezel_wheel(250, 390, -1);
    EXPECT_EQ(pass(), -1);
    bezel_wheel(170, 400, 2);
    bezel_wheel(232, 460, 2);
    EXPECT_EQ(pass(), 0);
    // Each turn key press (and each repeat) is one detent.
    bezel_key(key("right"), true);
    bezel_key(key("right"), true);
    bezel_key(key("left"), true);
    EXPECT_EQ(pass(), 1);
    EXPECT_EQ(pass(), 0) << "a left and a right detent cancel";
    // A long spin is queued only up to its limit.
    bezel_wheel(232, 422, 100);
    int32_t total = 0;
    for (int i = 0; i < 50; ++i) total += pass();
    EXPECT_EQ(total, BEZEL_TURNS_QUEUED_MAX);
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

}  // namespace
