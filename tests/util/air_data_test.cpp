#include "util/air_data.h"

#include <gtest/gtest.h>

#include <cmath>

// True airspeed and density altitude against the standard atmosphere's
// published figures (density ratio sigma: 0.8617 at 5000 ft, 0.7385 at
// 10,000 ft, 0.6292 at 15,000 ft; TAS = IAS / sqrt(sigma)) and the pilot's
// rules (2 % of TAS per 1000 ft; about 120 ft of density altitude per degree
// above standard).
TEST(AirData, TrueAirspeedAndDensityAltitudeOfTheStandardAtmosphere)
{
    static const struct {
        float ias, alt, oat, tas, dalt;
    } rows[] = {
        {100.0f, 0.0f, 15.0f, 100.0f, 0.0f},           // sea level, standard day
        {100.0f, 5000.0f, 5.1f, 107.7f, 5000.0f},     // standard at 5000 ft
        {100.0f, 10000.0f, -4.8f, 116.4f, 10000.0f},   // standard at 10,000 ft
        {150.0f, 15000.0f, -14.7f, 189.1f, 15000.0f},  // standard at 15,000 ft
        {100.0f, 5000.0f, 30.1f, 112.5f, 7970.0f},     // 25 degrees hotter
        {100.0f, 0.0f, -15.0f, 94.6f, -3564.0f},       // a cold day at sea level
    };
    for (const auto& r : rows) {
        EXPECT_NEAR(air_true_airspeed_kt(r.ias, r.alt, r.oat), r.tas, 0.2f) << r.alt << " ft, " << r.oat << " C";
        EXPECT_NEAR(air_density_alt_ft(r.alt, r.oat), r.dalt, 10.0f) << r.alt << " ft, " << r.oat << " C";
    }
    EXPECT_NEAR(air_isa_temperature_c(10000.0f), -4.8f, 1e-3f);
}

// What no sensor should send still gives a number: no airspeed, an
// altitude or temperature beyond the atmosphere, not a number.
TEST(AirData, ReadingsOutsideTheAtmosphereStayFinite)
{
    EXPECT_EQ(air_true_airspeed_kt(0.0f, 5000.0f, 10.0f), 0.0f);
    EXPECT_EQ(air_true_airspeed_kt(-20.0f, 5000.0f, 10.0f), 0.0f);
    EXPECT_EQ(air_true_airspeed_kt(NAN, 5000.0f, 10.0f), 0.0f);
    for (float alt : {200000.0f, -50000.0f, NAN, INFINITY})
        for (float oat : {-300.0f, 60.0f, NAN}) {
            const float tas = air_true_airspeed_kt(100.0f, alt, oat);
            EXPECT_TRUE(std::isfinite(tas) && tas > 0.0f) << alt << " ft, " << oat << " C: " << tas;
        }
}
