// The transponder control head from the bezel: the session script of
// tests/data/xpdr replayed through the host as the headless runner replays
// it, with what the simulated transponder received and the frames checked
// step by step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/param_store.h"
#include "device/sim_devices.h"
#include "frame/value_box.h"
#include "gfx/pixel.h"
#include "host/host_app.h"
#include "pages/page_manager.h"
#include "setup/startup_screen.h"
#include "tests/support/golden.h"
#include "tests/support/virtual_clock_host.h"
#include "tests/support/xpdr_calls.h"
#include "xpdr/xpdr_control.h"

namespace {

struct ControlHeadSession : ::testing::Test {
    VirtualClockHost session;

    void SetUp() override {
        HostOptions options;
        options.link.local_port = 0;  // any free port
        // The transponder on serial 2, the attitude view without fields, the
        // demonstration flight off so the attitude stands still.
        options.params = {{PARAM_SERIAL_2, 1}, {PARAM_USER_VIEW, 3}, {PARAM_DEMO_MODE, 0}};
        session.load_script(ZR_SOURCE_DIR "/tests/data/xpdr/control_head_session.txt");
        session.start(options);
    }
    void TearDown() override { session.finish(); }
    void run_to(double seconds) { session.run_to(static_cast<uint64_t>(seconds * 1000.0 + 0.5)); }
    static std::string box_value() { return value_box_get().value; }
};

TEST_F(ControlHeadSession, SquawkFlightIdIdentAndModeFromTheBezel) {
    run_to(1.5);  // the start-up screen ended by the knob
    ASSERT_TRUE(startup_done());
    EXPECT_EQ(xpdr_calls_take(), XpdrCalls{"S1200"});  // the view loads the VFR code once
    EXPECT_FALSE(xpdr_page_is_open());

    run_to(2.1);
    ASSERT_EQ(xpdr_control_get().page, XPDR_PAGE_SQUAWK);
    EXPECT_TRUE(xpdr_control_get().editing);
    EXPECT_EQ(box_value(), "1200");
    EXPECT_EQ(xpdr_calls_take(), (XpdrCalls{"S1200", "F''"}));

    run_to(3.9);  // 7000 entered, the second digit still being edited
    EXPECT_EQ(box_value(), "7000");
    EXPECT_EQ(xpdr_control_get().cursor, 1);
    EXPECT_EQ(xpdr_calls_take(), XpdrCalls{});  // nothing sent while turning
    EXPECT_EQ(dev_squawk(), 1200);
    expect_matches_golden("xpdr_squawk_entry", host_display_frame(), SCREEN_W, SCREEN_H);

    run_to(5.0);  // the knob hold
    EXPECT_EQ(xpdr_control_get().page, XPDR_PAGE_FLIGHT_ID);
    EXPECT_EQ(xpdr_calls_take(), XpdrCalls{"S7000"});
    EXPECT_EQ(dev_squawk(), 7000);
    EXPECT_EQ(display_mode(), MODE_ATTITUDE);  // the hold stayed on the page

    run_to(7.5);  // ABC, the C still being edited
    EXPECT_EQ(box_value(), "ABC     ");
    EXPECT_EQ(xpdr_calls_take(), XpdrCalls{});
    expect_matches_golden("xpdr_flight_id_entry", host_display_frame(), SCREEN_W, SCREEN_H);

    run_to(8.5);  // DONE
    EXPECT_FALSE(xpdr_page_is_open());
    EXPECT_EQ(xpdr_calls_take(), (XpdrCalls{"S7000", "F'ABC'"}));
    EXPECT_STREQ(dev_flight_id(), "ABC");
    EXPECT_EQ(box_value(), "");

    run_to(9.5);  // IDENT
    EXPECT_EQ(xpdr_calls_take(), XpdrCalls{"I1"});
    EXPECT_TRUE(dev_ident_active());
    expect_matches_golden("xpdr_ident", host_display_frame(), SCREEN_W, SCREEN_H);

    run_to(12.0);  // the page opened, the mode stepped round, DONE
    EXPECT_EQ(xpdr_calls_take(), (XpdrCalls{"S7000", "F'ABC'", "M0", "M1", "M2", "S7000", "F'ABC'"}));
    EXPECT_EQ(dev_xpdr_mode(), 2);
    EXPECT_FALSE(xpdr_page_is_open());
    EXPECT_TRUE(dev_ident_active());

    // Eighteen seconds after the button the IDENT has run out; the overlay
    // time-out sends nothing again to a closed page.
    run_to(27.5);
    EXPECT_FALSE(dev_ident_active());
    run_to(45.0);
    EXPECT_EQ(xpdr_calls_take(), XpdrCalls{});
    EXPECT_EQ(dev_squawk(), 7000);
}

}  // namespace
