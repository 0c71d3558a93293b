// The simulated devices with a flight simulator behind them: its values read
// as the sensors while fresh, a sensor whose values stop for a second reads
// as failed and comes back with them, and without a flight simulator nothing
// changes.
#include "device/flight_input.h"

#include <gtest/gtest.h>

#include <cmath>

#include "device/param_store.h"
#include "device/run_sources.h"
#include "device/sim_devices.h"

namespace {

class FlightInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        stores_clear();
        param_load_defaults();
        dev_init();
        flight_input_init();
        run_sources_init();
        RunSources s;
        s.flight_data = true;
        run_sources_set(s);
    }
    void TearDown() override { run_sources_init(); }

    static void send(FlightFrame f) { flight_input_update(f, dev_ticks()); }
    static FlightFrame level_flight() {
        FlightFrame f;
        const float v[FV_COUNT] = {30, 5.5f, 10, 8, 110, 115, 3000, 700, -0.5f, 1.15f, 4.6f, 9, 52.3f, 4.76f, 10, 115,
                                   29.92f, 3010};
        for (int i = 0; i < FV_COUNT; ++i) f.set_checked(static_cast<FlightValue>(i), v[i]);
        return f;
    }
};

TEST_F(FlightInputTest, SensorsReadTheSimulator) {
    send(level_flight());
    EXPECT_EQ(dev_roll(), 30.0f);
    EXPECT_EQ(dev_pitch(), 5.5f);
    EXPECT_EQ(dev_slip(), -0.5f);
    EXPECT_EQ(dev_load_factor(), 1.15f);
    EXPECT_EQ(dev_normal_accel(), 1.15f);
    EXPECT_EQ(dev_heading(), 8.0f);  // the magnetic heading
    EXPECT_EQ(dev_ias(), 110.0f);
    EXPECT_EQ(dev_ias(), 110.0f);    // no ramp
    EXPECT_EQ(dev_tas(), 115.0f);
    EXPECT_EQ(dev_vs(), 700.0f);
    EXPECT_EQ(dev_aoa(), 4.6f);
    EXPECT_EQ(dev_oat(), 9.0f);
    EXPECT_EQ(dev_pressure_alt(), 3000.0f);
    EXPECT_EQ(dev_indicated_alt(), 3000);  // at 29.92 inches
    // 9 C is about the standard 9.06 C of 3000 ft: a density altitude a few feet lower.
    EXPECT_NEAR(dev_density_alt(), 3000.0f + 118.8f * (9.0f - 9.06f), 0.5f);
    EXPECT_EQ(dev_attitude_valid(), 1);
    EXPECT_EQ(dev_alignment_complete(), 1);
    EXPECT_TRUE(dev_air_data_valid());
    EXPECT_TRUE(dev_ias_valid() && dev_tas_valid() && dev_vs_valid() && dev_aoa_valid() && dev_oat_valid() &&
                dev_dalt_valid());
}

TEST_F(FlightInputTest, InstrumentSettingsStillApply) {
    send(level_flight());
    // The directional-gyro adjustment turns the heading; 355 + 8 wraps.
    dev_heading_adjust(355);
    EXPECT_EQ(dev_heading(), 3.0f);
    dev_heading_set(-8);
    EXPECT_EQ(dev_heading(), 0.0f);
    // A heading a hair below one degree turned back by one lands a hair below
    // north: 0, never 360 (adding 360 to it rounds to 360 itself).
    FlightFrame f;
    f.set_checked(FV_HEADING_MAG, 0.99999994f);
    send(f);
    dev_heading_set(-1);
    EXPECT_GE(dev_heading(), 0.0f);
    EXPECT_LT(dev_heading(), 360.0f);
    // The instrument's own altimeter setting: one inch more reads about 900 ft higher.
    dev_baro_adjust(100);
    EXPECT_EQ(dev_indicated_alt(), 3000 + dev_baro_correction(3092) - dev_baro_correction(2992));
    EXPECT_GT(dev_indicated_alt(), 3800);
}

TEST_F(FlightInputTest, ValuesStoppingForASecondReadAsFailedAndComeBack) {
    send(level_flight());
    dev_tick_advance(FLIGHT_INPUT_FRESH_TICKS);  // exactly one second: still fresh
    EXPECT_EQ(dev_attitude_valid(), 1);
    EXPECT_TRUE(flight_input_live(dev_ticks()));
    dev_tick_advance(2);
    EXPECT_EQ(dev_attitude_valid(), 0);
    EXPECT_EQ(dev_alignment_complete(), 0);
    EXPECT_FALSE(dev_air_data_valid());
    EXPECT_FALSE(dev_ias_valid() || dev_tas_valid() || dev_vs_valid() || dev_aoa_valid() || dev_oat_valid() ||
                 dev_dalt_valid());
    EXPECT_FALSE(flight_input_live(dev_ticks()));
    EXPECT_EQ(dev_roll(), 30.0f);  // the last value, reported invalid

    // A packet with attitude only: attitude back, air data still failed.
    FlightFrame attitude;
    attitude.set_checked(FV_ROLL, -10);
    attitude.set_checked(FV_PITCH, 1);
    send(attitude);
    EXPECT_EQ(dev_attitude_valid(), 1);
    EXPECT_EQ(dev_roll(), -10.0f);
    EXPECT_FALSE(dev_air_data_valid());
    send(level_flight());
    EXPECT_TRUE(dev_air_data_valid());
}

TEST_F(FlightInputTest, MagnetometersReadTheFieldAtTheSimulatorsHeading) {
    // At magnetic north, in the fixed devices' attitude (roll 4, pitch 2),
    // the simulator's aircraft reads like the simulated gyro at north.
    FlightFrame north;
    north.set_checked(FV_ROLL, 4);
    north.set_checked(FV_PITCH, 2);
    north.set_checked(FV_HEADING_MAG, 0);
    send(north);
    const float x0 = dev_mag_x(), y0 = dev_mag_y();
    run_sources_init();
    dev_init();
    EXPECT_FLOAT_EQ(dev_mag_x(), x0);
    EXPECT_FLOAT_EQ(dev_mag_y(), y0);
    // Turned to east, the horizontal field moves from the X axis to the Y axis.
    RunSources s;
    s.flight_data = true;
    run_sources_set(s);
    FlightFrame east = north;
    east.set_checked(FV_HEADING_MAG, 90);
    send(east);
    EXPECT_GT(std::fabs(dev_mag_y() - y0), 10.0f);
    EXPECT_GT(std::fabs(dev_mag_x() - x0), 10.0f);
}

TEST_F(FlightInputTest, NothingReceivedIsASensorFailureFromTheStart) {
    EXPECT_EQ(dev_attitude_valid(), 0);
    EXPECT_FALSE(dev_air_data_valid());
    EXPECT_EQ(dev_roll(), 0.0f);
}

TEST_F(FlightInputTest, WithoutAFlightSimulatorTheFixedValuesHold) {
    send(level_flight());
    run_sources_init();
    EXPECT_EQ(dev_roll(), 4.0f);
    EXPECT_EQ(dev_pitch(), 2.0f);
    EXPECT_EQ(dev_pressure_alt(), 8191.0f);
    EXPECT_EQ(dev_attitude_valid(), 1);
    EXPECT_EQ(dev_heading(), 0.0f);
}

TEST_F(FlightInputTest, FreshnessHoldsAcrossTheTickCounterWrap) {
    FlightFrame f;
    f.set_checked(FV_ROLL, 5);
    flight_input_update(f, 0xFFFFFFF0u);
    EXPECT_TRUE(flight_input_fresh(FV_ROLL, 0x20u));
    EXPECT_FALSE(flight_input_fresh(FV_ROLL, 0x70u));
}

TEST(FlightFrame, ValuesOutsideTheirRangeAreNotTaken) {
    struct Row {
        FlightValue v;
        double x;
        bool taken;
        float stored;
    };
    static const Row rows[] = {
        {FV_ROLL, -180.0, true, -180.0f},   {FV_ROLL, 180.5, false, 0},   {FV_PITCH, 90.0, true, 90.0f},
        {FV_PITCH, -91.0, false, 0},        {FV_HEADING_TRUE, 360.0, true, 0.0f},
        {FV_HEADING_MAG, -90.0, true, 270.0f}, {FV_TRACK, 721.0, false, 0}, {FV_BARO, 24.9, false, 0},
        {FV_BARO, 29.92, true, 29.92f},     {FV_GROUND_SPEED, -1.0, false, 0}, {FV_LATITUDE, 90.0001, false, 0},
        {FV_OAT, std::nan(""), false, 0},   {FV_VS, HUGE_VAL, false, 0},
    };
    for (const Row& r : rows) {
        FlightFrame f;
        EXPECT_EQ(f.set_checked(r.v, r.x), r.taken) << int(r.v) << " " << r.x;
        EXPECT_EQ(f.has(r.v), r.taken);
        if (r.taken) {
            EXPECT_FLOAT_EQ(f.value[r.v], r.stored) << int(r.v) << " " << r.x;
        }
    }
}

}  // namespace
