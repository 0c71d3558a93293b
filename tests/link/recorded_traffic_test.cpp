// A third-party receiver's GDL90 stream as it was recorded: five seconds of
// a Stratux on the ground (tests/data/gdl90/stratux_ground_5s.hex), sent
// frame by frame through the instrument's receive path, and the traffic
// store held field by field against a decoding of every traffic report
// written here from the public GDL90 interface document.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <string>

#include "device/param_store.h"
#include "device/sim_devices.h"
#include "link/adsb_decoder.h"
#include "link/frame_parser.h"
#include "link/gdl90_reports.h"
#include "link/link_messages.h"
#include "link/link_status.h"
#include "tests/link/fake_link_port.h"
#include "tests/support/gdl90_capture.h"
#include "traffic/traffic_store.h"

namespace {

using gdl90_capture::Bytes;

// A traffic report (identifier 20) read as the interface document gives it
// (section 3.5.1): every field in its own units, no instrument rule applied.
struct DocumentReport {
    uint32_t address = 0;
    double lat_deg = 0, lon_deg = 0;   // 24-bit fractions of 180 degrees
    bool has_altitude = false;
    int32_t pressure_altitude_ft = 0;  // "ddd" x 25 - 1000, 0xFFF invalid
    bool airborne = false;
    int track_type = 0;                // misc bits 1-0
    double track_deg = 0;              // "tt" x 360/256
    bool has_speed = false;
    int32_t speed_kt = 0;
    bool has_vs = false;
    int32_t vs_fpm = 0;
    std::string callsign;              // to the first NUL (some receivers pad with them), blanks dropped
};

int32_t signed24(uint32_t v) { return (v & 0x800000) ? int32_t(v) - 0x1000000 : int32_t(v); }

DocumentReport read_as_documented(const Bytes& m) {
    DocumentReport r;
    r.address = uint32_t(m[2]) << 16 | uint32_t(m[3]) << 8 | m[4];
    r.lat_deg = signed24(uint32_t(m[5]) << 16 | uint32_t(m[6]) << 8 | m[7]) * 180.0 / 8388608.0;
    r.lon_deg = signed24(uint32_t(m[8]) << 16 | uint32_t(m[9]) << 8 | m[10]) * 180.0 / 8388608.0;
    const int ddd = m[11] << 4 | m[12] >> 4;
    r.has_altitude = ddd != 0xFFF;
    r.pressure_altitude_ft = ddd * 25 - 1000;
    r.airborne = (m[12] & 0x8) != 0;
    r.track_type = m[12] & 0x3;
    r.track_deg = m[17] * 360.0 / 256.0;
    const int hhh = m[14] << 4 | m[15] >> 4;
    r.has_speed = hhh != 0xFFF;
    r.speed_kt = hhh;
    const int vvv = (m[15] & 0xF) << 8 | m[16];
    r.has_vs = vvv != 0x800;
    r.vs_fpm = (vvv >= 0x800 ? vvv - 0x1000 : vvv) * 64;
    r.callsign.assign(reinterpret_cast<const char*>(&m[19]), 8);
    r.callsign.erase(std::min(r.callsign.find('\0'), r.callsign.size()));
    while (!r.callsign.empty() && r.callsign.back() == ' ') r.callsign.pop_back();
    return r;
}

class RecordedTraffic : public ::testing::Test {
protected:
    void SetUp() override { fake_link_start(); }
};

}  // namespace

// Every traffic report of the recording lands in the store as the document
// reads it: position to the store's 1e-7 degree, pressure altitude, speed,
// vertical speed, call sign; a true track at 360/256 degree, and for the
// target whose reports say "tt not valid" no direction at all.
TEST_F(RecordedTraffic, StoreAgreesWithTheDocumentFieldByField) {
    const std::vector<Bytes> frames = gdl90_capture::wire_frames("stratux_ground_5s.hex");
    ASSERT_GT(frames.size(), 300u);
    std::map<uint32_t, DocumentReport> last;
    int reports = 0, without_track = 0;
    for (const Bytes& f : frames) {
        const Bytes m = gdl90_capture::message_of(f);
        ASSERT_FALSE(m.empty()) << "the recording's CRCs are right";
        g_fake_link.push(f);
        link_receive_task();
        if (m[0] != GDL90_ID_TRAFFIC) continue;
        ++reports;
        const DocumentReport d = read_as_documented(m);
        last[d.address] = d;
        const TrafficRecord* t = traffic_find_by_address(d.address);
        ASSERT_NE(t, nullptr) << std::hex << d.address;
        SCOPED_TRACE(::testing::Message() << "report " << reports << ", " << std::hex << d.address);
        ASSERT_TRUE(t->valid_flags & TRF_POSITION);
        EXPECT_NEAR(t->latitude / 1e7, d.lat_deg, 1.5e-7);
        EXPECT_NEAR(t->longitude / 1e7, d.lon_deg, 1.5e-7);
        ASSERT_EQ(bool(t->valid_flags & TRF_PRESSURE_ALT), d.has_altitude);
        EXPECT_FALSE(t->valid_flags & TRF_GEO_ALT) << "the document's altitude is pressure altitude";
        if (d.has_altitude) {
            EXPECT_EQ(t->pressure_altitude_ft, d.pressure_altitude_ft);
        }
        EXPECT_EQ(t->airborne, d.airborne ? 1 : 0);
        ASSERT_EQ(bool(t->valid_flags & TRF_GROUND_SPEED), d.has_speed);
        if (d.has_speed) {
            EXPECT_EQ(t->ground_speed_kt, d.speed_kt);
        }
        ASSERT_EQ(bool(t->valid_flags & TRF_VERTICAL_SPEED), d.has_vs);
        if (d.has_vs) {
            EXPECT_EQ(t->vertical_speed_fpm, d.vs_fpm);
        }
        char cs[9];
        traffic_callsign_text(*t, cs);
        EXPECT_EQ(std::string(cs), d.callsign);
        EXPECT_EQ(bool(t->valid_flags & TRF_CALLSIGN), !d.callsign.empty());
        const bool directional = d.track_type == 1 || d.track_type == 3;
        ASSERT_EQ(bool(t->valid_flags & TRF_TRACK), directional);
        if (directional) {
            const double err = std::remainder(t->track_deg - d.track_deg, 360.0);
            EXPECT_LE(std::fabs(err), 0.5);
        } else {
            ++without_track;
        }
    }
    EXPECT_EQ(reports, 195);
    EXPECT_GT(without_track, 0) << "the recording has a target without a valid track";
    EXPECT_EQ(traffic_store().active_count, last.size());
    EXPECT_TRUE(traffic_store_consistent());

    // The ownship report: a position and a pressure altitude.
    const TrafficRecord& own = ownship();
    EXPECT_TRUE(own.valid_flags & TRF_POSITION);
    EXPECT_TRUE(own.valid_flags & TRF_PRESSURE_ALT);
    EXPECT_EQ(own.pressure_altitude_ft, -100);
}

// Every target with an altitude gets one relative to the own aircraft, from
// the instrument's own pressure altitude when it has one, else from the
// ownship report's; both are pressure altitudes like the targets'.
TEST_F(RecordedTraffic, EveryTargetWithAnAltitudeGetsARelativeOne) {
    std::map<uint32_t, int32_t> altitude;
    for (const Bytes& f : gdl90_capture::wire_frames("stratux_ground_5s.hex")) {
        const Bytes m = gdl90_capture::message_of(f);
        if (!m.empty() && m[0] == GDL90_ID_TRAFFIC) {
            const DocumentReport d = read_as_documented(m);
            if (d.has_altitude) altitude[d.address] = d.pressure_altitude_ft;
        }
        g_fake_link.push(f);
        link_receive_task();
    }
    ASSERT_GT(altitude.size(), 30u);
    for (const bool own_baro : {false, true}) {
        ownship_own_altitude_update(own_baro, 1200.0f);
        const int32_t own_ft = own_baro ? 1200 : -100;
        for (const auto& [address, feet] : altitude) {
            const TrafficRecord* t = traffic_find_by_address(address);
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(traffic_relative_altitude(&ownship(), t, nullptr), feet - own_ft)
                << std::hex << address << (own_baro ? " against the own baro" : " against the ownship report");
        }
    }
}
