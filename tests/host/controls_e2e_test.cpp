// Clicks on the bezel through the whole chain: mouse handler, control
// levels, event detector on the paint passes, dispatcher, instrument state.
#include <gtest/gtest.h>

#include "device/param_store.h"
#include "host/host_app.h"
#include "pages/page_manager.h"
#include "setup/startup_screen.h"

namespace {

struct ControlsThroughHost : ::testing::Test {
    uint64_t now_ms = 0;
    void SetUp() override {
        HostBackend backend;
        backend.show_message = [](const char*, const char*) {};
        HostOptions options;
        options.link.local_port = 0;  // any free port
        ASSERT_TRUE(host_create(backend, options));
        host_paint_pass();
    }
    void TearDown() override { host_destroy(); }
    // Simulated time as the backends run it: a frame tick and its paint
    // passes every 20 ms, the second tick every 1000 ms.
    void run_ms(uint64_t ms) {
        for (uint64_t end = now_ms + ms; now_ms < end;) {
            now_ms += 20;
            host_frame_tick();
            while (host_repaint_pending()) host_paint_pass();
            if (now_ms % 1000 == 0) host_second_tick();
        }
    }
    void click(int x, int y, uint64_t hold_ms = 60) {
        host_mouse(true, x, y);
        run_ms(hold_ms);
        host_mouse(false, x, y);
        run_ms(60);
    }
};

constexpr int KNOB_X = 232, KNOB_Y = 422;
constexpr int TURN_RIGHT_X = 250, TURN_Y = 390;

TEST_F(ControlsThroughHost, KnobPushEndsStartUpScreenAndTurnsDoNot) {
    run_ms(200);
    EXPECT_FALSE(startup_done());
    click(TURN_RIGHT_X, TURN_Y);  // a turn is not a push
    EXPECT_FALSE(startup_done());
    click(KNOB_X, KNOB_Y);
    EXPECT_TRUE(startup_done());
}

TEST_F(ControlsThroughHost, StartUpScreenEndsByItselfAfterEightSeconds) {
    run_ms(7000);
    EXPECT_FALSE(startup_done());
    run_ms(1000);
    EXPECT_TRUE(startup_done());
}

TEST_F(ControlsThroughHost, HoldingTheKnobCyclesTheDisplayModes) {
    click(KNOB_X, KNOB_Y);  // past the start-up screen
    ASSERT_EQ(display_mode(), MODE_ATTITUDE);
    click(KNOB_X, KNOB_Y, 400);  // 100 passes is 0.2 s
    EXPECT_EQ(display_mode(), MODE_HEADING);
    EXPECT_EQ(param_get(PARAM_UNIT_FUNCTION), 1);
    ASSERT_EQ(param_get(PARAM_SERIAL_3), 1);  // the link module is installed by default
    click(KNOB_X, KNOB_Y, 400);
    EXPECT_EQ(display_mode(), MODE_TRAFFIC);
    EXPECT_EQ(param_get(PARAM_UNIT_FUNCTION), 4);
    click(KNOB_X, KNOB_Y, 400);
    EXPECT_EQ(display_mode(), MODE_ATTITUDE);
    EXPECT_EQ(param_get(PARAM_UNIT_FUNCTION), 0);
    // A short push is no hold: the mode stays.
    click(KNOB_X, KNOB_Y, 60);
    EXPECT_EQ(display_mode(), MODE_ATTITUDE);
}

}  // namespace
