// The road of a raw 1090 MHz frame: identifier-33 message through the link
// dispatcher and the report decoder into the traffic store, for the published
// frames of tests/data/adsb/vectors.tsv.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "device/sim_devices.h"
#include "link/adsb_decoder.h"
#include "link/frame_parser.h"
#include "link/gdl90_framing.h"
#include "link/gdl90_reports.h"
#include "link/link_messages.h"
#include "link/modes_parity.h"
#include "tests/link/adsb_frames.h"
#include "tests/link/fake_link_port.h"
#include "traffic/traffic_store.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Row {
    std::string id;
    Bytes frame;
    bool crc_ok;
};

std::vector<Row> rows() {
    std::vector<Row> out;
    std::ifstream in(std::string(ZR_SOURCE_DIR) + "/tests/data/adsb/vectors.tsv");
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cells;
        std::stringstream ss(line);
        std::string c;
        while (std::getline(ss, c, '\t')) cells.push_back(c);
        if (header) {
            header = false;
            continue;
        }
        Row r{cells.at(0), {}, cells.at(3) == "1"};
        for (size_t i = 0; i + 1 < cells.at(1).size(); i += 2) {
            r.frame.push_back(uint8_t(std::stoul(cells[1].substr(i, 2), nullptr, 16)));
        }
        out.push_back(r);
    }
    return out;
}

bool dispatch(Bytes m) {
    m.resize(m.size() + 2);
    gdl90_crc_append(m.data(), m.size());
    return link_message_dispatch(m.data(), m.size());
}

bool send_frame(const Bytes& frame) {
    Bytes m = {GDL90_ID_1090_LONG, 0x00, 0x10, 0x00};
    m.insert(m.end(), frame.begin(), frame.end());
    return dispatch(m);
}

// Link GPS message (39) with a 3-D fix: the module's own position.
void send_link_gps(double lat, double lon) {
    Bytes m(GDL90_LINK_GPS_LEN - 2, 0);
    m[0] = GDL90_ID_LINK_GPS;
    m[1] = 3;
    m[2] = 8;
    const int32_t la = int32_t(std::lround(lat * 1e7)), lo = int32_t(std::lround(lon * 1e7));
    for (int i = 0; i < 4; ++i) {
        m[7 + i] = uint8_t(uint32_t(la) >> (8 * i));
        m[11 + i] = uint8_t(uint32_t(lo) >> (8 * i));
    }
    ASSERT_TRUE(dispatch(m));
}

int free_records() {
    const TrafficStore& s = traffic_store();
    int n = 0;
    for (uint8_t i = s.free_head; i != TRAFFIC_NONE && n <= TRAFFIC_POOL_SIZE; i = s.targets[i].next) ++n;
    return n;
}

}  // namespace

TEST(AdsbTraffic, PublishedFramesLandInTheTrafficStore) {
    link_receive_init();
    report_decoder_init();
    adsb_decoder_init();
    send_link_gps(52.258, 3.918);  // the module near Amsterdam

    std::set<uint32_t> addresses;
    for (const Row& r : rows()) {
        const int before = free_records();
        EXPECT_EQ(send_frame(r.frame), r.crc_ok) << r.id;
        if (r.crc_ok) {
            addresses.insert(uint32_t(r.frame[1]) << 16 | uint32_t(r.frame[2]) << 8 | r.frame[3]);
        } else {
            EXPECT_EQ(free_records(), before) << r.id;  // a failed parity leaves the store alone
        }
    }
    EXPECT_EQ(traffic_store().active_count, addresses.size());

    const TrafficRecord* klm = traffic_find_by_address(0x4840D6);
    ASSERT_NE(klm, nullptr);
    char text[9];
    traffic_callsign_text(*klm, text);
    EXPECT_STREQ(text, "KLM1023");
    EXPECT_EQ(klm->report_source, 2);

    const TrafficRecord* pos = traffic_find_by_address(0x40621D);
    ASSERT_NE(pos, nullptr);
    ASSERT_TRUE(pos->valid_flags & TRF_POSITION);
    EXPECT_NEAR(pos->latitude / 1e7, 52.2572021484375, 2e-5);
    EXPECT_NEAR(pos->longitude / 1e7, 3.91937255859375, 2e-5);
    EXPECT_EQ(pos->pressure_altitude_ft, 38000);
    EXPECT_EQ(pos->airborne, 1);

    const TrafficRecord* vel = traffic_find_by_address(0x485020);
    ASSERT_NE(vel, nullptr);
    EXPECT_NEAR(vel->ground_speed_kt, 159.20, 1.0);
    EXPECT_NEAR(vel->track_deg, 182.88, 1.0);
    EXPECT_EQ(vel->vertical_speed_fpm, -832);

    const TrafficRecord* tas = traffic_find_by_address(0xA05F21);
    ASSERT_NE(tas, nullptr);
    EXPECT_EQ(tas->ground_speed_kt, 375);
    EXPECT_NEAR(tas->track_deg, 243.98, 1.0);

    const TrafficRecord* gnd = traffic_find_by_address(0x484175);
    ASSERT_NE(gnd, nullptr);
    EXPECT_EQ(gnd->airborne, 0);
    ASSERT_TRUE(gnd->valid_flags & TRF_POSITION);
    EXPECT_NEAR(gnd->latitude / 1e7, 52.320607, 2e-5);
    EXPECT_NEAR(gnd->longitude / 1e7, 4.734735, 2e-5);
    EXPECT_NEAR(gnd->ground_speed_kt, 16, 1.0);
    EXPECT_FALSE(gnd->valid_flags & (TRF_PRESSURE_ALT | TRF_GEO_ALT));
}

// A 56-bit frame carries only the address test: a target with nothing but its
// address, and the track table is not touched.
TEST(AdsbTraffic, ShortFrameGivesAddressOnly) {
    link_receive_init();
    adsb_decoder_init();
    // DF 17 header bytes with the parity of a 56-bit frame.
    Bytes frame = {0x8D, 0x48, 0x40, 0xD6, 0, 0, 0};
    const uint32_t p = modes_parity(frame.data(), 7);
    frame[4] = uint8_t(p >> 16), frame[5] = uint8_t(p >> 8), frame[6] = uint8_t(p);
    Bytes m = {GDL90_ID_1090_BASIC, 0, 0, 0};
    m.insert(m.end(), frame.begin(), frame.end());
    ASSERT_TRUE(dispatch(m));
    const TrafficRecord* t = traffic_find_by_address(0x4840D6);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->valid_flags, uint32_t(TRF_ADDRESS));
    EXPECT_EQ(adsb_find_track(0x4840D6), nullptr);
}

// What the traffic page shows follows the track: a position no longer current
// and an altitude reported as not available leave the target, so the page
// never draws an aircraft where it was long ago or at 0 ft.
TEST(AdsbTraffic, StalePositionAndMissingAltitudeLeaveTheTarget) {
    using adsb_frames::position_frame;
    link_receive_init();
    report_decoder_init();
    adsb_decoder_init();
    constexpr uint32_t kAddress = 0x3C6586;
    ASSERT_TRUE(send_frame(position_frame(kAddress, 50.03, 8.57, false)));
    dev_tick_advance(50);
    ASSERT_TRUE(send_frame(position_frame(kAddress, 50.03, 8.57, true)));
    const TrafficRecord* r = traffic_find_by_address(kAddress);
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->valid_flags & TRF_POSITION);
    EXPECT_EQ(r->pressure_altitude_ft, 38000);

    // Velocity 5 s later: the position is still the aircraft's.
    const adsb_frames::Bytes velocity = adsb_frames::squitter(17, 5, kAddress, adsb_frames::velocity_me(1, false, 101, false, 1));
    dev_tick_advance(500);
    ASSERT_TRUE(send_frame(velocity));
    EXPECT_TRUE(r->valid_flags & TRF_POSITION);
    // 12 s after the last position it is not.
    dev_tick_advance(700);
    ASSERT_TRUE(send_frame(velocity));
    EXPECT_FALSE(r->valid_flags & TRF_POSITION);
    EXPECT_TRUE(r->valid_flags & TRF_GROUND_SPEED);

    // Altitude code 0 in a position message: no altitude, not 0 ft.
    const adsb_frames::Encoded e = adsb_frames::cpr_encode(50.03, 8.57, false, false);
    ASSERT_TRUE(send_frame(adsb_frames::squitter(17, 5, kAddress, adsb_frames::position_me(11, 0, false, e.lat, e.lon))));
    EXPECT_FALSE(r->valid_flags & (TRF_PRESSURE_ALT | TRF_GEO_ALT));
}
