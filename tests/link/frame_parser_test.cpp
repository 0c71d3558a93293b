// GDL90 framing: CRC, the receive state machine, sending, and the 20 ms
// receive routine over a fake byte port.
#include "link/frame_parser.h"
#include "link/gdl90_framing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/link_messages.h"
#include "link/link_status.h"
#include "tests/link/fake_link_port.h"
#include "tools/zrlink_sim/gdl90_encode.h"
#include "traffic/traffic_store.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Feeds bytes to a fresh parser and returns every delivered frame.
std::vector<Bytes> feed_all(const Bytes& in) {
    static uint8_t buffer[LINK_FRAME_BUFFER];
    LinkFrameParser p{};
    std::vector<Bytes> frames;
    for (uint8_t c : in) {
        if (link_frame_feed(c, buffer, &p)) frames.emplace_back(buffer, buffer + p.length);
    }
    return frames;
}

TEST(Gdl90Crc, CheckValueAndTableEnds) {
    const Bytes digits = text("123456789");
    EXPECT_EQ(gdl90_crc16(digits.data(), digits.size()), 0xBEEF);
    // A message b, 0, 0 leaves T[b] in the register: the table's known entries.
    const struct { uint8_t b; uint16_t t; } rows[] = {
        {0x00, 0x0000}, {0x01, 0x1021}, {0x02, 0x2042}, {0x03, 0x3063}, {0xFF, 0x1EF0}};
    for (const auto& r : rows) {
        const uint8_t m[3] = {r.b, 0x00, 0x00};
        EXPECT_EQ(gdl90_crc16(m, 3), r.t) << int(r.b);
    }
    // Against a bitwise implementation over every byte value.
    Bytes all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(gdl90_crc16(all.data(), all.size()), gdl90enc::crc16(all.data(), all.size()));
}

TEST(Gdl90Crc, AppendThenCheckAndRejections) {
    uint8_t m[6] = {0x0A, 0x11, 0x22, 0x33, 0, 0};
    gdl90_crc_append(m, sizeof m);
    const uint16_t crc = gdl90enc::crc16(m, 4);
    EXPECT_EQ(m[4], crc & 0xFF);  // low byte first
    EXPECT_EQ(m[5], crc >> 8);
    EXPECT_TRUE(gdl90_crc_check(m, sizeof m));
    std::swap(m[4], m[5]);
    EXPECT_FALSE(gdl90_crc_check(m, sizeof m));
    EXPECT_FALSE(gdl90_crc_check(nullptr, 6));
    // Three zero bytes have a matching CRC of 0 but are below the 4-byte minimum.
    const uint8_t tiny[3] = {0, 0, 0};
    EXPECT_FALSE(gdl90_crc_check(tiny, 3));
    const uint8_t four[4] = {0, 0, 0, 0};
    EXPECT_TRUE(gdl90_crc_check(four, 4));
}

TEST(LinkFrameFeed, StateMachineCases) {
    const Bytes a = {0x0A, 0x01, 0x02};
    const Bytes b = {0x14, 0x03};
    const struct Case {
        const char* what;
        Bytes in;
        std::vector<Bytes> out;
    } cases[] = {
        {"one frame", cat({{0x7E}, a, {0x7E}}), {a}},
        {"idle fill before it changes nothing", cat({{0x7E, 0x7E, 0x7E, 0x7E}, a, {0x7E}}), {a}},
        {"closing flag does not open the next frame", cat({{0x7E}, a, {0x7E}, b, {0x7E}}), {a}},
        {"flag after the discarded bytes opens a frame", cat({{0x7E}, a, {0x7E}, b, {0x7E}, b, {0x7E}}), {a, b}},
        {"back-to-back frames with their own flags", cat({{0x7E}, a, {0x7E, 0x7E}, b, {0x7E}}), {a, b}},
        {"7D 5E stores 7E, 7D 5D stores 7D", {0x7E, 0x01, 0x7D, 0x5E, 0x7D, 0x5D, 0x7E}, {{0x01, 0x7E, 0x7D}}},
        {"7D then 7E stores 5E and the frame goes on", {0x7E, 0x01, 0x7D, 0x7E, 0x02, 0x7E}, {{0x01, 0x5E, 0x02}}},
        {"bytes before any flag are dropped", cat({{0x01, 0x02, 0x7D}, {0x7E}, a, {0x7E}}), {a}},
        {"text line swallows a flag", cat({text("$GPRMC,1"), {0x7E}, a, {0x7E}, text("\r\n")}), {}},
        {"frame after a CR LF line", cat({text("$X\r\n"), {0x7E}, a, {0x7E}}), {a}},
        {"LF CR also ends a line", cat({text("$X\n\r"), {0x7E}, a, {0x7E}}), {a}},
        {"CR CR does not end a line", cat({text("$X\r\r"), {0x7E}, a, {0x7E}}), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(feed_all(c.in), c.out) << c.what;
    }
}

TEST(LinkFrameFeed, LengthLimitAbandonsAndResynchronises) {
    const Bytes a = {0x0A, 0x01};
    for (const size_t n : {size_t{561}, size_t{562}, size_t{2000}}) {
        const Bytes big(n, 0x33);
        const auto frames = feed_all(cat({{0x7E}, big, {0x7E}, {0x7E}, a, {0x7E}}));
        if (n <= LINK_FRAME_MAX) {
            ASSERT_EQ(frames.size(), 2u) << n;
            EXPECT_EQ(frames[0].size(), n);
        } else {
            // Never delivered; the frame after the next flag seen in idle is.
            ASSERT_EQ(frames.size(), 1u) << n;
            EXPECT_EQ(frames[0], a);
        }
    }
    // Escaped bytes count unescaped: 561 stored bytes from 1122 wire bytes fit.
    Bytes esc = {0x7E};
    for (int i = 0; i < 561; ++i) esc.insert(esc.end(), {0x7D, 0x5E});
    esc.push_back(0x7E);
    ASSERT_EQ(feed_all(esc).size(), 1u);
    // An endless text line is abandoned too, and the stream recovers.
    const Bytes line = cat({text("$"), Bytes(600, 'A'), {0x7E}, a, {0x7E}});
    EXPECT_EQ(feed_all(line), std::vector<Bytes>{a});
}

TEST(LinkFrameFeed, NullArgumentsDeliverNothing) {
    uint8_t buffer[LINK_FRAME_BUFFER];
    LinkFrameParser p{};
    EXPECT_FALSE(link_frame_feed(0x7E, nullptr, &p));
    EXPECT_FALSE(link_frame_feed(0x7E, buffer, nullptr));
}

class LinkReceive : public ::testing::Test {
protected:
    void SetUp() override {
        g_fake_link.clear();
        link_frame_reset_all();
        link_messages_init();
        link_receive_init();
    }
    // A handled message: the identification message is accepted without effect.
    static Bytes handled_frame() {
        return gdl90enc::frame(gdl90enc::with_crc({37, 1, 2, 3, 3, 0x37, 0, 0, 0, 0, 0, 0, 0, 0}));
    }
};

TEST_F(LinkReceive, SendingWaitsForAHandledMessageAndStopsAtATextLine) {
    const uint8_t msg[4] = {0x25, 0x01, 0, 0};
    link_frame_send(msg, sizeof msg);
    EXPECT_TRUE(g_fake_link.written.empty());

    // A frame with a bad CRC is complete but not handled: still silent.
    g_fake_link.push({0x7E, 0x25, 0x01, 0x00, 0x00, 0x00, 0x7E});
    link_receive_task();
    EXPECT_FALSE(link_peer_gdl90());

    g_fake_link.push(handled_frame());
    link_receive_task();
    EXPECT_TRUE(link_peer_gdl90());
    link_frame_send(msg, sizeof msg);
    EXPECT_EQ(g_fake_link.written.size(), 1u);

    // The start of a text line stops sending at once, before the line ends.
    g_fake_link.push(text("$PFLAU,0"));
    link_receive_task();
    EXPECT_FALSE(link_peer_gdl90());
    link_frame_send(msg, sizeof msg);
    EXPECT_EQ(g_fake_link.written.size(), 1u);
}

TEST_F(LinkReceive, SendEscapesAndCountsBothFlags) {
    g_fake_link.push(handled_frame());
    link_receive_task();
    const uint8_t msg[5] = {0x65, 0x7E, 0x7D, 0x01, 0x7E};
    link_frame_send(msg, sizeof msg);
    ASSERT_EQ(g_fake_link.written.size(), 1u);
    EXPECT_EQ(g_fake_link.written[0], (Bytes{0x7E, 0x65, 0x7D, 0x5E, 0x7D, 0x5D, 0x01, 0x7D, 0x5E, 0x7E}));
    // Length 0 sends nothing.
    link_frame_send(msg, 0);
    EXPECT_EQ(g_fake_link.written.size(), 1u);
}

TEST_F(LinkReceive, SendStopsAtTheBodyLimit) {
    g_fake_link.push(handled_frame());
    link_receive_task();
    // 561 bytes that all need escaping: 420 escape pairs fill 840 of the 841
    // body positions; the 421st needs three free positions and stops the body.
    std::vector<uint8_t> msg(LINK_SEND_MAX, 0x7E);
    link_frame_send(msg.data(), msg.size());
    ASSERT_EQ(g_fake_link.written.size(), 1u);
    const Bytes& f = g_fake_link.written[0];
    EXPECT_EQ(f.size(), 842u);
    EXPECT_EQ(f.front(), 0x7E);
    EXPECT_EQ(f.back(), 0x7E);
    EXPECT_EQ(gdl90enc::unframe(f).size(), 420u);
    // Plain bytes use all 841 positions.
    std::vector<uint8_t> plain(LINK_SEND_MAX, 0x11);
    plain.resize(LINK_SEND_MAX);
    link_frame_send(plain.data(), plain.size());
    EXPECT_EQ(g_fake_link.written[1].size(), LINK_SEND_MAX + 2u);
}

TEST_F(LinkReceive, FramesSpanDatagramsAndEveryFrameEndsSilence) {
    // Five seconds without frames: the link is silent (status 0).
    for (int s = 0; s < 6; ++s) {
        traffic_tick_request();
        link_receive_task();
    }
    EXPECT_EQ(link_status_state().silence_count, 5);
    // A frame with a bad CRC, split over three datagrams, still counts.
    g_fake_link.push({0x7E, 0x00});
    g_fake_link.push({0x81, 0x00});
    g_fake_link.push({0x00, 0x00, 0x7E});
    link_receive_task();
    EXPECT_EQ(link_status_state().silence_count, 0);
    EXPECT_EQ(link_receive_stats().frames, 1u);
    EXPECT_EQ(link_receive_stats().handled, 0u);
}

TEST_F(LinkReceive, AFloodIsTakenInBoundedSlicesPerTick) {
    // 200 kB of idle fill arriving faster than it is read: one tick takes a
    // bounded slice and returns, the rest waits for the following ticks.
    for (int i = 0; i < 200; ++i) g_fake_link.push(Bytes(1000, 0x7E));
    link_receive_task();
    const uint32_t first = link_receive_stats().bytes;
    EXPECT_GT(first, 0u);
    EXPECT_LT(first, 200000u);
    int ticks = 1;
    while (!g_fake_link.inbound.empty() && ticks < 100) {
        link_receive_task();
        ++ticks;
    }
    EXPECT_TRUE(g_fake_link.inbound.empty());
    EXPECT_EQ(link_receive_stats().bytes, 200000u);
    EXPECT_GT(ticks, 1);
}

TEST_F(LinkReceive, TrafficTickServedOncePerRequest) {
    gdl90enc::Report r;
    r.address = 0xABCDEF;
    r.lat_deg = 35.0;
    r.lon_deg = -106.0;
    r.altitude_ft = 5000;
    g_fake_link.push(gdl90enc::frame(gdl90enc::report(r)));
    link_receive_task();
    ASSERT_EQ(traffic_store().active_count, 1);
    const TrafficRecord* t = traffic_first();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->age, 0);
    link_receive_task();  // no request: no aging
    EXPECT_EQ(t->age, 0);
    traffic_tick_request();
    link_receive_task();
    EXPECT_EQ(t->age, 1);
    link_receive_task();  // served: the request is gone
    EXPECT_EQ(t->age, 1);
    // 13 seconds without a report: the target is gone.
    for (int s = 0; s < 12; ++s) {
        traffic_tick_request();
        link_receive_task();
    }
    EXPECT_EQ(traffic_store().active_count, 0);
}

TEST_F(LinkReceive, InitClearsStoreAndParserButNotTheGate) {
    g_fake_link.push(handled_frame());
    gdl90enc::Report r;
    r.address = 0x123456;
    g_fake_link.push(gdl90enc::frame(gdl90enc::report(r)));
    g_fake_link.push({0x7E, 0x14, 0x01});  // a frame left open
    link_receive_task();
    EXPECT_EQ(traffic_store().active_count, 1);
    link_receive_init();
    EXPECT_EQ(traffic_store().active_count, 0);
    EXPECT_TRUE(link_peer_gdl90());
    // The open frame was forgotten: its tail bytes are idle noise now.
    g_fake_link.push({0x02, 0x7E});
    link_receive_task();
    EXPECT_EQ(link_receive_stats().frames, 2u);
}

}  // namespace
