// The monitors and maintenance actions of the INSTALL menu worked from the
// bezel's controls.
#include "setup/monitors.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "device/param_store.h"
#include "device/sim_devices.h"
#include "flightdata/magnetometer.h"
#include "link/gdl90_framing.h"
#include "tests/setup/menu_session.h"
#include "tests/support/golden.h"

namespace {

using Lines = std::vector<std::string>;

class Monitor : public MenuSession {
protected:
    static Lines messages()
    {
        const ValueBox& b = box();
        return {b.message[0], b.message[1], b.message[2]};
    }
    void edit(int32_t item)
    {
        open_at(item);
        push();
        ASSERT_TRUE(installer_menu_editing());
    }
};

TEST_F(Monitor, MagMonitorShowsTheCalibrationAndTheField)
{
    mag_set_offsets(1.3f, -2.5f, 3.0f);
    mag_set_scales(1.04f, 0.97f, 1.0f);
    mag_set_mount(-4.0f, 2.5f, 0.0f);
    magnetometer_task();
    open_at(31);
    EXPECT_EQ(value(), "PRESS TO VIEW");
    push();
    EXPECT_EQ(value(), "PRESS TO STOP");
    const Lines lines = messages();
    EXPECT_EQ(lines[0], "Trim RPY -4.0, 2.5, 0.0");
    EXPECT_EQ(lines[1], "1.3 -2.5 3.0 | 1.04 0.97");
    char field[32] = {};
    std::snprintf(field, sizeof field, "XYZ %.1f %.1f %.1f %3.0f", mag_level_x(), mag_level_y(), mag_level_z(),
                  mag_heading_deg());
    EXPECT_EQ(lines[2], field);
}

TEST_F(Monitor, VibrationMonitorRunsOnlyWhileShown)
{
    edit(32);
    for (int i = 0; i < 20; ++i)
        tick();
    const Lines lines = messages();
    EXPECT_NE(lines[1], "Accel    0 | Peak    0"); // twenty frame ticks of wandering
    EXPECT_EQ(lines[0], "Vibration Monitor");
    EXPECT_EQ(lines[1].substr(0, 6), "Accel ");
    EXPECT_NE(lines[1].find(" | Peak "), std::string::npos);
    EXPECT_EQ(lines[2].substr(0, 5), "Gyro ");
    push();
    EXPECT_EQ(value(), "PRESS TO VIEW");
    for (int i = 0; i < 20; ++i)
        tick();
    uint32_t peak = 1;
    EXPECT_EQ(dev_vibe_accel(&peak), 0u); // stopped: the levels and the peak stand at 0
    EXPECT_EQ(peak, 0u);
}

// RESET ZRLINK without a link module on the other end: the unit test runs no
// link transport, so nothing can go out (the host's loopback test has the
// peer that receives it).
TEST_F(Monitor, LinkResetNeedsArmingAndSaysWhenNothingWentOut)
{
    edit(36);
    EXPECT_EQ(value(), "NO");
    EXPECT_EQ(messages(), (Lines{"Wi-Fi settings will", "be restored to defaults!", "Are you sure?"}));
    EXPECT_TRUE(box().show_increase);
    EXPECT_FALSE(box().show_decrease);
    push(); // the knob push does not leave this item
    EXPECT_TRUE(installer_menu_editing());
    turn(1);
    EXPECT_EQ(value(), "YES");
    EXPECT_EQ(messages(), (Lines{"Hold RESET to", "confirm or press DONE", "to cancel."}));
    EXPECT_TRUE(box().show_decrease);
    link_peer_gdl90_set(true); // a peer was heard, but the write finds no transport
    right_hold();
    EXPECT_TRUE(installer_menu_active());
    EXPECT_EQ(value(), "NOT SENT");
    EXPECT_EQ(messages(), (Lines{"Reset not sent:", "no ZR-Link connected.", "Press DONE to exit."}));
}

TEST_F(Monitor, LinkResetHeldWithoutArmingClosesTheMenu)
{
    // Never armed, and armed then turned back: the hold closes the menu.
    for (int turns : {0, 1}) {
        start();
        edit(36);
        if (turns != 0) {
            turn(1);
            turn(-1);
            EXPECT_EQ(value(), "NO");
        }
        right_hold();
        EXPECT_FALSE(installer_menu_active()) << turns;
    }
}

class GroundTest : public Monitor {
protected:
    void SetUp() override
    {
        Monitor::SetUp();
        ASSERT_EQ(param_get(PARAM_SERIAL_2), 1); // TAMBER: the item is not greyed
        edit(37);
    }
};

TEST_F(GroundTest, ActiveOnlyOnceTheTransponderAnswers)
{
    EXPECT_EQ(value(), "PRESS TO EXIT");
    EXPECT_EQ(messages(), (Lines{"Press right button", "to enable GROUND TEST MODE", "for Tamber"}));
    right();
    EXPECT_EQ(dev_ground_test_pending(), 1);
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(messages()[0], "Connecting to Tamber...") << i;
        tick();
    }
    // Answered after a second: active, and held open while it shows.
    for (int i = 0; i < 20; ++i)
        tick();
    EXPECT_TRUE(dev_ground_test_active());
    EXPECT_EQ(messages(), (Lines{"GROUND TEST MODE active.", "Power off Tamber to", "exit GROUND TEST MODE"}));
    for (int s = 0; s < 40; ++s) {
        overlay_timeout_tick();
        frame();
    }
    EXPECT_TRUE(installer_menu_editing());
}

TEST_F(GroundTest, NoAnswerEndsTheRequestAndEveryRequestWaitsAfresh)
{
    dev_ground_test_sim_set_answering(false);
    for (int request = 0; request < 2; ++request) {
        right();
        int no_response_from = 0;
        for (int n = 1; n <= 141; ++n) {
            if (n > 1)
                tick();
            if (messages()[0] == "No Response From" && no_response_from == 0)
                no_response_from = n;
            EXPECT_NE(messages()[0], "GROUND TEST MODE active.");
        }
        // The frame of the push counts as the first after the request.
        EXPECT_EQ(no_response_from, 72) << request;
        EXPECT_EQ(messages(), (Lines{"Press right button", "to enable GROUND TEST MODE", "for Tamber"}));
        tick();
    }
}

TEST_F(GroundTest, TransponderNotConnected)
{
    dev_xpdr_sim_set_status(XPDR_STATUS_NO_COMM);
    frame();
    EXPECT_EQ(messages(), (Lines{"Not connected to", "Tamber", ""}));
    right();
    EXPECT_EQ(dev_ground_test_pending(), 0);
    // Connected again (bit 0 clear, whatever else is set).
    dev_xpdr_sim_set_status(XPDR_STATUS_NO_POSITION);
    frame();
    EXPECT_EQ(messages()[0], "Press right button");
}

// --- Reference frames: each monitor and action, the menu alone ------------------------

TEST_F(Monitor, Pictures)
{
    auto check = [this](const char* name) {
        expect_matches_golden(name, menu_picture().data(), SCREEN_W, SCREEN_H);
    };
    magnetometer_task();
    edit(31);
    check("monitors_mag_monitor");

    start();
    edit(32);
    for (int i = 0; i < 25; ++i)
        tick();
    check("monitors_vibe_monitor");

    start();
    edit(36);
    turn(1);
    check("monitors_reset_zrlink_armed");

    start();
    edit(37);
    right();
    for (int i = 0; i < 60; ++i)
        tick();
    check("monitors_tamber_gtm_active");
}

} // namespace
