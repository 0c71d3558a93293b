// The magnetic model's variation for a GPS that sends none: at the fix's
// position and date, checked against the published WMM2020 test values
// (tests/data/wmm), and true directions where the model has none.
#include "flightdata/gps_variation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "device/param_store.h"
#include "gps/gps_nav_store.h"

namespace {

class GpsVariationTest : public ::testing::Test {
protected:
    void SetUp() override {
        param_load_defaults();
        gps_nav_init();
        gps_nav_set_input(1, GPS_INPUT_NMEA_4800, 0);
    }
    // A fix at a position (ddmm.mmmm text) and date (ddmmyy), true track 100,
    // without a variation, as most receivers send it.
    static void fix(const std::string& lat, const std::string& lon, const std::string& date) {
        const std::string s = "$GPRMC,120000," + std::string("A,") + lat + "," + lon + ",100.0,100.0," + date + ",,\r\n";
        for (char c : s) gps_nav_receive_byte(static_cast<uint8_t>(c));
        gps_nav_tick();
    }
};

TEST_F(GpsVariationTest, VariationOfTheModelAtTheFix) {
    struct Case {
        const char* lat;
        const char* lon;
        const char* date;
        float published;  // declination of the test-value table, degrees east; NaN: none
    };
    static const Case cases[] = {
        {"8000.0000,S", "12000.0000,W", "010120", 69.36f},   // TR 2020.0, -80, 240
        {"8000.0000,N", "00000.0000,E", "010120", -1.28f},   // TR 2020.0, 80, 0
        {"8000.0000,S", "12000.0000,W", "020722", 69.13f},   // TR 2022.5
        {"1300.0000,S", "05900.0000,W", "020722", -16.65f},  // TV 2022.5, -13, -59
        // The north dip pole of 2020 (86.50 N, 164.04 E) and the geographic
        // pole: no horizontal field, or no north, so no variation.
        {"8630.0000,N", "16402.4000,E", "010120", NAN},
        {"9000.0000,N", "00000.0000,E", "010120", NAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lat << " " << c.lon << " " << c.date);
        SetUp();
        fix(c.lat, c.lon, c.date);
        const float d = gps_variation_update(2024.0f);
        if (std::isnan(c.published)) {
            EXPECT_TRUE(std::isnan(d));
            EXPECT_TRUE(gps_nav_directions_true());
            EXPECT_EQ(gps_nav_track_deg(), 100.0f);  // true, and said to be
        } else {
            EXPECT_NEAR(d, c.published, 0.05f);
            EXPECT_FALSE(gps_nav_directions_true());
            EXPECT_EQ(gps_nav_magvar_deg(), static_cast<int32_t>(std::lround(c.published)));
            EXPECT_EQ(gps_nav_track_deg(), std::round(100.0f - std::round(c.published)));
        }
    }
}

// The date of the fix, else the computer's; the model's years at its ends.
TEST_F(GpsVariationTest, DateOfTheFixOrTheComputer) {
    // A fix in 2014 (the BU-353-S4 at Hamilton, New Zealand) is taken at
    // 2020.0, the model's first year.
    fix("3747.0873,S", "17518.8938,E", "311214");
    const float hamilton = gps_variation_update(2024.0f);
    EXPECT_NEAR(hamilton, 20.0f, 1.0f);  // about 20 E: a true track would be 20 degrees off
    fix("3747.0873,S", "17518.8938,E", "010120");
    EXPECT_EQ(gps_variation_update(2024.0f), hamilton);

    // No date from the receiver (a GGA-only one): the computer's year.
    SetUp();
    const std::string gga = "$GPGGA,051133.000,3747.0873,S,17518.8938,E,1,05,1.9,136.4,M,-17.1,M,18.8,0000\r\n";
    for (char c : gga) gps_nav_receive_byte(static_cast<uint8_t>(c));
    gps_nav_tick();
    const float in_2020 = gps_variation_update(2020.0f);
    const float in_2025 = gps_variation_update(2025.0f);
    EXPECT_NE(in_2020, in_2025);
    EXPECT_EQ(in_2020, hamilton);
    EXPECT_EQ(gps_variation_update(2031.0f), in_2025);  // beyond the model: its last year

    // Without a position there is no variation to work out.
    SetUp();
    EXPECT_TRUE(std::isnan(gps_variation_update(2024.0f)));
}

TEST(GpsVariation, DecimalYear) {
    EXPECT_EQ(gps_variation_decimal_year(2020, 1, 1), 2020.0f);
    EXPECT_FLOAT_EQ(gps_variation_decimal_year(2022, 7, 2), 2022.0f + 182.0f / 365.0f);
    EXPECT_FLOAT_EQ(gps_variation_decimal_year(2024, 3, 1), 2024.0f + 60.0f / 366.0f);  // a leap year
    EXPECT_FLOAT_EQ(gps_variation_decimal_year(2023, 12, 31), 2023.0f + 364.0f / 365.0f);
}

}  // namespace
