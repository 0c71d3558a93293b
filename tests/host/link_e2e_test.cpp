// The link end to end over loopback: zr40sim --headless against a test peer
// and against zrlink-sim. What the instrument sends, and when; that datagrams
// from another address change nothing; a port in use.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/udp_socket.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tools/zrlink_sim/gdl90_encode.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

const std::string kZr40sim = std::string(ZR_BINARY_DIR) + "/host/zr40sim";
const std::string kZrlinkSim = std::string(ZR_BINARY_DIR) + "/tools/zrlink_sim/zrlink-sim";
const std::string kZrlinkFlood = std::string(ZR_BINARY_DIR) + "/tools/link_flood/zrlink-flood";

bool exists(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

using Udp = TestUdpSocket;
uint16_t free_port() { return free_udp_port(); }

struct Received {
    double t;  // seconds since the instrument started
    Bytes message;
};

// Deframed messages received on fd until the deadline.
std::vector<Received> collect(int fd, Clock::time_point start, double until_s) {
    std::vector<Received> got;
    Bytes buf(4096);
    for (;;) {
        const double now = std::chrono::duration<double>(Clock::now() - start).count();
        if (now >= until_s) return got;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>((until_s - now) * 1000) + 1) <= 0) continue;
        const ssize_t n = recv(fd, buf.data(), buf.size(), MSG_DONTWAIT);
        if (n <= 0) continue;
        const double t = std::chrono::duration<double>(Clock::now() - start).count();
        // One frame per datagram: flag, escaped message, flag.
        const Bytes m = gdl90enc::unframe(Bytes(buf.begin(), buf.begin() + n));
        EXPECT_EQ(buf[0], 0x7E);
        EXPECT_EQ(buf[n - 1], 0x7E);
        EXPECT_GE(m.size(), 4u);
        EXPECT_EQ(gdl90enc::crc16(m.data(), m.size() - 2), m[m.size() - 2] | (m[m.size() - 1] << 8));
        got.push_back({t, m});
    }
}

// 0x65 attitude, 0x7538 instrument data, 0x750B device information, 0x25 identification.
int kind(const Bytes& m) { return m[0] == 0x75 && m.size() > 2 ? 0x7500 | m[2] : m[0]; }

Bytes ownship_report() {
    return gdl90enc::frame(gdl90enc::report(gdl90enc::example_ownship()));
}

class LinkEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!exists(kZr40sim)) FAIL() << "build zr40sim first: " << kZr40sim;
    }
};

TEST_F(LinkEndToEnd, SilentUntilAHandledMessageThenEverySecond) {
    Udp peer("127.0.0.1");
    Udp foreign("127.0.0.2");
    ASSERT_GE(peer.fd, 0);
    ASSERT_GE(foreign.fd, 0) << "127.0.0.2 must be a local address";
    const uint16_t port = free_port();
    Child sim({kZr40sim, "--headless", "--seconds", "13", "--link-peer", "127.0.0.1:" + std::to_string(peer.port),
               "--link-port", std::to_string(port)},
              "link_e2e_silent");
    ASSERT_GT(sim.pid, 0);
    // The instrument binds its port at the end of its start-up, just before
    // its clock starts: the seconds below count from there, however long
    // the start-up took on a busy machine.
    ASSERT_TRUE(wait_until_bound(port, 10.0));
    const auto start = Clock::now();

    // Seconds 1 and 2: no handled message yet, nothing is sent (the device
    // information of the first second is attempted and lost).
    EXPECT_TRUE(collect(peer.fd, start, 2.3).empty());
    // Seconds 3 and 4: the right messages from the wrong address change nothing.
    const Bytes own = ownship_report();
    const Bytes hb = gdl90enc::frame(gdl90enc::heartbeat(100));
    for (int i = 0; i < 10; ++i) {
        foreign.send_to(port, own);
        foreign.send_to(port, hb);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(collect(peer.fd, start, 4.4).empty());

    // From the peer the ownship report is handled: every second from 5 to 12
    // brings attitude and instrument data, the identification every fifth.
    peer.send_to(port, own);
    const std::vector<Received> got = collect(peer.fd, start, 12.6);
    // Each second's messages start with the attitude; a busy machine may
    // send two seconds' messages close together when it catches up.
    std::vector<std::vector<int>> bursts;
    for (const Received& r : got) {
        if (kind(r.message) == 0x65 || bursts.empty()) bursts.emplace_back();
        bursts.back().push_back(kind(r.message));
        if (kind(r.message) == 0x7538) {
            // The device layer's attitude: roll 4.0, pitch 2.0 degrees.
            EXPECT_EQ(static_cast<int16_t>(r.message[4] << 8 | r.message[5]), 40);
            EXPECT_EQ(static_cast<int16_t>(r.message[6] << 8 | r.message[7]), 20);
        }
        if (kind(r.message) == 0x65) {
            EXPECT_EQ(static_cast<int16_t>(r.message[2] << 8 | r.message[3]), 40);
        }
    }
    ASSERT_GE(bursts.size(), 7u);
    ASSERT_LE(bursts.size(), 9u);
    std::vector<size_t> ident_at;
    for (size_t i = 0; i < bursts.size(); ++i) {
        const auto& b = bursts[i];
        ASSERT_GE(b.size(), 2u);
        EXPECT_EQ(b[0], 0x65) << "burst " << i;
        EXPECT_EQ(b[1], 0x7538) << "burst " << i;
        if (b.size() > 2) {
            EXPECT_EQ(b.size(), 3u);
            EXPECT_EQ(b[2], 0x25);
            ident_at.push_back(i);
        }
        for (int k : b) EXPECT_NE(k, 0x750B) << "device information after its first second";
    }
    ASSERT_EQ(ident_at.size(), 2u);
    EXPECT_EQ(ident_at[1] - ident_at[0], 5u);
    EXPECT_EQ(sim.wait(5.0), 0);
}

TEST_F(LinkEndToEnd, PortInUseGivesOneMessageAndRunsOn) {
    Udp holder("0.0.0.0");
    ASSERT_GE(holder.fd, 0);
    const auto start = Clock::now();
    Child sim({kZr40sim, "--headless", "--seconds", "2", "--link-port", std::to_string(holder.port)},
              "link_e2e_in_use");
    ASSERT_GT(sim.pid, 0);
    EXPECT_EQ(sim.wait(10.0), 0);
    const double ran = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_GT(ran, 1.8) << "the instrument runs on without the link";
    const std::string err = file_bytes(sim.err);
    const std::string line = "Failed to bind to socket with error " + std::to_string(EADDRINUSE);
    const size_t at = err.find(line);
    ASSERT_NE(at, std::string::npos) << err;
    EXPECT_EQ(err.find("Failed", at + 1), std::string::npos) << "exactly one message: " << err;
}

TEST_F(LinkEndToEnd, ZrlinkSimSeesTheAttitudeOnceTrafficFlows) {
    if (!exists(kZrlinkSim)) FAIL() << "build zrlink-sim first: " << kZrlinkSim;
    const uint16_t port = free_port(), module = free_port();
    // The identification goes out in the instrument's 1st and 6th second: a
    // run of 8 s has the 6th even when the module's first message comes late.
    Child sim({kZr40sim, "--headless", "--seconds", "8", "--link-peer", "127.0.0.1:" + std::to_string(module),
               "--link-port", std::to_string(port)},
              "link_e2e_zrlink_instrument");
    ASSERT_TRUE(wait_until_bound(port, 10.0));
    Child link({kZrlinkSim, "--port", std::to_string(module), "--instrument", "127.0.0.1:" + std::to_string(port),
                "--seconds", "7.5", "--traffic", "250", "--traffic-rate", "2"},
               "link_e2e_zrlink_module");
    EXPECT_EQ(link.wait(20.0), 0);
    EXPECT_EQ(sim.wait(20.0), 0);
    const std::string out = file_bytes(link.out);
    EXPECT_NE(out.find("ATTITUDE roll 4.0 pitch 2.0"), std::string::npos) << out;
    EXPECT_NE(out.find("INSTRUMENT roll 4.0 pitch 2.0 heading 360.0"), std::string::npos) << out;
    EXPECT_NE(out.find("IDENTIFICATION version 2.3.3"), std::string::npos) << out;
    EXPECT_NE(out.find(", 0 bad CRC"), std::string::npos) << out;
}

// Another address on this machine floods the instrument's port with a
// million datagrams a second while the peer sends its ownship report once a
// second: the kernel drops the flood, so the peer's first report is
// answered as if the flood were not there (within a second, as without it).
TEST_F(LinkEndToEnd, ForeignFloodDoesNotStarveThePeer) {
    if (!exists(kZrlinkFlood)) FAIL() << "build zrlink-flood first: " << kZrlinkFlood;
    const uint16_t port = free_port(), module = free_port();
    Child sim({kZr40sim, "--headless", "--seconds", "9", "--link-peer", "127.0.0.1:" + std::to_string(module),
               "--link-port", std::to_string(port)},
              "link_e2e_flood_instrument");
    ASSERT_TRUE(wait_until_bound(port, 10.0));
    Child flood({kZrlinkFlood, "--instrument", std::to_string(port), "--peer-port", std::to_string(module),
                 "--flooders", "2", "--seconds", "4"},
                "link_e2e_flood_module");
    EXPECT_EQ(flood.wait(15.0), 0) << file_bytes(flood.out) << file_bytes(flood.err);
    const std::string out = file_bytes(flood.out);
    double first = -1;
    const size_t at = out.find("first reply ");
    ASSERT_NE(at, std::string::npos) << out;
    ASSERT_EQ(std::sscanf(out.c_str() + at, "first reply %lf", &first), 1) << out;
    EXPECT_LT(first, 2.5) << out;
    EXPECT_EQ(sim.wait(15.0), 0);
}

}  // namespace
