#include "flightdata/wmm.h"

#include <gtest/gtest.h>

#include "device/param_store.h"
#include "device/sim_devices.h"
#include "flightdata/magnetometer.h"
#include "gps/gps_nav_store.h"
#include "traffic/traffic_store.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct PublishedPoint {
    std::string table;
    float year = 0, lat = 0, lon = 0;
    float x = 0, y = 0, z = 0, h = 0, f = 0, incl = 0, decl = 0;
};

// Rows at height 0 of the published WMM2020 test values (tests/data/wmm).
std::vector<PublishedPoint> load_height0_points() {
    std::vector<PublishedPoint> points;
    std::ifstream in(std::string(ZR_SOURCE_DIR) + "/tests/data/wmm/WMM2020_test_values.tsv");
    std::string line;
    bool header_seen = false;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (!header_seen) {  // column names
            header_seen = true;
            continue;
        }
        std::vector<std::string> col;
        std::stringstream ss(line);
        std::string cell;
        while (std::getline(ss, cell, '\t')) col.push_back(cell);
        if (col.size() < 12 || std::stof(col[2]) != 0.0f) continue;
        PublishedPoint p;
        p.table = col[0];
        p.year = std::stof(col[1]);
        p.lat = std::stof(col[3]);
        p.lon = std::stof(col[4]);
        p.x = std::stof(col[5]);
        p.y = std::stof(col[6]);
        p.z = std::stof(col[7]);
        p.h = std::stof(col[8]);
        p.f = std::stof(col[9]);
        p.incl = std::stof(col[10]);
        p.decl = std::stof(col[11]);
        points.push_back(p);
    }
    return points;
}

TEST(Wmm, ReproducesEveryPublishedHeightZeroPoint) {
    const std::vector<PublishedPoint> points = load_height0_points();
    // Six rows of the technical report and one of the distributed file.
    ASSERT_EQ(points.size(), 7u);
    for (const PublishedPoint& p : points) {
        SCOPED_TRACE(p.table + " " + std::to_string(p.year) + " lat " + std::to_string(p.lat) + " lon " +
                     std::to_string(p.lon));
        const WmmResult r = wmm_point(p.lat, p.lon, p.year);
        // Printed to 0.1 nT and 0.01 degree: half a printed unit plus what
        // single precision loses over the synthesis.
        constexpr float NT = 0.1f;
        constexpr float DEG = 0.0075f;
        EXPECT_NEAR(r.north, p.x, NT);
        EXPECT_NEAR(r.east, p.y, NT);
        EXPECT_NEAR(r.down, p.z, NT);
        EXPECT_NEAR(r.horizontal, p.h, NT);
        EXPECT_NEAR(r.total, p.f, NT);
        EXPECT_NEAR(r.declination, p.decl, DEG);
        EXPECT_NEAR(r.inclination, p.incl, DEG);
    }
}

TEST(Wmm, RepeatedCallsGiveTheSameResult) {
    // The model is set up again on every call: nothing carries over.
    const WmmResult a = wmm_point(-13.0f, -59.0f, 2022.5f);
    wmm_point(80.0f, 0.0f, 2020.0f);
    const WmmResult b = wmm_point(-13.0f, -59.0f, 2022.5f);
    EXPECT_EQ(a.north, b.north);
    EXPECT_EQ(a.east, b.east);
    EXPECT_EQ(a.down, b.down);
}

TEST(Wmm, DeclinationIsUndefinedAtThePoles) {
    // Geographic poles: north itself is undefined (the field there is some
    // 1800 nT horizontal, so this is not the intensity rule).
    EXPECT_TRUE(std::isnan(wmm_declination_deg(900000000, 0, 0.0f, 2022.5f)));
    EXPECT_TRUE(std::isnan(wmm_declination_deg(900000000, 1234567890, 0.0f, 2022.5f)));
    EXPECT_TRUE(std::isnan(wmm_declination_deg(-900000000, 0, 0.0f, 2022.5f)));
    EXPECT_GT(wmm_point(90.0f, 0.0f, 2022.5f).horizontal, 1000.0f);
    EXPECT_GT(wmm_point(90.0f, 0.0f, 2022.5f).total, 50000.0f);

    // North dip pole of WMM2020 at 2020.0 (86.50 N, 164.04 E): H below 100 nT.
    const WmmResult dip = wmm_point(86.50f, 164.04f, 2020.0f);
    EXPECT_LT(dip.horizontal, 100.0f);
    EXPECT_TRUE(std::isnan(dip.declination));
    EXPECT_NEAR(dip.inclination, 90.0f, 0.1f);
    // One degree away the compass works again.
    const WmmResult near_dip = wmm_point(85.5f, 164.04f, 2020.0f);
    EXPECT_GT(near_dip.horizontal, 100.0f);
    EXPECT_FALSE(std::isnan(near_dip.declination));
}

TEST(Wmm, DeclinationFromLinkPositions) {
    struct Case {
        int32_t lat_e7, lon_e7;
        float year;
        float decl;  // NaN: none
    };
    const float none = std::nanf("");
    static const Case cases[] = {
        {-130000000, -590000000, 2022.5f, -16.65f},  // published point, 1e-7 degree units
        {0, 1200000000, 2020.0f, 0.16f},
        {-800000000, -1200000000, 2022.5f, 69.13f},  // 240 E as -120
        {900000001, 0, 2022.5f, none},               // beyond the pole: a corrupt report
        {-2147483647 - 1, 0, 2022.5f, none},
        {INT32_MAX, INT32_MAX, 2022.5f, none},       // the "no position" value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lat_e7 << " " << c.lon_e7);
        const float d = wmm_declination_deg(c.lat_e7, c.lon_e7, 1500.0f, c.year);
        if (std::isnan(c.decl)) {
            EXPECT_TRUE(std::isnan(d));
        } else {
            EXPECT_NEAR(d, c.decl, 0.0075f);
        }
    }
}

class FieldReference : public ::testing::Test {
protected:
    void SetUp() override {
        stores_clear();
        param_load_defaults();
        dev_init();
        traffic_store_init();
        gps_nav_init();
        mag_setup();
    }

    static void ownship_at(int32_t lat_e7, int32_t lon_e7, uint8_t fix, bool with_position) {
        TrafficRecord r;
        traffic_clear_decoder_part(&r);
        r.valid_flags = TRF_GPS_FIX | (with_position ? TRF_POSITION : 0u);
        r.latitude = lat_e7;
        r.longitude = lon_e7;
        r.gps_fix = fix;
        ownship_set(r);
    }
};

TEST_F(FieldReference, SourcesDefaultAndUser) {
    struct Case {
        int32_t source_word;
        int32_t stored;  // CalStore 20
        float expected;
    };
    static const Case cases[] = {
        {2, 487, 48.7f},
        {0x302, 512, 51.2f},  // only the low byte chooses
        {0, 487, 50.0f},
        {7, 487, 50.0f},
        {0x100, 487, 50.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source_word);
        cal_set(21, c.source_word);
        cal_set(20, c.stored);
        mag_set_field_ref(12.0f);
        EXPECT_TRUE(mag_field_ref_update());
        EXPECT_FLOAT_EQ(mag_field_ref_ut(), c.expected);
        EXPECT_EQ(mag_field_source(), static_cast<uint8_t>(c.source_word & 0xFF));
        EXPECT_EQ(cal_get(20), c.stored);
    }
}

TEST_F(FieldReference, EnteredStrengthOutsideTheInstallersRangeIsRefused) {
    // An empty store's 0 would become a reference of 0 uT, and every field
    // strength divided by it; the entry keeps to 25.0..65.0 uT.
    struct Case {
        int32_t stored;
        bool taken;
    };
    static const Case cases[] = {{250, true}, {650, true}, {249, false}, {651, false}, {0, false}, {-500, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        cal_set(21, 2);
        cal_set(20, c.stored);
        mag_set_field_ref(47.0f);
        EXPECT_EQ(mag_field_ref_update(), c.taken);
        EXPECT_FLOAT_EQ(mag_field_ref_ut(), c.taken ? static_cast<float>(c.stored) / 10.0f : 47.0f);
    }
    // The start-up load of the remote unit falls back to 50 uT the same way,
    // for the model's stored result as well (any positive strength counts).
    param_set(PARAM_SERIAL_4, 1);
    for (int32_t source : {1, 2}) {
        cal_set(21, source);
        cal_set(20, 0);
        mag_setup();
        EXPECT_EQ(mag_field_ref_ut(), 50.0f) << source;
    }
    cal_set(21, 1);
    cal_set(20, 230);   // 23.0 uT, the weakest field on Earth, from the model
    mag_setup();
    EXPECT_FLOAT_EQ(mag_field_ref_ut(), 23.0f);
}

TEST_F(FieldReference, GpsModelNeedsAPosition) {
    cal_set(21, 2);
    cal_set(20, 487);
    ASSERT_TRUE(mag_field_ref_update());
    cal_set(21, 1);

    // No GPS position, no ownship: nothing changes.
    EXPECT_FALSE(mag_field_ref_update());
    EXPECT_FLOAT_EQ(mag_field_ref_ut(), 48.7f);
    EXPECT_EQ(cal_get(20), 487);
    EXPECT_EQ(mag_field_source(), 1);

    // An ownship with only a 2-D fix, or a 3-D fix but no position in the
    // record, is no position either.
    ownship_at(450000000, -1200000000, 2, true);
    EXPECT_FALSE(mag_field_ref_update());
    ownship_at(450000000, -1200000000, 3, false);
    EXPECT_FALSE(mag_field_ref_update());
    ownship_at(950000000, -1200000000, 3, true);  // corrupt latitude
    EXPECT_FALSE(mag_field_ref_update());
    EXPECT_FLOAT_EQ(mag_field_ref_ut(), 48.7f);
    EXPECT_EQ(cal_get(20), 487);
}

TEST_F(FieldReference, GpsModelFromTheOwnshipFix) {
    cal_set(21, 1);
    ownship_at(450000000, -1200000000, 3, true);
    ASSERT_TRUE(mag_field_ref_update());
    // The model's total intensity for 2022.0 at 45 N, 120 W, in microtesla,
    // and stored in tenths rounded to nearest.
    const float f = wmm_point(45.0f, -120.0f, 2022.0f).total / 1000.0f;
    EXPECT_FLOAT_EQ(mag_field_ref_ut(), f);
    EXPECT_GT(f, 50.0f);
    EXPECT_LT(f, 56.0f);
    EXPECT_EQ(cal_get(20), static_cast<int32_t>(std::lround(f * 10.0f)));

    // 80 N, 0 E: published F is 55000.1 nT at 2020.0 and 55101.7 at 2022.5.
    ownship_at(800000000, 0, 4, true);
    ASSERT_TRUE(mag_field_ref_update());
    EXPECT_GT(mag_field_ref_ut(), 55.00f);
    EXPECT_LT(mag_field_ref_ut(), 55.11f);
    EXPECT_EQ(cal_get(20), 551);
}

// A serial GPS position wins over the link ownship.
TEST_F(FieldReference, GpsModelPrefersTheSerialGps) {
    cal_set(21, 1);
    ownship_at(-300000000, 1500000000, 3, true);
    gps_nav_set_input(1, 2, 0);  // NMEA 0183 on serial 1
    const char* body = "GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W";
    uint8_t sum = 0;
    for (const char* p = body; *p; ++p) sum ^= static_cast<uint8_t>(*p);
    char sentence[100];
    std::snprintf(sentence, sizeof sentence, "$%s*%02X\r\n", body, sum);
    for (const char* p = sentence; *p; ++p) gps_nav_receive_byte(static_cast<uint8_t>(*p));
    gps_nav_tick();
    ASSERT_TRUE(gps_nav_position_valid());

    ASSERT_TRUE(mag_field_ref_update());
    EXPECT_NEAR(mag_field_ref_ut(), wmm_point(48.1173f, 11.516667f, 2022.0f).total / 1000.0f, 0.001f);
    EXPECT_GT(std::fabs(mag_field_ref_ut() - wmm_point(-30.0f, 150.0f, 2022.0f).total / 1000.0f), 1.0f);
}

}  // namespace
