// The UDP link transport on loopback: settings, bind failure, datagram
// delivery as a byte stream, the peer filter and oversize datagrams.
#include "host/link_transport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/udp_socket.h"

#include <chrono>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_messages;

}  // namespace

// The host's message hook, captured here instead of shown.
void host_show_message(const char* title, const char* text) {
    g_messages.push_back(std::string(title) + ": " + text);
}

namespace {

using Bytes = std::vector<uint8_t>;

using TestSocket = TestUdpSocket;
uint16_t free_port() { return free_udp_port(); }

// Reads until the transport has no byte.
Bytes read_all() {
    Bytes out;
    for (;;) {
        uint8_t b = 0;
        int count = -1;
        dev_link_read_byte(0, &b, &count);
        if (count == 0) return out;
        EXPECT_EQ(count, 1);
        out.push_back(b);
    }
}

TEST(LinkSettingsParse, AcceptedValues) {
    const struct Row {
        const char* peer;
        const char* port;
        uint32_t addr;
        uint16_t peer_port, local_port;
    } rows[] = {
        {nullptr, nullptr, 0x7F000001, 4001, 4000},
        {"127.0.0.1:5000", nullptr, 0x7F000001, 5000, 4000},
        {"192.168.4.1", "4100", 0xC0A80401, 4001, 4100},
        {"127.0.0.2:1", "65535", 0x7F000002, 1, 65535},
    };
    for (const Row& r : rows) {
        LinkSettings s;
        s.peer_port = 1234;  // overwritten on success
        std::string err;
        ASSERT_TRUE(link_settings_parse(r.peer, r.port, &s, &err)) << (r.peer ? r.peer : "-") << " " << err;
        EXPECT_EQ(s.peer_addr, r.addr);
        EXPECT_EQ(s.peer_port, r.peer_port);
        EXPECT_EQ(s.local_port, r.local_port);
    }
}

TEST(LinkSettingsParse, RefusedValuesLeaveSettingsAlone) {
    const struct Row {
        const char* peer;
        const char* port;
        const char* mentions;
    } rows[] = {
        {"localhost", nullptr, "--link-peer"},        // names are not looked up
        {"1.2.3", nullptr, "--link-peer"},
        {"", nullptr, "--link-peer"},
        {"127.0.0.1:", nullptr, "--link-peer"},
        {"127.0.0.1:0", nullptr, "--link-peer"},
        {"127.0.0.1:65536", nullptr, "--link-peer"},
        {"127.0.0.1:40x1", nullptr, "--link-peer"},
        {"127.0.0.1: 4001", nullptr, "--link-peer"},
        {"127.0.0.1:4001:5", nullptr, "--link-peer"},
        {"0.0.0.0", nullptr, "--link-peer"},          // no datagram comes from it
        {"255.255.255.255", nullptr, "--link-peer"},
        {"224.0.0.1", nullptr, "--link-peer"},
        {nullptr, "0", "--link-port"},
        {nullptr, "-1", "--link-port"},
        {nullptr, "65536", "--link-port"},
        {nullptr, "4k", "--link-port"},
        {nullptr, "", "--link-port"},
        {nullptr, "+4000", "--link-port"},
    };
    for (const Row& r : rows) {
        LinkSettings s;
        s.peer_port = 1234;
        std::string err;
        EXPECT_FALSE(link_settings_parse(r.peer, r.port, &s, &err)) << (r.peer ? r.peer : r.port);
        EXPECT_NE(err.find(r.mentions), std::string::npos) << err;
        EXPECT_EQ(s.peer_port, 1234);
    }
}

class LinkTransport : public ::testing::Test {
protected:
    void SetUp() override { g_messages.clear(); }
    void TearDown() override { link_transport_close(); }
    // Transport on a free port with the peer socket as its peer.
    void open_with_peer() {
        ASSERT_GE(peer.fd, 0);
        LinkSettings s;
        s.peer_port = peer.port;
        s.local_port = free_port();
        ASSERT_TRUE(link_transport_open(s));
        local_port = s.local_port;
    }
    TestSocket peer{"127.0.0.1"};
    uint16_t local_port = 0;
};

TEST_F(LinkTransport, PortInUseShowsOneMessageAndStaysClosed) {
    TestSocket holder("0.0.0.0");
    ASSERT_GE(holder.fd, 0);
    LinkSettings s;
    s.local_port = holder.port;
    EXPECT_FALSE(link_transport_open(s));
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], "ZR-40-E Simulator: Failed to bind to socket with error " + std::to_string(EADDRINUSE));
    EXPECT_FALSE(link_transport_is_open());
    // Closed: no byte, and writing does nothing.
    EXPECT_TRUE(read_all().empty());
    const uint8_t b[2] = {1, 2};
    EXPECT_FALSE(dev_link_write(0, b, 2));
    EXPECT_EQ(g_messages.size(), 1u);
}

TEST_F(LinkTransport, SecondInstanceCannotShareThePort) {
    open_with_peer();
    TestSocket second("0.0.0.0", local_port);
    EXPECT_LT(second.fd, 0);
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(LinkTransport, DatagramsBecomeOneByteStream) {
    open_with_peer();
    peer.send_to(local_port, {1, 2, 3, 4, 5});
    Bytes got;
    for (int i = 0; i < 5; ++i) {
        uint8_t b = 0;
        int count = 0;
        dev_link_read_byte(7, &b, &count);  // any port number reads the link
        ASSERT_EQ(count, 1);
        got.push_back(b);
    }
    EXPECT_EQ(got, (Bytes{1, 2, 3, 4, 5}));
    uint8_t b = 0;
    int count = 1;
    dev_link_read_byte(0, &b, &count);
    EXPECT_EQ(count, 0);
    // Two datagrams between polls arrive in order and whole.
    peer.send_to(local_port, {10, 11});
    peer.send_to(local_port, {12});
    EXPECT_EQ(read_all(), (Bytes{10, 11, 12}));
}

TEST_F(LinkTransport, OversizeForeignAndEmptyDatagramsDeliverNothing) {
    open_with_peer();
    peer.send_to(local_port, Bytes(1601, 0xAA));  // dropped whole, not a 1600-byte prefix
    peer.send_to(local_port, {});                 // empty: no byte
    TestSocket other("127.0.0.2");
    ASSERT_GE(other.fd, 0) << "127.0.0.2 must be a local address";
    other.send_to(local_port, {0x66, 0x66});
    peer.send_to(local_port, Bytes(1600, 0x55));  // the largest that is delivered
    peer.send_to(local_port, {7});
    const Bytes got = read_all();
    ASSERT_EQ(got.size(), 1601u);
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 1600), Bytes(1600, 0x55));
    EXPECT_EQ(got.back(), 7);
    const LinkTransportStats st = link_transport_stats();
    EXPECT_EQ(st.oversize_dropped, 1u);
    // The kernel's filter drops the foreign datagram before the transport
    // sees it; the transport's own check is there for a kernel without one.
    EXPECT_TRUE(link_transport_peer_filtered());
    EXPECT_EQ(st.foreign_dropped, 0u);
    EXPECT_EQ(st.datagrams, 2u);
}

TEST_F(LinkTransport, LoopbackPeerBindsLoopbackOnly) {
    open_with_peer();
    EXPECT_EQ(link_transport_bound_address(), 0x7F000001u);
    TestSocket same("127.0.0.1", local_port);
    EXPECT_LT(same.fd, 0);
    // A peer at another loopback address is reached from 127.0.0.1 too.
    link_transport_close();
    LinkSettings s;
    s.peer_addr = 0x7F000002;
    s.local_port = free_port();
    ASSERT_TRUE(link_transport_open(s));
    EXPECT_EQ(link_transport_bound_address(), 0x7F000001u);
}

TEST_F(LinkTransport, EachWriteIsOneDatagramToThePeer) {
    open_with_peer();
    const uint8_t a[3] = {0x7E, 0x01, 0x7E};
    const uint8_t b[1] = {0x42};
    EXPECT_TRUE(dev_link_write(0, a, sizeof a));
    EXPECT_TRUE(dev_link_write(3, b, sizeof b));
    EXPECT_FALSE(dev_link_write(0, nullptr, 4));  // nothing
    EXPECT_EQ(peer.receive(), (Bytes{0x7E, 0x01, 0x7E}));
    EXPECT_EQ(peer.receive(), (Bytes{0x42}));
    EXPECT_TRUE(peer.receive().empty());
}

TEST_F(LinkTransport, EmptyPollsDoNotWait) {
    open_with_peer();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 1000; ++i) {
        uint8_t b = 0;
        int count = 1;
        dev_link_read_byte(0, &b, &count);
        ASSERT_EQ(count, 0);
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    // A receive time-out would cost at least 1000 x 1 ms; a non-blocking
    // poll microseconds, and the bound leaves room for a busy machine.
    EXPECT_LT(ms, 500.0);
}

}  // namespace
