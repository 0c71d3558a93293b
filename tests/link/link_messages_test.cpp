// Link messages: the bytes the instrument sends, the once-per-second schedule,
// and what the receive dispatch does with each message.
#include "link/link_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "device/flight_input.h"
#include "device/param_store.h"
#include "device/run_sources.h"
#include "device/sim_devices.h"
#include "flightdata/wmm.h"
#include "link/frame_parser.h"
#include "link/gdl90_framing.h"
#include "link/gdl90_reports.h"
#include "link/link_status.h"
#include "tests/link/fake_link_port.h"
#include "tools/zrlink_sim/gdl90_encode.h"
#include "traffic/traffic_store.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The attitude and instrument data messages send 16-bit fields high byte first. This variant reads
// roll and pitch, which can be negative; be16 reads headings, where 0xFFFF has to stay positive.
int16_t be16s(const uint8_t* p) { return static_cast<int16_t>((p[0] << 8) | p[1]); }
uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

TEST(LinkBuild, AttitudeAndInstrumentDataEncodings) {
    // ahrs_* are the attitude message's fields, inst_* the instrument-data
    // message's; ahrs_sent false means the attitude message is not built.
    const struct Row {
        // Expected fields are in tenths of a degree. The two messages treat bad input differently:
        // the attitude message is withheld as a whole, while the instrument data is built
        // regardless and marks the bad field, 0x7FFF for roll or pitch and 0xFFFF for heading.
        // They also differ on headings: the attitude message wraps 370 to 100 tenths, and the
        // instrument data accepts no more than one turn either way and sends north as 3600.
        float roll, pitch, heading;
        bool ahrs_sent;
        int ahrs_roll, ahrs_pitch, ahrs_heading;
        int inst_roll, inst_pitch, inst_heading;
        const char* what;
    } rows[] = {
        {4.0f, 2.0f, 0.02f, true, 40, 20, 0, 40, 20, 3600, "north rounds to 0 / 3600"},
        {200.0f, 2.0f, 90.0f, true && false, 0, 0, 0, 0x7FFF, 20, 900, "roll beyond 180"},
        {4.0f, 2.0f, 370.0f, true, 40, 20, 100, 40, 20, 0xFFFF, "heading beyond 360"},
        {-180.0f, 0.0f, 10.0f, true, -1800, 0, 100, 1800, 0, 100, "roll -180 sent as +180"},
        {-179.96f, 0.0f, 10.0f, true, -1800, 0, 100, 1800, 0, 100, "roll rounding to -180"},
        {0.0f, 95.0f, 10.0f, true, 0, 950, 100, 0, 0x7FFF, 100, "pitch beyond 90 still in the attitude"},
        {0.0f, -181.0f, 10.0f, false, 0, 0, 0, 0, 0x7FFF, 100, "pitch beyond 180"},
        {0.25f, -0.25f, 10.0f, true, 3, -3, 100, 3, -3, 100, "halves away from zero"},
        {0.0f, 0.0f, -10.0f, true, 0, 0, 3500, 0, 0, 3500, "heading below 0 after DG ADJ"},
        {0.0f, 0.0f, -0.02f, true, 0, 0, 3600, 0, 0, 3600, "just below north"},
        {0.0f, 0.0f, -370.0f, true, 0, 0, 3500, 0, 0, 0xFFFF, "heading below -360"},
        {0.0f, 0.0f, 360.0f, true, 0, 0, 3600, 0, 0, 3600, "heading 360"},
        {0.0f, 0.0f, 725.0f, true, 0, 0, 50, 0, 0, 0xFFFF, "two turns and 5 degrees"},
        {NAN, 0.0f, 10.0f, false, 0, 0, 0, 0x7FFF, 0, 100, "roll not a number"},
    };
    for (const Row& r : rows) {
        LinkAirData d;
        d.roll_deg = r.roll;
        d.pitch_deg = r.pitch;
        d.heading_deg = r.heading;
        uint8_t ahrs[LINK_AHRS_LEN] = {};
        // On false the buffer's contents mean nothing, so its fields and CRC are checked only when
        // the message was built.
        const bool sent = link_build_ahrs(d, ahrs);
        EXPECT_EQ(sent, r.ahrs_sent) << r.what;
        if (sent) {
            EXPECT_EQ(be16s(ahrs + 2), r.ahrs_roll) << r.what;
            EXPECT_EQ(be16s(ahrs + 4), r.ahrs_pitch) << r.what;
            EXPECT_EQ(be16(ahrs + 6), r.ahrs_heading) << r.what;
            EXPECT_TRUE(gdl90_crc_check(ahrs, sizeof ahrs)) << r.what;
        }
        // Built for every row, including those without an attitude message.
        uint8_t inst[LINK_INSTRUMENT_DATA_LEN] = {};
        link_build_instrument_data(d, inst);
        const int roll = r.inst_roll == 0x7FFF ? be16(inst + 4) : be16s(inst + 4);
        const int pitch = r.inst_pitch == 0x7FFF ? be16(inst + 6) : be16s(inst + 6);
        EXPECT_EQ(roll, r.inst_roll) << r.what;
        EXPECT_EQ(pitch, r.inst_pitch) << r.what;
        EXPECT_EQ(be16(inst + 8), r.inst_heading) << r.what;
        EXPECT_TRUE(gdl90_crc_check(inst, sizeof inst)) << r.what;
    }
}

// A value the sensors no longer give: the attitude message is kept back
// without roll and pitch, and carries ForeFlight's invalid code for a
// heading or an airspeed; the instrument data carry their invalid codes for
// roll, pitch and heading.
TEST(LinkBuild, ValuesNotCurrentGoOutAsInvalidCodes) {
    const struct Row {
        bool attitude, heading, ias, tas;
        bool ahrs_sent;
        int ahrs_heading, ahrs_ias, ahrs_tas;
        int inst_roll, inst_pitch, inst_heading;
        const char* what;
    } rows[] = {
        {true, true, true, true, true, 900, 95, 100, -225, 30, 900, "all current"},
        {false, true, true, true, false, 0, 0, 0, 0x7FFF, 0x7FFF, 900, "attitude lost"},
        {true, false, true, true, true, 0xFFFF, 95, 100, -225, 30, 0xFFFF, "heading lost"},
        {true, true, false, false, true, 900, 0xFFFF, 0xFFFF, -225, 30, 900, "airspeeds lost"},
        {false, false, false, false, false, 0, 0, 0, 0x7FFF, 0x7FFF, 0xFFFF, "everything lost"},
    };
    for (const Row& r : rows) {
        LinkAirData d;
        d.roll_deg = -22.5f;
        d.pitch_deg = 3.0f;
        d.heading_deg = 90.0f;
        d.ias_kt = 95.0f;
        d.tas_kt = 100.0f;
        d.attitude_valid = r.attitude;
        d.heading_valid = r.heading;
        d.ias_valid = r.ias;
        d.tas_valid = r.tas;
        uint8_t ahrs[LINK_AHRS_LEN] = {};
        ASSERT_EQ(link_build_ahrs(d, ahrs), r.ahrs_sent) << r.what;
        if (r.ahrs_sent) {
            EXPECT_EQ(be16s(ahrs + 2), -225) << r.what;
            EXPECT_EQ(be16(ahrs + 6), r.ahrs_heading) << r.what;
            EXPECT_EQ(be16(ahrs + 9), r.ahrs_ias) << r.what;
            EXPECT_EQ(be16(ahrs + 11), r.ahrs_tas) << r.what;
        }
        uint8_t inst[LINK_INSTRUMENT_DATA_LEN] = {};
        link_build_instrument_data(d, inst);
        EXPECT_EQ(r.inst_roll == 0x7FFF ? be16(inst + 4) : be16s(inst + 4), r.inst_roll) << r.what;
        EXPECT_EQ(r.inst_pitch == 0x7FFF ? be16(inst + 6) : be16s(inst + 6), r.inst_pitch) << r.what;
        EXPECT_EQ(be16(inst + 8), r.inst_heading) << r.what;
    }
}

TEST(LinkBuild, AttitudeMessageBytes) {
    LinkAirData d;
    d.roll_deg = -4.0f;
    d.pitch_deg = 2.0f;
    d.heading_deg = 123.4f;
    // 99.9 kt becomes 99 (0x63) and -5.5 kt becomes -5 (0xFFFB), in whole knots. The angles are
    // rounded to tenths instead: -4.0 degrees is -40, or 0xFFD8.
    d.ias_kt = 99.9f;   // truncated
    d.tas_kt = -5.5f;   // truncated toward zero
    uint8_t m[LINK_AHRS_LEN];
    ASSERT_TRUE(link_build_ahrs(d, m));
    // The CRC is left out of the byte list and checked separately over the whole message.
    const Bytes body(m, m + 13);
    EXPECT_EQ(body, (Bytes{0x65, 0x01, 0xFF, 0xD8, 0x00, 0x14, 0x04, 0xD2, 0x00, 0x00, 0x63, 0xFF, 0xFB}));
    EXPECT_TRUE(gdl90_crc_check(m, sizeof m));
}

TEST(LinkBuild, InstrumentDataMessageBytes) {
    LinkAirData d;
    d.roll_deg = 4.0f;
    d.pitch_deg = 2.0f;
    d.heading_deg = 0.0f;
    // Airspeeds are sent here in tenths and rounded with halves away from zero: 1002.5 becomes
    // 1003 and, for the true airspeed, 1052.5 becomes 1053. The attitude message truncates to
    // whole knots.
    d.ias_kt = 100.25f;
    d.tas_kt = 105.25f;
    d.pressure_alt_ft = 8191.0f;
    d.extra_value = 0.0f;
    d.accel_b_g = -0.5f;
    d.accel_c_g = 0.25f;
    // About 1.0933 g, sent as 1093 thousandths.
    d.normal_accel_g = 4.0f / 150.0f + 1.0f / 15.0f + 1.0f;
    d.aoa_fraction = 0.5f;
    d.vs_fpm = -500.0f;
    // A half again goes away from zero, so -12.5 is sent as -13, the single byte 0xF3.
    d.oat_c = -12.5f;
    d.density_alt_ft = 9191.0f;
    d.baro_setting_inhg = 29.92f;
    uint8_t m[LINK_INSTRUMENT_DATA_LEN];
    link_build_instrument_data(d, m);
    const Bytes body(m, m + 36);
    EXPECT_EQ(body, (Bytes{0x75, 0x41, 0x38, 0x01,
                           0x00, 0x28,              // roll 4.0
                           0x00, 0x14,              // pitch 2.0
                           0x0E, 0x10,              // heading 0 sent as 360.0
                           0x03, 0xEB,              // 1003 tenths of a knot
                           0x00, 0x00, 0x1F, 0xFF,  // 8191 ft
                           0x00, 0x00,
                           0xFE, 0x0C,              // -500 thousandths of g
                           0x00, 0xFA,              // 250
                           0x04, 0x45,              // 1093
                           50,                      // angle of attack, percent
                           0xFE, 0x0C,              // -500 ft/min
                           0xF3,                    // -13 degrees C
                           0x04, 0x1D,              // 1053 tenths of a knot
                           0x00, 0x00, 0x23, 0xE7,  // 9191 ft
                           0x0B, 0xB0}));           // 29.92 inHg
    EXPECT_TRUE(gdl90_crc_check(m, sizeof m));
}

TEST(LinkBuild, FixedMessagesByteForByte) {
    uint8_t info[LINK_DEVICE_INFO_LEN];
    // Eight different byte values reveal the order: this number goes out low byte first, unlike
    // the 16-bit fields of the attitude and instrument data messages.
    link_build_device_info(0x0102030405060708ull, info);
    Bytes expect = {0x75, 0x41, 0x0B, 0x01, 2, 3, 3, 0x37, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01};
    // The 16 bytes listed above are followed by 103 bytes of 0xFF up to the CRC.
    expect.resize(119, 0xFF);  // SSID, pass phrase, authentication, MAC: not set
    EXPECT_EQ(Bytes(info, info + 119), expect);
    EXPECT_TRUE(gdl90_crc_check(info, sizeof info));

    uint8_t id[LINK_IDENTIFICATION_LEN];
    link_build_identification(0, id);
    Bytes eid = {0x25, 0x01, 2, 3, 3, 0x37};
    // Unset bytes are zero in this message, where the device information uses 0xFF.
    eid.resize(26, 0);
    EXPECT_EQ(Bytes(id, id + 26), eid);
    EXPECT_TRUE(gdl90_crc_check(id, sizeof id));

    uint8_t reset[LINK_RESET_COMMAND_LEN];
    link_build_reset_command(reset);
    EXPECT_EQ(Bytes(reset, reset + 10), (Bytes{0x75, 0x41, 0x0F, 0x01, 26, 0, 1, 0, 0, 0}));
    EXPECT_TRUE(gdl90_crc_check(reset, sizeof reset));
}

TEST(LinkBuild, DecimalYearOfTheBuildDate) {
    // The expected value is fixed, so the test would fail if the function followed the clock.
    // OwnshipMagneticTrack passes the same year to the magnetic model.
    EXPECT_FLOAT_EQ(build_decimal_year(), 2022.0f + 8.0f / 12.0f);
}

class LinkMessages : public ::testing::Test {
protected:
    void SetUp() override { fake_link_start(); }
    static void receive(const Bytes& message) {
        g_fake_link.push(gdl90enc::frame(message));
        link_receive_task();
    }
    // The identification message: handled, no effect.
    static void peer_says_hello() {
        Bytes m(26, 0);
        m[0] = 37;
        receive(gdl90enc::with_crc(m));
        ASSERT_TRUE(link_peer_gdl90());
    }
    // Identifiers of what the instrument wrote, one per datagram, from index `from`.
    static std::vector<int> sent_ids(size_t from = 0) {
        std::vector<int> ids;
        for (size_t i = from; i < g_fake_link.written.size(); ++i) {
            const Bytes m = gdl90enc::unframe(g_fake_link.written[i]);
            EXPECT_TRUE(gdl90_crc_check(m.data(), m.size()));
            ids.push_back(m.empty() ? -1 : (m[0] == 0x75 && m.size() > 2 ? 0x7500 | m[2] : m[0]));
        }
        return ids;
    }
    static gdl90enc::Report traffic(uint32_t address, double lat, double lon) {
        gdl90enc::Report r;
        r.id = 20;
        r.address = address;
        r.lat_deg = lat;
        r.lon_deg = lon;
        r.altitude_ft = 6000;
        r.speed_kt = 120;
        r.track_deg = 90;
        return r;
    }
};

constexpr int kInfo = 0x750B, kInst = 0x7538, kAhrs = 0x65, kIdent = 0x25;

TEST_F(LinkMessages, NothingIsSentBeforeTheFirstHandledMessage) {
    // The first second: device information attempted while the peer is silent,
    // so it never goes out, not even later.
    link_transmit_task();
    EXPECT_TRUE(g_fake_link.written.empty());
    peer_says_hello();
    // The silent call above was second 0 and still advanced the counter, so these are seconds 1 to
    // 5 and the identification falls due on the last of them.
    for (int s = 1; s <= 5; ++s) link_transmit_task();
    // Seconds 1..5: attitude and instrument data each second, identification at 5.
    EXPECT_EQ(sent_ids(), (std::vector<int>{kAhrs, kInst, kAhrs, kInst, kAhrs, kInst, kAhrs, kInst,
                                            kAhrs, kInst, kIdent}));
}

TEST_F(LinkMessages, ScheduleWithDeviceInformationFirst) {
    peer_says_hello();
    // Seconds 0 to 5. Second 0 sends the device information, then the regular pair, then an
    // identification, because 0 is also a multiple of five.
    for (int s = 0; s < 6; ++s) link_transmit_task();
    EXPECT_EQ(sent_ids(), (std::vector<int>{kInfo, kAhrs, kInst, kIdent, kAhrs, kInst, kAhrs, kInst,
                                            kAhrs, kInst, kAhrs, kInst, kAhrs, kInst, kIdent}));
    // The instrument data carries the device layer's attitude.
    const Bytes inst = gdl90enc::unframe(g_fake_link.written[2]);
    ASSERT_EQ(inst.size(), LINK_INSTRUMENT_DATA_LEN);
    EXPECT_EQ(be16s(&inst[4]), 40);   // 4.0 degrees roll
    EXPECT_EQ(be16s(&inst[6]), 20);   // 2.0 degrees pitch
    EXPECT_EQ(be16(&inst[8]), 3600);  // heading 0 sent as 360.0
    // Pressure altitude is a 32-bit field, high byte first.
    EXPECT_EQ(static_cast<int32_t>((inst[12] << 24) | (inst[13] << 16) | (inst[14] << 8) | inst[15]), 8191);
}

// A flight simulator that stops sending for three seconds: the instrument
// does not go on sending its last attitude as current (roll -22.5 repeated
// through a real stall); the attitude message stops and the instrument data
// say "invalid", and both resume with the data.
TEST_F(LinkMessages, AttitudeStopsWhileTheSensorsAreSilentAndResumesWithThem) {
    RunSources sources;
    sources.flight_data = true;
    run_sources_set(sources);
    flight_input_init();
    FlightFrame f;
    const float v[FV_COUNT] = {-22.5f, 3, 90, 88, 95, 100, 6000, 0, 0, 1, 4, 10, 37.6f, -122.4f, 90, 100, 29.92f,
                               6050};
    for (int i = 0; i < FV_COUNT; ++i) f.set_checked(static_cast<FlightValue>(i), v[i]);
    peer_says_hello();
    struct Second {
        bool data;  // the simulator sent during the second before
        bool ahrs;
        const char* what;
    };
    static const Second kSeconds[] = {
        {true, true, "flying"}, {false, false, "silent for a second"}, {false, false, "still silent"},
        {true, true, "sending again"},
    };
    for (const Second& s : kSeconds) {
        if (s.data) flight_input_update(f, dev_ticks());
        const size_t from = g_fake_link.written.size();
        link_transmit_task();
        const std::vector<int> ids = sent_ids(from);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), kAhrs), s.ahrs ? 1 : 0) << s.what;
        Bytes inst;
        for (size_t i = from; i < g_fake_link.written.size(); ++i) {
            const Bytes m = gdl90enc::unframe(g_fake_link.written[i]);
            if (m.size() == LINK_INSTRUMENT_DATA_LEN) inst = m;
        }
        ASSERT_EQ(inst.size(), LINK_INSTRUMENT_DATA_LEN) << s.what;
        if (s.ahrs) {
            EXPECT_EQ(be16s(&inst[4]), -225) << s.what;
            EXPECT_EQ(be16(&inst[8]), 880) << s.what;  // the magnetic heading
        } else {
            EXPECT_EQ(be16(&inst[4]), 0x7FFF) << s.what;
            EXPECT_EQ(be16(&inst[6]), 0x7FFF) << s.what;
            EXPECT_EQ(be16(&inst[8]), 0xFFFF) << s.what;
        }
        dev_tick_advance(110);  // the next second, a little more than one on from the data
    }
    run_sources_init();
}

TEST_F(LinkMessages, NoLinkModuleFittedSendsOnlyDeviceInformation) {
    // Zero means that no module is fitted, which stops the regular messages but not the device
    // information of second 0.
    param_set_byte(PARAM_SERIAL_3, 0);
    peer_says_hello();
    // Seconds 0 to 11. Identifications would have been due at 0, 5 and 10, and none may appear.
    for (int s = 0; s < 12; ++s) link_transmit_task();
    EXPECT_EQ(sent_ids(), std::vector<int>{kInfo});
    // The counter ran on meanwhile: fitting the module resumes at second 12.
    param_set_byte(PARAM_SERIAL_3, 1);
    link_transmit_task();  // second 12
    link_transmit_task();  // second 13
    link_transmit_task();  // second 14
    link_transmit_task();  // second 15: identification
    // Starts at 1 to skip the device information. The identification comes at 15, a multiple of
    // five counted from the start and not from the refitting; four pairs precede it.
    EXPECT_EQ(sent_ids(1), (std::vector<int>{kAhrs, kInst, kAhrs, kInst, kAhrs, kInst, kAhrs, kInst, kIdent}));
}

TEST_F(LinkMessages, ResetCommandGoesOutFramed) {
    // No peer has spoken yet: nothing goes out, and the caller is told so.
    EXPECT_FALSE(link_send_reset_command());
    EXPECT_TRUE(g_fake_link.written.empty());
    peer_says_hello();
    EXPECT_TRUE(link_send_reset_command());
    ASSERT_EQ(g_fake_link.written.size(), 1u);
    EXPECT_EQ(gdl90enc::unframe(g_fake_link.written[0]).size(), LINK_RESET_COMMAND_LEN);
}

TEST_F(LinkMessages, AcceptanceByIdentifier) {
    const struct Row {
        uint8_t id;
        size_t length;  // CRC included
        // The CRC covers the content in each row, so a rejection here is down to the identifier.
        // 101 and 117 are 0x65 and 0x75, which the instrument itself sends and does not accept
        // back.
        bool accepted;
    } rows[] = {
        {0, 9, false},   // heartbeat: ignored
        {37, 28, true},  // identification: accepted, no effect
        {40, 6, true},   // sensor: accepted, no effect
        {101, 15, false}, {117, 38, false}, {99, 10, false},
    };
    for (const Row& r : rows) {
        Bytes m(r.length - 2, 0);
        m[0] = r.id;
        m = gdl90enc::with_crc(m);
        EXPECT_EQ(link_message_dispatch(m.data(), m.size()), r.accepted) << int(r.id);
    }
    // Six bytes with the CRC are enough for an identification, so no full length is demanded of
    // it.
    Bytes good = gdl90enc::with_crc({37, 0, 0, 0});
    EXPECT_TRUE(link_message_dispatch(good.data(), good.size()));
    // The message was accepted a line earlier, so the single flipped bit is the only reason for
    // the refusal.
    good[1] ^= 1;  // CRC no longer matches
    EXPECT_FALSE(link_message_dispatch(good.data(), good.size()));
    EXPECT_FALSE(link_message_dispatch(nullptr, 10));
    EXPECT_FALSE(link_message_dispatch(good.data(), 0));
}

TEST_F(LinkMessages, ShortReportsAreRejectedButEndSilence) {
    // A full report first leaves its bytes in the receive buffer.
    receive(gdl90enc::report(traffic(0xA00001, 35.0, -106.0)));
    ASSERT_EQ(traffic_store().active_count, 1);
    const struct { uint8_t id; size_t min; } rows[] = {{10, 30}, {20, 30}, {39, 45}, {32, 13}, {33, 20}};
    for (const auto& r : rows) {
        for (size_t len : {size_t{4}, r.min - 1}) {
            traffic_tick_request();  // ten ticks in all: the target stays (13 s)
            link_receive_task();
            ASSERT_GT(link_status_state().silence_count, 0);
            Bytes m(len - 2, 0);
            m[0] = r.id;
            const uint32_t handled = link_receive_stats().handled;
            receive(gdl90enc::with_crc(m));
            EXPECT_EQ(link_receive_stats().handled, handled) << int(r.id) << " length " << len;
            EXPECT_EQ(link_status_state().silence_count, 0) << int(r.id);
            EXPECT_EQ(traffic_store().active_count, 1) << "no ghost target from id " << int(r.id);
        }
    }
    // Nor a ghost ownship from the short 10 and 39 messages.
    EXPECT_EQ(ownship().valid_flags & (TRF_POSITION | TRF_ADDRESS | TRF_GPS_FIX), 0u);
}

TEST_F(LinkMessages, TrafficReportsInsertAndMerge) {
    receive(gdl90enc::report(traffic(0xA00001, 35.0, -106.0)));
    receive(gdl90enc::report(traffic(0xA00002, 35.1, -106.0)));
    EXPECT_EQ(traffic_store().active_count, 2);
    // The same address again updates that target.
    gdl90enc::Report again = traffic(0xA00001, 35.2, -106.0);
    strcpy(again.callsign, "N123");
    receive(gdl90enc::report(again));
    EXPECT_EQ(traffic_store().active_count, 2);
    TrafficRecord* t = traffic_find_by_address(0xA00001);
    ASSERT_NE(t, nullptr);
    // Eight characters and the terminator.
    char cs[9];
    traffic_callsign_text(*t, cs);
    EXPECT_STREQ(cs, "N123");
    // The tolerance is in 1e-7 degrees, where one raw step is about 215. 35.2 degrees is 1640438.9
    // steps; the nearest whole step decodes about 22 too high, so 30 allows rounding to nearest
    // but not a step of error.
    EXPECT_NEAR(t->latitude, 352000000, 30);
}

TEST_F(LinkMessages, FullPoolRepeatsDoNotEvictAndFailedDecodesChangeNothing) {
    gdl90enc::Report own;
    own.id = 10;
    own.address = 0xC0FFEE;
    own.lat_deg = 35.0;
    own.lon_deg = -106.0;
    // The targets below are spaced from this position, which settles which of them is farthest.
    receive(gdl90enc::report(own));
    ASSERT_TRUE(ownship_valid());
    for (uint32_t i = 0; i < TRAFFIC_POOL_SIZE; ++i) {
        // Each target lies 0.001 degrees further north than the one before, so the last one added
        // is the farthest.
        receive(gdl90enc::report(traffic(0xB00000 + i, 35.0 + 0.001 * i, -106.0)));
    }
    ASSERT_EQ(traffic_store().active_count, TRAFFIC_POOL_SIZE);
    // The farthest target reports again: it is updated, no one is evicted.
    const uint32_t farthest = 0xB00000 + TRAFFIC_POOL_SIZE - 1;
    // This repeats the target added for i = 5. A known address needs no new slot, so even a full
    // pool must not push anyone out.
    receive(gdl90enc::report(traffic(0xB00005, 35.005, -106.0)));
    EXPECT_EQ(traffic_store().active_count, TRAFFIC_POOL_SIZE);
    EXPECT_NE(traffic_find_by_address(farthest), nullptr);
    // A raw long frame whose parity fails decodes nothing: store unchanged.
    const uint8_t free_head = traffic_store().free_head;
    // 18 bytes and the CRC make the 20 a long raw message needs, so it passes the length check and
    // fails on parity. The Mode S frame starts at index 4.
    Bytes raw(18, 0);
    raw[0] = 33;
    raw[4] = 0x8D;  // downlink format 17, parity left wrong
    raw[5] = 0x12;
    raw = gdl90enc::with_crc(raw);
    EXPECT_FALSE(link_message_dispatch(raw.data(), raw.size()));
    EXPECT_EQ(traffic_store().active_count, TRAFFIC_POOL_SIZE);
    // An unchanged list head shows that no slot was taken or released on the way, which the count
    // alone could miss.
    EXPECT_EQ(traffic_store().free_head, free_head);
    EXPECT_NE(traffic_find_by_address(farthest), nullptr);
    // A new aircraft evicts the farthest.
    receive(gdl90enc::report(traffic(0xD00000, 35.0, -106.0)));
    EXPECT_EQ(traffic_store().active_count, TRAFFIC_POOL_SIZE);
    EXPECT_EQ(traffic_find_by_address(farthest), nullptr);
    EXPECT_NE(traffic_find_by_address(0xD00000), nullptr);
}

TEST_F(LinkMessages, OwnshipMagneticTrack) {
    const float decl = wmm_declination_deg(350000000, -1060000000, 0.0f, build_decimal_year());
    ASSERT_TRUE(std::isfinite(decl));
    // Also keeps the test meaningful: with a declination this large, subtracting with the wrong
    // sign misses the 1 degree tolerance, and a north track must go below 0 and wrap.
    ASSERT_GT(decl, 5.0f);  // east declination in New Mexico
    const struct Row {
        double lat;
        bool altitude;
        int speed_kt;   // below 5 kt: no track
        double track;
        bool mag_valid;
        const char* what;
    } rows[] = {
        {35.0, true, 100, 90.0, true, "track, altitude and position"},
        {35.0, true, 100, 0.0, true, "north track wraps below 0"},
        {35.0, false, 100, 90.0, false, "no altitude"},
        {35.0, true, 2, 90.0, false, "not moving: no track"},
        {90.0, true, 100, 90.0, false, "North Pole: no declination"},
        {NAN, true, 100, 90.0, false, "no position: no model to ask"},
    };
    for (const Row& r : rows) {
        // Makes the rows independent, since the moving state from a 100 kt row would otherwise
        // carry over into the next one.
        report_decoder_init();
        gdl90enc::Report own;
        own.id = 10;
        own.address = 0xC0FFEE;
        // A NaN latitude in the table stands for a report without a position; it is replaced by
        // 0.0 so that NaN never reaches the encoder.
        own.has_position = !std::isnan(r.lat);
        own.lat_deg = own.has_position ? r.lat : 0.0;
        own.lon_deg = -106.0;
        own.has_altitude = r.altitude;
        own.altitude_ft = 7000;
        own.speed_kt = r.speed_kt;
        own.track_deg = r.track;
        Bytes m = gdl90enc::report(own);
        ASSERT_TRUE(link_message_dispatch(m.data(), m.size())) << r.what;
        const TrafficRecord& o = ownship();
        EXPECT_EQ((o.valid_flags & TRF_MAG_TRACK) != 0, r.mag_valid) << r.what;
        if (r.mag_valid) {
            // Magnetic track is the true track minus the east declination. For example, with a
            // declination of 8, a true track of 0 gives -8, which wraps to 352.
            float expect = static_cast<float>(o.track_deg) - decl;
            if (expect < 0) expect += 360.0f;
            // One degree covers the rounding of the track and the model being asked at altitude 0
            // above while the report says 7000 ft.
            EXPECT_NEAR(o.mag_track_deg, expect, 1.0) << r.what;
        }
    }
}

// A magnetic heading is turned into the true one with the declination where
// the aircraft is (Seattle: about 15 degrees east), for a target and for the
// ownship, whose magnetic track then is the heading itself. Where the model
// has no declination, near the poles, a target keeps no direction at all:
// it is drawn as the diamond, not pointing along a magnetic heading.
TEST_F(LinkMessages, MagneticHeadingsTurnedTrue) {
    const double lat = 47.6, lon = -122.3;
    const float decl = wmm_declination_deg(476000000, -1223000000, 0.0f, build_decimal_year());
    ASSERT_GT(decl, 10.0f);
    const struct Row {
        uint8_t id;
        double lat;
        double heading;
        bool direction;
        const char* what;
    } rows[] = {
        {20, lat, 100.0, true, "target"},
        {20, lat, 350.0, true, "target, past north"},
        {20, 89.999, 100.0, false, "target at the pole: no declination"},
        {10, lat, 100.0, true, "ownship"},
        {10, lat, 350.0, true, "ownship, past north"},
    };
    for (const Row& r : rows) {
        SetUp();
        gdl90enc::Report m = traffic(0xA00001, r.lat, lon);
        m.id = r.id;
        m.track_type = 2;
        m.track_deg = r.heading;
        m.speed_kt = 0;  // a heading needs no speed
        receive(gdl90enc::report(m));
        const TrafficRecord* t = r.id == 10 ? &ownship() : traffic_find_by_address(0xA00001);
        ASSERT_NE(t, nullptr) << r.what;
        const int magnetic = int(std::lround(std::lround(r.heading * 256.0 / 360.0) * 360.0 / 256.0)) % 360;
        ASSERT_EQ(bool(t->valid_flags & TRF_TRACK), r.direction) << r.what;
        if (r.direction) {
            const int expect = int(std::lround(magnetic + decl)) % 360;
            EXPECT_EQ(t->track_deg, expect) << r.what;
        }
        if (r.id == 10) {
            EXPECT_TRUE(t->valid_flags & TRF_MAG_TRACK) << r.what;
            EXPECT_EQ(t->mag_track_deg, magnetic) << r.what;
        } else {
            EXPECT_FALSE(t->valid_flags & TRF_MAG_TRACK) << "a target keeps true directions only: " << r.what;
        }
    }
}

// A traffic report gets a relative altitude whenever it and the own aircraft
// have an altitude of one kind, from a third-party receiver (the spare
// nibble of byte 27 clear, pressure altitudes) as from the instrument's own
// link module (pressure marked in bit 1, geometric without it); the own
// aircraft's altitudes are the link's ownship report, the link's GPS
// (geometric) and the instrument's own pressure altitude.
TEST_F(LinkMessages, RelativeAltitudeFromAnyReceiver) {
    const struct Row {
        uint8_t own_byte27;
        bool own_altitude;  // the ownship report has one (6500 ft)
        bool own_baro;      // the instrument's own pressure altitude, 6000 ft
        bool link_gps;      // the link's GPS message, 7000 ft geometric
        uint8_t target_byte27;
        int32_t relative;   // target at 8000 ft; INT_MAX: none
        const char* what;
    } rows[] = {
        {0x00, true, false, false, 0x00, 1500, "third party: ownship and target pressure"},
        {0x00, false, true, false, 0x00, 2000, "third party without an ownship altitude: the own baro"},
        {0x00, true, true, false, 0x00, 2000, "third party: the own baro first"},
        {0x00, false, false, false, 0x00, INT32_MAX, "third party, no own altitude at all"},
        {0x02, true, false, false, 0x02, 1500, "own link: pressure and pressure"},
        {0x02, true, true, false, 0x02, 2000, "own link: the own baro first"},
        {0x02, true, false, false, 0x00, INT32_MAX, "own link: a geometric target, no own geometric"},
        {0x02, true, false, true, 0x00, 1000, "own link: geometric with the link's GPS"},
    };
    for (const Row& r : rows) {
        SetUp();
        traffic_store_init();
        gdl90enc::Report own;
        own.id = 10;
        own.address = 0xC0FFEE;
        own.lat_deg = 47.0;
        own.lon_deg = 8.0;
        own.has_altitude = r.own_altitude;
        own.altitude_ft = 6500;
        own.pressure_altitude = (r.own_byte27 & 2) != 0;
        receive(gdl90enc::report(own));
        if (r.link_gps) {
            gdl90enc::LinkGps g;
            g.lat_deg = 47.0;
            g.lon_deg = 8.0;
            g.altitude_mm = int32_t(7000 * 304.8);
            receive(gdl90enc::link_gps(g));
        }
        if (r.own_baro) ownship_own_altitude_update(true, 6000.0f);
        gdl90enc::Report t = traffic(0xA00001, 47.05, 8.0);
        t.altitude_ft = 8000;
        t.pressure_altitude = (r.target_byte27 & 2) != 0;
        receive(gdl90enc::report(t));
        const TrafficRecord* target = traffic_find_by_address(0xA00001);
        ASSERT_NE(target, nullptr) << r.what;
        EXPECT_EQ(traffic_relative_altitude(&ownship(), target, nullptr), r.relative) << r.what;
    }
}

TEST_F(LinkMessages, LinkGpsMergesIntoTheOwnship) {
    gdl90enc::LinkGps g;
    g.fix_type = 3;
    g.lat_deg = 35.0;
    g.lon_deg = -106.0;
    g.north_mms = 100000;  // 194 kt due north
    // 2000 m. Magnetic track needs an altitude as well as position and track, and here all three
    // come from this one message.
    g.altitude_mm = 2000 * 1000;
    const Bytes m = gdl90enc::link_gps(g);
    ASSERT_TRUE(link_message_dispatch(m.data(), m.size()));
    const TrafficRecord& o = ownship();
    // Ground speed is not merged into the ownship; position and track are.
    EXPECT_TRUE(o.valid_flags & TRF_POSITION);
    // True north is a valid track of 0, so the two checks that follow are what show that a track
    // was really merged.
    EXPECT_EQ(o.track_deg, 0);
    EXPECT_TRUE(o.valid_flags & TRF_MAG_TRACK);
    EXPECT_GT(o.mag_track_deg, 340);  // true 0 minus an east declination
}

}  // namespace
