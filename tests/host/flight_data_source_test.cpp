// A flight simulator through the host, on a virtual clock, with packets sent
// over loopback: the sensors and the GPS input follow it, damaged packets
// change nothing, a silence of a second fails the sensors and is said once,
// and demonstration mode is off for the run while the stored setting stays.
#include "host/flight_sources/flight_data_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "device/flight_input.h"
#include "device/param_store.h"
#include "device/sim_devices.h"
#include "flightdata/demo_data.h"
#include "gps/gps_nav_store.h"
#include "host/recording/recording_format.h"
#include "host/recording/replay.h"
#include "tests/support/text_search.h"
#include "tests/support/drawn_slip_ball.h"
#include "tests/support/udp_socket.h"
#include "tests/support/virtual_clock_host.h"
#include "tests/support/xplane_packet.h"

namespace {

// roll, pitch, heading true, heading magnetic, IAS, TAS, pressure altitude,
// vertical speed, slip, load factor, AOA, OAT, latitude, longitude, track,
// ground speed, pressure setting, altitude.
std::string fgfs_line(double roll, double baro = 29.92) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "%.3f,5.000,10.000,8.000,110.00,115.00,3000.0,700.0,-0.250,1.155,4.62,9.0,52.3000000,4.7600000,"
                  "10.00,115.00,%.2f,3010.0\n",
                  roll, baro);
    return line;
}

// The same line with the slip ball field set.
std::string fgfs_line_with_slip(double slip) {
    std::string line = fgfs_line(0.0);
    const size_t at = line.find("-0.250");
    return line.replace(at, 6, std::to_string(slip));
}

std::vector<uint8_t> bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

struct FlightThroughHost : ::testing::Test, VirtualClockHost {
    TestUdpSocket sender;
    uint16_t port = 0;
    // Sent every 40 ms of virtual time while set (25 Hz, as FlightGear is told).
    std::function<std::vector<uint8_t>()> stream;

    void start(FlightDataKind kind, bool flight_data = true, uint32_t peer = 0) {
        port = free_udp_port();
        HostOptions options;
        options.link.local_port = 0;
        if (flight_data) {
            options.flight_data.kind = kind;
            options.flight_data.port = port;
            options.flight_data.peer_addr = peer;
        }
        each_tick = [this](uint64_t now) {
            if (stream && now % 40 == 0) sender.send_to(port, stream());
        };
        VirtualClockHost::start(options);
    }
};

TEST_F(FlightThroughHost, FlightGearDrivesSensorsAndGpsThroughDamageAndSilence) {
    start(FlightDataKind::FlightGear);
    int k = 0;
    // Every fifth packet is damaged: a short line, binary junk, an absurd roll.
    stream = [&]() {
        ++k;
        if (k % 5 == 1) return bytes("1,2,3\n");
        if (k % 5 == 2) return std::vector<uint8_t>{0xFF, 0x00, 0x7E, 0x01};
        if (k % 5 == 3) return bytes(fgfs_line(999.0));
        return bytes(fgfs_line(30.0));
    };
    run_to(3000);
    EXPECT_EQ(dev_roll(), 30.0f);
    EXPECT_EQ(dev_pitch(), 5.0f);
    EXPECT_EQ(dev_heading(), 8.0f);
    EXPECT_EQ(dev_attitude_valid(), 1);
    EXPECT_TRUE(dev_air_data_valid());
    // Its position reaches the GPS input as sentences: 10 true less 2 east.
    EXPECT_TRUE(gps_nav_position_valid());
    EXPECT_NEAR(gps_nav_latitude_deg(), 52.3, 1e-4);
    EXPECT_NEAR(gps_nav_longitude_deg(), 4.76, 1e-4);
    EXPECT_EQ(gps_nav_track_deg(), 8.0f);
    EXPECT_EQ(gps_nav_ground_speed_kt(), 115);

    stream = nullptr;  // the simulator stops
    run_to(3900);
    EXPECT_EQ(dev_attitude_valid(), 1);  // not yet a second
    run_to(4200);
    EXPECT_EQ(dev_attitude_valid(), 0);
    EXPECT_EQ(dev_alignment_complete(), 0);
    EXPECT_FALSE(dev_air_data_valid());
    run_to(8000);
    stream = [&]() { return bytes(fgfs_line(-15.0)); };
    run_to(9000);
    EXPECT_EQ(dev_attitude_valid(), 1);
    EXPECT_EQ(dev_roll(), -15.0f);
    const FlightDataStats stats = flight_data_stats();
    finish();
    // 75 packets in the first 3 s, 3 in 5 taken (the absurd roll drops only the
    // roll), then 25 good ones.
    EXPECT_EQ(stats.packets, 45u + 25u);
    EXPECT_EQ(stats.refused, 30u);  // the short lines and the junk
    EXPECT_EQ(count_of(said, "FLIGHT DATA: listening for FlightGear on 127.0.0.1 UDP port " + std::to_string(port) +
                                 "; DEMO MODE is off for this run"),
              1u)
        << said;
    EXPECT_EQ(count_of(said, "FLIGHT DATA: receiving FlightGear"), 1u) << said;
    EXPECT_EQ(count_of(said, "ignoring packets that are not FlightGear lines"), 1u) << said;
    EXPECT_EQ(count_of(said, "FLIGHT DATA: no data from FlightGear for 1 s"), 1u) << said;
    EXPECT_EQ(count_of(said, "FLIGHT DATA: FlightGear data again"), 1u) << said;
}

TEST_F(FlightThroughHost, SimulatorsPressureSettingIsFollowedWhenItChanges) {
    start(FlightDataKind::FlightGear);
    double baro = 30.12;
    stream = [&]() { return bytes(fgfs_line(0.0, baro)); };
    run_to(200);
    EXPECT_FLOAT_EQ(dev_baro_setting(), 30.12f);
    dev_baro_adjust(-10);  // the pilot sets 30.02 on the instrument
    run_to(400);
    EXPECT_FLOAT_EQ(dev_baro_setting(), 30.02f);  // the simulator's setting has not changed
    baro = 29.92;
    run_to(600);
    EXPECT_FLOAT_EQ(dev_baro_setting(), 29.92f);
    finish();
}

TEST_F(FlightThroughHost, XPlaneDataPacketsDriveTheSensors) {
    start(FlightDataKind::XPlane);
    stream = []() {
        XplanePacket p;
        p.record(17, {-3.0f, -25.0f, 181.0f, 179.5f}).record(3, {95.0f, -999, 99.0f, 101.0f});
        return p.bytes;
    };
    run_to(1000);
    EXPECT_EQ(dev_roll(), -25.0f);
    EXPECT_EQ(dev_pitch(), -3.0f);
    EXPECT_EQ(dev_heading(), 179.5f);
    EXPECT_EQ(dev_ias(), 95.0f);
    EXPECT_TRUE(dev_ias_valid());
    EXPECT_FALSE(dev_air_data_valid());  // no pressure altitude in these packets
    finish();
    EXPECT_EQ(count_of(said, "FLIGHT DATA: receiving X-Plane"), 1u) << said;
}

// The cyan "DEMO1" tag of the start-up screen, top centre of the display.
int demo_tag_pixels() {
    const Pixel* f = host_display_frame();
    int n = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 130; x < 190; ++x) {
            const Pixel p = f[x + SCREEN_W * y];
            if (((p >> 16) & 0xFF) < 0x40 && ((p >> 8) & 0xFF) > 0xA0 && (p & 0xFF) > 0xA0) ++n;
        }
    return n;
}

TEST_F(FlightThroughHost, DemonstrationIsOffForTheRunAndItsResetIgnored) {
    // The demonstration flight steps every frame either way; only its reset
    // (both buttons held) tells the two runs apart.
    float after[2] = {};
    for (const bool flight_data : {false, true}) {
        start(FlightDataKind::FlightGear, flight_data);
        run_to(1000);
        const int tag = demo_tag_pixels();
        EXPECT_EQ(param_get(PARAM_DEMO_MODE), 1) << "the stored setting is kept";
        EXPECT_EQ(demo_mode_in_force(), flight_data ? 0 : 1);
        EXPECT_EQ(demo_nav_in_use(), !flight_data);
        run_to(20000);
        host_mouse(true, 176, 404);
        host_mouse(true, 291, 404);
        run_to(21500);
        host_mouse(false, 176, 404);
        host_mouse(false, 291, 404);
        after[flight_data] = demo_roll_get();
        finish();
        if (flight_data) {
            EXPECT_EQ(tag, 0) << "no DEMO1 tag while the simulator flies";
        } else {
            EXPECT_GT(tag, 5) << "the DEMO1 tag";
        }
    }
    EXPECT_NE(after[0], after[1]) << "the reset ran in both runs, or in neither";
}

// A skid in each simulator's own terms reaches the instrument's ball on the
// side the simulator's ball is on, as far along the tube: FlightGear's ball
// reads positive to the left and stops at 1.623, X-Plane's is in degrees to
// the right and stops at 8. A ball past a simulator's stop rests at the
// instrument's. The ball travels 42 columns either way.
TEST_F(FlightThroughHost, SkidMovesTheBallToTheSimulatorsSideAndShare) {
    struct Row {
        FlightDataKind kind;
        float slip;   // the simulator's own value
        double share; // of the way to the instrument's stop, right positive
    };
    static const Row rows[] = {
        {FlightDataKind::FlightGear, 0.905f, -0.905 / 1.623},  // right rudder: FlightGear's ball left
        {FlightDataKind::FlightGear, -0.5f, 0.5 / 1.623},
        {FlightDataKind::FlightGear, -2.4f, 1.0},  // past its stop
        {FlightDataKind::XPlane, 4.0f, 0.5},
        {FlightDataKind::XPlane, -12.0f, -1.0},
    };
    for (const Row& r : rows) {
        start(r.kind);
        stream = [&]() {
            if (r.kind == FlightDataKind::FlightGear) return bytes(fgfs_line_with_slip(r.slip));
            XplanePacket p;
            p.record(17, {2.0f, 0.0f, 10.0f, 8.0f}).record(18, {4.0f, 0.0f, 10.0f, 0.0f, -999, -999, -999, r.slip});
            return p.bytes;
        };
        run_to(11000);  // past the start-up screen, the ball settled
        const char* name = r.kind == FlightDataKind::FlightGear ? "FlightGear" : "X-Plane";
        const double reading = std::clamp(r.share, -1.0, 1.0) * FLIGHT_SLIP_AT_STOP;
        if (std::fabs(r.share) < 1.0) {
            EXPECT_NEAR(dev_slip(), reading, 0.01) << name << " " << r.slip;
        }
        EXPECT_NEAR(drawn_slip_ball_offset(), r.share * 42.0, 1.5) << name << " " << r.slip;
        finish();
    }
}

// A flood from another address: count copies of one datagram, in batches,
// as fast as the kernel takes them.
void flood_from(const TestUdpSocket& from, uint16_t port, const std::vector<uint8_t>& d, int count) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    constexpr int kBatch = 64;
    iovec iov[kBatch];
    mmsghdr msgs[kBatch];
    for (int i = 0; i < kBatch; ++i) {
        iov[i] = {const_cast<uint8_t*>(d.data()), d.size()};
        msgs[i] = {};
        msgs[i].msg_hdr.msg_name = &to;
        msgs[i].msg_hdr.msg_namelen = sizeof to;
        msgs[i].msg_hdr.msg_iov = &iov[i];
        msgs[i].msg_hdr.msg_iovlen = 1;
    }
    for (int sent = 0; sent < count;) {
        const int n = sendmmsg(from.fd, msgs, static_cast<unsigned>(std::min(kBatch, count - sent)), 0);
        if (n <= 0) return;
        sent += n;
    }
}

// A flood from another address on this machine neither reaches the sensors
// nor crowds the simulator's packets out of the socket: 25,000 lines a
// second from 127.0.0.2 that would bank the aircraft 99 degrees, while the
// simulator sends 25 a second from 127.0.0.1, or from the named peer. Every
// one of the simulator's lines arrives, the flood's never do, and the
// sensors never read as failed.
TEST_F(FlightThroughHost, FloodFromAnotherAddressNeitherReachesNorStarvesTheSensors) {
    struct Row {
        const char* simulator;
        uint32_t peer;  // --flight-data-peer, 0 for none
    };
    static const Row rows[] = {{"127.0.0.1", 0}, {"127.0.0.3", 0x7F000003}};
    for (const Row& r : rows) {
        TestUdpSocket simulator(r.simulator), stranger("127.0.0.2");
        ASSERT_GE(simulator.fd, 0);
        ASSERT_GE(stranger.fd, 0) << "127.0.0.2 must be a local address";
        start(FlightDataKind::FlightGear, true, r.peer);
        int sent = 0;
        bool failed = false;
        each_tick = [&](uint64_t now) {
            flood_from(stranger, port, bytes(fgfs_line(99.0)), 500);
            if (now % 40 == 0) {
                simulator.send_to(port, bytes(fgfs_line(30.0)));
                ++sent;
            }
            if (now > 200 && dev_attitude_valid() != 1) failed = true;
        };
        run_to(4000);
        const FlightDataStats st = flight_data_stats();
        EXPECT_TRUE(flight_data_senders_filtered()) << r.simulator;
        EXPECT_EQ(st.packets, static_cast<uint64_t>(sent)) << r.simulator;
        EXPECT_EQ(st.foreign, 0u) << "the kernel drops the flood before the source sees it";
        EXPECT_EQ(dev_roll(), 30.0f) << r.simulator;
        EXPECT_FALSE(failed) << r.simulator;
        finish();
        EXPECT_EQ(count_of(said, "no data from FlightGear"), 0u) << said;
    }
}

// A recording from outside whose flight datagram keeps fewer bytes than it
// says it had is a datagram too long to keep, not the kept bytes with the
// rest of the buffer (an earlier datagram's) after them.
TEST(FlightDataReplay, DatagramKeptShortIsTooLongNotMixedWithTheOneBefore) {
    const std::string whole = fgfs_line(10.0);
    const std::string next = fgfs_line(20.0);
    std::vector<uint8_t> b;
    recording_begin(&b);
    record_append_bytes(&b, RecordKind::Version, "1", 1);
    record_append_bytes(&b, RecordKind::Options, "", 0);
    record_append_bytes(&b, RecordKind::Stores, nullptr, 0);
    record_append_start(&b, 0, false, 0);
    Record tick;
    tick.kind = RecordKind::FrameTick;
    tick.clock_ms = 20;
    record_append_call(&b, tick, 0);
    const auto* w = reinterpret_cast<const uint8_t*>(whole.data());
    record_append_datagram(&b, RecordKind::FlightDatagram, 0x7F000001, 5000, static_cast<uint32_t>(whole.size()), w,
                           whole.size());
    tick.clock_ms = 40;
    record_append_call(&b, tick, 20);
    // Ten bytes kept ("20.000,5.0") of a line as long as the first.
    record_append_datagram(&b, RecordKind::FlightDatagram, 0x7F000001, 5000, static_cast<uint32_t>(next.size()),
                           reinterpret_cast<const uint8_t*>(next.data()), 10);
    record_append_end(&b, 0, false, 0);
    std::string error;
    ASSERT_TRUE(replay_load_bytes(b, false, &error)) << error;
    FlightDataSettings settings;
    settings.kind = FlightDataKind::FlightGear;
    flight_data_open(settings, 0);
    Record call;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(replay_next_call(&call));
        flight_data_poll(call.clock_ms);
    }
    EXPECT_EQ(flight_data_stats().packets, 1u);
    EXPECT_EQ(flight_data_stats().oversize, 1u);
    flight_data_close();
    replay_close();
}

}  // namespace
