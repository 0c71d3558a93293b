// The INSTALL menu's procedures end to end through the host: the input
// scripts of tests/data/calibration replayed on a virtual clock as the
// headless runner replays them, with the host's real link socket, checked
// against what the value box shows and what the stores hold on the way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/param_store.h"
#include "device/sim_devices.h"
#include "flightdata/compass_cal.h"
#include "flightdata/magnetometer.h"
#include "frame/value_box.h"
#include "host/host_app.h"
#include "setup/installer_menu.h"
#include "tests/support/udp_socket.h"
#include "tests/support/virtual_clock_host.h"
#include "tools/zrlink_sim/gdl90_encode.h"

namespace {

const std::string kScripts = std::string(ZR_SOURCE_DIR) + "/tests/data/calibration/";

std::string value() { return value_box_get().value; }
std::string message(int line) { return value_box_get().message[line]; }

struct CalibrationThroughHost : ::testing::Test {
    VirtualClockHost host;
    void start(const char* script, HostOptions options) {
        host.load_script(kScripts + script);
        options.link.local_port = 0;  // any free port
        host.start(options);
    }
    void TearDown() override { host.finish(); }
};

TEST_F(CalibrationThroughHost, CompassRoseTwelveSectorsToComplete) {
    HostOptions options;
    options.params = {{PARAM_SERIAL_4, 1}};
    options.turn_deg_per_s = 3.0f;
    start("compass_rose.txt", options);

    host.run_to(7200);
    ASSERT_TRUE(installer_menu_editing());
    EXPECT_EQ(value(), "PRESS CALIB");
    host.run_to(8000);  // CALIB
    EXPECT_EQ(mag_cal_state(), MAG_CAL_COLLECTING);
    EXPECT_EQ(message(0), "Orient aircraft to ");
    EXPECT_EQ(message(1), "360 deg");
    host.run_to(13000);  // sector 0 collecting
    EXPECT_EQ(value(), "360 deg");
    EXPECT_EQ(message(2).substr(0, 5), "1/12 ");
    host.run_to(19000);  // sector 0 done, turned 31.5 degrees since it began
    EXPECT_EQ(message(1), "30 deg");
    EXPECT_EQ(value().substr(0, 2), "<<");
    host.run_to(130000);
    EXPECT_EQ(message(2).substr(0, 6), "12/12 ");

    host.run_to(141000);
    EXPECT_EQ(mag_cal_state(), MAG_CAL_DONE);
    EXPECT_EQ(value(), "COMPLETE");
    EXPECT_EQ(message(1), "successfully completed");
    EXPECT_NE(cal_get(22), 0);  // the remote unit's offsets and scales, stored
    EXPECT_NE(cal_get(25), 0);
    EXPECT_TRUE(mag_calibrated());

    host.run_to(144000);  // DONE
    EXPECT_FALSE(installer_menu_active());
    EXPECT_TRUE(mag_heading_valid());
}

TEST_F(CalibrationThroughHost, GyroCalibrationToComplete) {
    start("gyro_cal.txt", HostOptions{});
    host.run_to(1000);
    dev_tick_advance(20000);  // the first 200 seconds of warm-up have passed
    host.run_to(7300);
    ASSERT_TRUE(installer_menu_editing());
    EXPECT_EQ(value(), "PRESS CALIB");
    host.run_to(8000);  // CALIB
    EXPECT_EQ(value(), "STABILIZE");
    host.run_to(10000);
    EXPECT_EQ(value(), "CALIBRATING..");
    EXPECT_EQ(message(0), "Calibration in progress");
    host.run_to(14500);
    EXPECT_EQ(value(), "COMPLETE");
    EXPECT_EQ(value_box_get().message_colour, 0xFF00FF00u);
    host.run_to(15500);  // DONE
    EXPECT_FALSE(installer_menu_active());
}

TEST_F(CalibrationThroughHost, PitotZeroCancelledThenCompleted) {
    HostOptions options;
    options.params = {{PARAM_IAS_TRIM, 5}};
    start("pitot_zero_cancel.txt", options);
    host.run_to(5200);
    ASSERT_TRUE(installer_menu_editing());
    EXPECT_EQ(message(0), "Uncover Pitot.");
    host.run_to(5800);  // ZERO: measuring
    EXPECT_EQ(dev_pitot_zero_state(), 1);
    EXPECT_EQ(message(0), "Measuring...");
    host.run_to(6500);  // CANCEL
    EXPECT_FALSE(installer_menu_active());
    EXPECT_EQ(dev_pitot_zero_state(), 0);
    EXPECT_EQ(param_get(PARAM_IAS_TRIM), 5);

    host.run_to(13500);
    EXPECT_EQ(value(), "PRESS TO EXIT");
    EXPECT_EQ(message(0), "Measurement Complete");
    EXPECT_EQ(message(1), "P-S Difference 0.4");
    EXPECT_EQ(param_get(PARAM_IAS_TRIM), 0);
    host.run_to(15000);
    EXPECT_FALSE(installer_menu_active());
}

// The link module's side: a loopback peer that speaks first, so the
// instrument sends to it, and counts the reset commands it receives.
struct ResetThroughHost : CalibrationThroughHost {
    TestUdpSocket peer{"127.0.0.1"};
    uint16_t port = 0;
    int resets = 0;

    void start_with_peer(bool hello) {
        ASSERT_GE(peer.fd, 0);
        port = free_udp_port();
        host.load_script(kScripts + "reset_zrlink.txt");
        HostOptions options;
        options.link.peer_port = peer.port;
        options.link.local_port = port;
        host.start(options);
        if (hello) peer.send_to(port, gdl90enc::frame(gdl90enc::report(gdl90enc::example_ownship())));
    }
    // Runs on, counting the reset commands among what the peer received.
    void run_to(uint64_t ms) {
        host.run_to(ms);
        for (std::vector<uint8_t> d = peer.receive(); !d.empty(); d = peer.receive()) {
            const std::vector<uint8_t> m = gdl90enc::unframe(d);
            // Message 117, type 0x0F (command), command 26: reset.
            if (m.size() >= 6 && m[0] == 117 && m[2] == 0x0F && m[4] == 26) ++resets;
        }
    }
};

TEST_F(ResetThroughHost, SentOnlyWhenArmedAndHeld) {
    start_with_peer(true);
    run_to(8000);  // held without arming
    EXPECT_FALSE(installer_menu_active());
    run_to(19000);  // armed, disarmed, held
    EXPECT_FALSE(installer_menu_active());
    EXPECT_EQ(resets, 0);
    run_to(28500);  // armed and held
    EXPECT_TRUE(installer_menu_editing());
    EXPECT_EQ(value(), "COMPLETE");
    EXPECT_EQ(message(0), "Reset initiated.");
    EXPECT_EQ(resets, 1);
    run_to(31000);  // DONE
    EXPECT_FALSE(installer_menu_active());
    EXPECT_EQ(resets, 1);
}

TEST_F(ResetThroughHost, NothingToSendToIsSaid) {
    start_with_peer(false);  // the peer never speaks: no link module known
    run_to(28500);
    EXPECT_EQ(value(), "NOT SENT");
    EXPECT_EQ(message(0), "Reset not sent:");
    EXPECT_EQ(resets, 0);
}

}  // namespace
