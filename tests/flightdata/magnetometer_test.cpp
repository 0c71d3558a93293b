#include "flightdata/magnetometer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "device/param_store.h"
#include "device/sim_devices.h"
#include "util/vec_math.h"

namespace {

// With the simulated field off the magnetometers read (0, 0, 0) on every
// axis, the device attitude is roll 4, pitch 2, the remote unit is installed
// level (attitude 0, 0); so the stored offsets decide what calibrated vector
// the task sees: (-offset) x scale.
class Magnetometer : public ::testing::Test {
protected:
    void SetUp() override {
        stores_clear();
        param_load_defaults();
        dev_init();
        dev_mag_sim_set_field(false);
        dev_mag_sim_set_remote_attitude(0.0f, 0.0f);
    }

    static void use_remote() { param_set(PARAM_SERIAL_4, 1); }

    static void store_internal(int32_t ox, int32_t oy, int32_t oz, int32_t sx, int32_t sy, int32_t sz) {
        cal_set(1, ox);
        cal_set(2, oy);
        cal_set(3, oz);
        cal_set(4, sx);
        cal_set(8, sy);
        cal_set(12, sz);
    }

    static void store_remote(int32_t ox, int32_t oy, int32_t oz, int32_t sx, int32_t sy, int32_t sz) {
        cal_set(22, ox);
        cal_set(23, oy);
        cal_set(24, oz);
        cal_set(25, sx);
        cal_set(26, sy);
        cal_set(27, sz);
    }
};

constexpr int32_t UNIT = 100000;  // stored offsets and scales

TEST_F(Magnetometer, OnlyAllThreeOffsetsOutOfRangeMeanUncalibrated) {
    struct Case {
        bool remote;
        int32_t ox, oy, oz;
        bool calibrated;
    };
    static const Case cases[] = {
        {false, 90000000, 0, 0, true},                   // one offset out of range still counts
        {false, 90000000, -90000000, 0, true},           // two as well
        {false, 90000000, -90000000, 80000001, false},   // all three: never calibrated
        {false, 80000000, 80000000, -80000000, true},    // 800.0 exactly is still in range
        {false, INT32_MIN, INT32_MAX, INT32_MIN, false}, // extremes, no overflow in the magnitude
        {true, 90000000, 0, 0, true},
        {true, 81000000, 81000000, 81000000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.remote ? "remote " : "internal ") << c.ox << " " << c.oy << " "
                                        << c.oz);
        SetUp();
        if (c.remote) {
            use_remote();
            store_remote(c.ox, c.oy, c.oz, UNIT, UNIT, UNIT);
        } else {
            store_internal(c.ox, c.oy, c.oz, UNIT, UNIT, UNIT);
        }
        mag_setup();
        EXPECT_EQ(mag_calibrated(), c.calibrated);
        if (c.calibrated) {
            EXPECT_FLOAT_EQ(mag_offset_x(), static_cast<float>(c.ox) / UNIT);
            EXPECT_FLOAT_EQ(mag_offset_y(), static_cast<float>(c.oy) / UNIT);
            EXPECT_FLOAT_EQ(mag_offset_z(), static_cast<float>(c.oz) / UNIT);
        } else {
            EXPECT_EQ(mag_offset_x(), 0.0f);
        }
    }
}

TEST_F(Magnetometer, ImpossibleScaleResetsInternalScalesButClearsRemoteCalibration) {
    // Internal: a scale of 5.0 (or -5.0) on any axis puts all three back to 1.0.
    for (int32_t bad : {5 * UNIT, -5 * UNIT}) {
        SetUp();
        store_internal(120000, -50000, 0, 120000, bad, 90000);
        mag_setup();
        EXPECT_TRUE(mag_calibrated());
        EXPECT_EQ(mag_scale_x(), 1.0f);
        EXPECT_EQ(mag_scale_y(), 1.0f);
        EXPECT_EQ(mag_scale_z(), 1.0f);
        EXPECT_FLOAT_EQ(mag_offset_x(), 1.2f);
    }
    // Plausible scales are kept.
    SetUp();
    store_internal(0, 0, 0, 120000, 4 * UNIT, 90000);
    mag_setup();
    EXPECT_FLOAT_EQ(mag_scale_x(), 1.2f);
    EXPECT_FLOAT_EQ(mag_scale_y(), 4.0f);
    EXPECT_FLOAT_EQ(mag_scale_z(), 0.9f);

    // Remote: the same scale makes the calibration unusable.
    SetUp();
    use_remote();
    store_remote(120000, 0, 0, UNIT, 5 * UNIT, UNIT);
    mag_setup();
    EXPECT_FALSE(mag_calibrated());
}

TEST_F(Magnetometer, EmptyStoreScalesAreNotUsedAsZero) {
    // A never-written store holds scale 0. The internal unit runs unscaled
    // rather than flattening every reading; the remote unit counts as
    // uncalibrated instead of reporting a fixed heading as valid.
    mag_setup();
    EXPECT_TRUE(mag_calibrated());
    EXPECT_EQ(mag_scale_x(), 1.0f);
    EXPECT_EQ(mag_scale_y(), 1.0f);
    EXPECT_EQ(mag_scale_z(), 1.0f);

    use_remote();
    mag_setup();
    EXPECT_FALSE(mag_calibrated());
    magnetometer_task();
    EXPECT_FALSE(mag_heading_valid());
}

TEST_F(Magnetometer, RemoteSetupLoadsMountingAndFieldReference) {
    use_remote();
    store_remote(0, 0, 0, UNIT, UNIT, UNIT);
    cal_set(17, 900);   // yaw 90.0
    cal_set(18, -25);   // pitch -2.5
    cal_set(19, 31);    // roll 3.1
    cal_set(20, 487);
    cal_set(21, 0x102); // only the low byte counts: source 2
    mag_setup();
    EXPECT_FLOAT_EQ(mag_mount_yaw(), 90.0f);
    EXPECT_FLOAT_EQ(mag_mount_pitch(), -2.5f);
    EXPECT_FLOAT_EQ(mag_mount_roll(), 3.1f);
    EXPECT_EQ(mag_field_source(), 2);
    EXPECT_FLOAT_EQ(mag_field_ref_ut(), 48.7f);

    cal_set(21, 0);
    mag_setup();
    EXPECT_EQ(mag_field_ref_ut(), 50.0f);

    // The internal magnetometer has no mounting angles.
    param_set(PARAM_SERIAL_4, 0);
    mag_setup();
    EXPECT_EQ(mag_mount_yaw(), 0.0f);
}

TEST_F(Magnetometer, HeadingGettersThroughTheTask) {
    // Remote unit, no tilt (its own attitude is 0, 0), no vertical
    // substitution: heading = -atan2(cy, cx) of c = -offset x scale.
    struct Case {
        int32_t ox, oy;
        int32_t sy;
        float raw;
        float deg;
    };
    static const Case cases[] = {
        {-20 * UNIT, 0, UNIT, 0.0f, 0.0f},
        {0, -20 * UNIT, UNIT, -90.0f, 270.0f},
        {0, 20 * UNIT, UNIT, 90.0f, 90.0f},
        // c = (20, 1e-6): a heading a few millionths below 0, which wraps to
        // exactly 360 and stays 360.
        {-20 * UNIT, -1, 10000, -2.8647888e-6f, 360.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ox << " " << c.oy);
        SetUp();
        use_remote();
        store_remote(c.ox, c.oy, -40 * UNIT, UNIT, c.sy, UNIT);
        mag_setup();
        EXPECT_FALSE(mag_heading_valid());
        magnetometer_task();
        EXPECT_TRUE(mag_heading_valid());
        EXPECT_NEAR(mag_heading_raw(), c.raw, 1e-4f);
        if (c.deg == 360.0f) {
            EXPECT_EQ(mag_heading_deg(), 360.0f);
        } else {
            EXPECT_NEAR(mag_heading_deg(), c.deg, 1e-4f);
        }
    }
}

TEST_F(Magnetometer, NoHeadingIsValidWithoutACalibration) {
    store_internal(90000000, 90000000, 90000000, UNIT, UNIT, UNIT);
    mag_setup();
    magnetometer_task();
    EXPECT_FALSE(mag_heading_valid());
    EXPECT_EQ(mag_heading_raw(), 0.0f);

    // A calibration set later takes effect on the next run; withdrawing it
    // again leaves no valid heading, at once and on the runs after, rather
    // than the last one frozen and still shown as valid.
    mag_set_offsets(0.0f, -20.0f, 0.0f);
    mag_set_calibrated(true);
    magnetometer_task();
    ASSERT_TRUE(mag_heading_valid());
    mag_set_calibrated(false);
    EXPECT_FALSE(mag_heading_valid());
    mag_set_offsets(-20.0f, 0.0f, 0.0f);
    magnetometer_task();
    EXPECT_FALSE(mag_heading_valid());
}

// A level field (horizontal H at heading psi, vertical V) as the sensor sees
// it at the given roll and pitch: the inverse (transpose) of the tilt.
void body_from_level(float psi, float roll, float pitch, float out[3]) {
    const float rad = 0.017453292f;
    const float lx = 20.0f * std::cos(psi * rad);
    const float ly = -20.0f * std::sin(psi * rad);
    const float lz = 43.0f;
    Mat3 t;
    rotation_from_angles(t, roll, pitch, 0.0f);
    out[0] = t.m[0] * lx + t.m[3] * ly + t.m[6] * lz;
    out[1] = t.m[1] * lx + t.m[4] * ly + t.m[7] * lz;
    out[2] = t.m[2] * lx + t.m[5] * ly + t.m[8] * lz;
}

TEST_F(Magnetometer, TiltCompensationRecoversTheHeading) {
    use_remote();  // full three-axis vector
    store_remote(0, 0, 0, UNIT, UNIT, UNIT);
    mag_setup();
    struct Case {
        float psi, roll, pitch;
    };
    static const Case cases[] = {
        {0.0f, 0.0f, 0.0f},    {45.0f, 0.0f, 0.0f},  {135.0f, 20.0f, 0.0f},
        {-60.0f, 0.0f, 15.0f}, {100.0f, -30.0f, 10.0f}, {-170.0f, 25.0f, -12.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.psi << " roll " << c.roll << " pitch " << c.pitch);
        float b[3];
        body_from_level(c.psi, c.roll, c.pitch, b);
        EXPECT_NEAR(mag_tilt_heading(b[0], b[1], b[2], c.pitch, c.roll), c.psi, 1e-3f);
        // The level vector shown by the monitor is the field levelled again.
        EXPECT_NEAR(mag_level_z(), 43.0f, 1e-3f);
    }
}

TEST_F(Magnetometer, RemoteMountingTurnsTheReading) {
    use_remote();
    store_remote(0, 0, 0, UNIT, UNIT, UNIT);
    mag_setup();
    const float unmounted = mag_tilt_heading(20.0f, 0.0f, 40.0f, 0.0f, 0.0f);
    cal_set(17, 900);  // unit turned 90 degrees in yaw
    mag_setup();
    const float mounted = mag_tilt_heading(20.0f, 0.0f, 40.0f, 0.0f, 0.0f);
    EXPECT_NEAR(unmounted, 0.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(mounted - unmounted), 90.0f, 1e-3f);
}

TEST_F(Magnetometer, InternalUnitTakesItsVerticalFromTheHorizontal) {
    store_internal(0, 0, 0, UNIT, UNIT, UNIT);
    mag_setup();
    // The z reading does not matter; the vertical is sqrt(50^2 - x^2 - y^2).
    const float a = mag_tilt_heading(30.0f, 10.0f, -100.0f, 2.0f, 4.0f);
    const float b = mag_tilt_heading(30.0f, 10.0f, 100.0f, 2.0f, 4.0f);
    EXPECT_EQ(a, b);
    // More than 50 uT in the horizontal: the vertical is 0, not NaN.
    const float c = mag_tilt_heading(60.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(std::isnan(c));
    EXPECT_EQ(mag_level_z(), 0.0f);
}

// Steadiness monitor: the internal magnetometer without a remote unit. The
// averaged heading follows the stored offsets (readings are 0): offsets of
// -50 (cos t, -sin t) give a horizontal field at heading t.
void set_heading_offsets(float t) {
    const float rad = 0.017453292f;
    mag_set_offsets(-50.0f * std::cos(t * rad), 50.0f * std::sin(t * rad), 0.0f);
}

TEST_F(Magnetometer, SteadinessVerdictFirstOnThe54thMonitoredRun) {
    store_internal(0, 0, 0, UNIT, UNIT, UNIT);
    mag_setup();
    for (int run = 1; run <= 53; ++run) {
        magnetometer_task();
        ASSERT_FALSE(mag_steady_known()) << "run " << run;
    }
    magnetometer_task();  // 5 readings filled the history, then 50 changes
    EXPECT_TRUE(mag_steady_known());
    magnetometer_task();  // the jump from the start value 0 has left the window
    EXPECT_TRUE(mag_heading_steady());
}

TEST_F(Magnetometer, SteadinessJudgesDriftAndWander) {
    struct Case {
        const char* what;
        float start;
        float step;       // heading change per run
        bool alternate;   // step back and forth instead of onwards
        bool steady;
    };
    static const Case cases[] = {
        {"still", 30.0f, 0.0f, false, true},
        {"slow drift", 30.0f, 0.1f, false, true},
        {"drift", 30.0f, 0.3f, false, false},        // mean change above 0.125
        {"wander", 30.0f, 1.0f, true, false},        // mean 0, mean size above 0.75
        {"small wander", 30.0f, 0.5f, true, true},
        {"drift through south", 172.0f, 0.1f, false, true},  // 180 / -180 unwrapped, run 80
        {"backwards through south", -172.0f, -0.1f, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        store_internal(0, 0, 0, UNIT, UNIT, UNIT);
        mag_setup();
        float t = c.start;
        for (int run = 1; run <= 110; ++run) {
            set_heading_offsets(t);
            magnetometer_task();
            t = c.alternate ? (run % 2 ? c.start + c.step : c.start) : t + c.step;
        }
        ASSERT_TRUE(mag_steady_known());
        EXPECT_EQ(mag_heading_steady(), c.steady);
    }
}

// SERIAL 4 changed while running: the task reads the unit SERIAL 4 names,
// with that unit's calibration, from its next run on.
TEST_F(Magnetometer, SourceFollowsSerialFourWhileRunning) {
    store_internal(0, 0, 0, UNIT, UNIT, UNIT);  // the internal unit is calibrated
    store_remote(0, 0, 0, 0, 0, 0);             // the remote one is not (scales of 0)
    mag_setup();
    ASSERT_FALSE(mag_source_remote());
    ASSERT_TRUE(mag_calibrated());

    use_remote();
    magnetometer_task();
    EXPECT_TRUE(mag_source_remote());
    EXPECT_FALSE(mag_calibrated());

    param_set(PARAM_SERIAL_4, 0);
    magnetometer_task();
    EXPECT_FALSE(mag_source_remote());
    EXPECT_TRUE(mag_calibrated());
    EXPECT_EQ(mag_scale_x(), 1.0f);
}

// The yaw the installer enters means one thing: the heading it gives while
// the menu edits it is the heading after a restart and after the
// installation works the mounting out again.
TEST_F(Magnetometer, InstallerYawTurnsTheMountingAsARestartDoes) {
    for (int32_t tenths : {100, -100, 1500}) {
        SCOPED_TRACE(tenths);
        SetUp();
        use_remote();
        store_remote(0, 0, 0, UNIT, UNIT, UNIT);
        mag_setup();
        const float level = mag_tilt_heading(20.0f, 0.0f, 40.0f, 0.0f, 0.0f);
        cal_set(17, tenths);
        mag_mount_set_yaw();  // the ZRMAG YAW step
        const float live = mag_tilt_heading(20.0f, 0.0f, 40.0f, 0.0f, 0.0f);
        EXPECT_NEAR(std::fabs(live - level), std::fabs(static_cast<float>(tenths)) / 10.0f, 1e-3f);
        mag_setup();  // the next start
        EXPECT_NEAR(mag_tilt_heading(20.0f, 0.0f, 40.0f, 0.0f, 0.0f), live, 1e-4f);
        mag_mount_from_level();  // ZRMAG INSTL's save keeps the yaw as it was
        EXPECT_NEAR(mag_mount_yaw(), static_cast<float>(tenths) / 10.0f, 1e-4f);
    }
}

}  // namespace
