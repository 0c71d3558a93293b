#include "flightdata/compass_cal.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdint>

#include "device/param_store.h"
#include "device/sim_devices.h"
#include "flightdata/magnetometer.h"
#include "util/vec_math.h"

namespace {

constexpr int32_t UNIT = 100000;  // stored offsets and scales

class CompassCal : public ::testing::Test {
protected:
    void SetUp() override {
        stores_clear();
        param_load_defaults();
        dev_init();
    }

    static void use_remote() { param_set(PARAM_SERIAL_4, 1); }

    // A previous calibration in the CalStore, loaded as at start-up.
    static void previous_remote_calibration() {
        use_remote();
        const int32_t words[] = {22, 23, 24, 25, 26, 27};
        const int32_t values[] = {-3 * UNIT, 5 * UNIT, -1 * UNIT, UNIT, UNIT, UNIT};
        for (int i = 0; i < 6; ++i) cal_set(words[i], values[i]);
        mag_setup();
        ASSERT_TRUE(mag_calibrated());
    }

    static std::array<int32_t, 12> stored_words() {
        std::array<int32_t, 12> w{};
        const int32_t words[] = {1, 2, 3, 4, 8, 12, 22, 23, 24, 25, 26, 27};
        for (int i = 0; i < 12; ++i) w[i] = cal_get(words[i]);
        return w;
    }

    // The compass rose through the magnetometer task, the simulated aircraft
    // turned on to each sector's heading before the operator's NEXT.
    static void fly_compass_rose(bool turn = true) {
        mag_cal_set_method(MAG_CAL_ROSE);
        mag_cal_start();
        magnetometer_task();
        ASSERT_EQ(mag_cal_state(), MAG_CAL_COLLECTING);
        magnetometer_task();  // collecting from the run after
        ASSERT_TRUE(mag_cal_collecting());
        for (int k = 0; k < 12; ++k) {
            if (turn && k > 0) dev_heading_sim_turn(30.0f);
            compass_rose_next();
            ASSERT_TRUE(compass_rose_active());
            for (int i = 0; i < 50; ++i) magnetometer_task();
            ASSERT_FALSE(compass_rose_active()) << "sector " << k;
        }
        magnetometer_task();  // computing, one run after the last reading
    }

    // The magnetic heading at a few aircraft headings, against them.
    static float worst_heading_error() {
        float worst = 0.0f;
        for (int i = 0; i < 8; ++i) {
            dev_heading_sim_turn(45.0f);
            magnetometer_task();
            EXPECT_TRUE(mag_heading_valid());
            worst = std::fmax(worst, std::fabs(angle_diff(mag_heading_deg(), dev_heading())));
        }
        return worst;
    }
};

TEST_F(CompassCal, StateMachineRequests) {
    mag_setup();
    mag_cal_set_method(MAG_CAL_TURNING);
    mag_cal_set_method(2);  // no such method
    EXPECT_EQ(mag_cal_method(), MAG_CAL_TURNING);
    mag_cal_set_method(MAG_CAL_ROSE);

    mag_cal_cancel();  // nothing to cancel
    EXPECT_EQ(mag_cal_state(), MAG_CAL_IDLE);
    mag_cal_start();
    EXPECT_EQ(mag_cal_state(), MAG_CAL_START);
    magnetometer_task();
    EXPECT_EQ(mag_cal_state(), MAG_CAL_COLLECTING);
    EXPECT_FALSE(mag_cal_collecting());  // readings go to the collector from the next run
    magnetometer_task();
    EXPECT_TRUE(mag_cal_collecting());
    mag_cal_start();  // only from idle
    EXPECT_EQ(mag_cal_state(), MAG_CAL_COLLECTING);
    mag_cal_cancel();
    EXPECT_EQ(mag_cal_state(), MAG_CAL_CANCEL);
    EXPECT_FALSE(mag_cal_collecting());
    magnetometer_task();
    EXPECT_EQ(mag_cal_state(), MAG_CAL_IDLE);
}

TEST_F(CompassCal, CompassRoseSectorsAndHeadings) {
    mag_setup();
    // Before the first NEXT the rose stands on sector 11; the first opens 0.
    EXPECT_EQ(compass_rose_heading(), 330);
    EXPECT_EQ(compass_rose_next_heading(), 0);
    EXPECT_EQ(compass_rose_sectors_left(), 12);
    mag_cal_start();
    magnetometer_task();
    magnetometer_task();
    compass_rose_next();
    EXPECT_EQ(compass_rose_heading(), 0);
    EXPECT_EQ(compass_rose_next_heading(), 30);
    for (int i = 0; i < 49; ++i) magnetometer_task();
    EXPECT_TRUE(compass_rose_active());
    EXPECT_EQ(compass_rose_sectors_left(), 12);
    magnetometer_task();  // the 50th reading: 10 seconds
    EXPECT_FALSE(compass_rose_active());
    EXPECT_EQ(compass_rose_sectors_left(), 11);
    magnetometer_task();  // no sector open: nothing taken
    EXPECT_EQ(compass_rose_sectors_left(), 11);
}

TEST_F(CompassCal, CompassRoseCalibratesTheRemoteUnit) {
    previous_remote_calibration();
    const float before = worst_heading_error();
    EXPECT_GT(before, 5.0f);  // the previous calibration does not fit the unit

    fly_compass_rose();
    ASSERT_EQ(mag_cal_state(), MAG_CAL_DONE);
    EXPECT_TRUE(mag_calibrated());
    // The simulated remote unit: offsets (-4, 6, -2.5), X gain 0.95. It is
    // mounted level while the instrument's accelerometer says roll 4, pitch
    // 2, so the levelled centre is a little off the unit's own.
    EXPECT_NEAR(mag_offset_x(), -4.0f, 2.0f);
    EXPECT_NEAR(mag_offset_y(), 6.0f, 2.0f);
    EXPECT_NEAR(mag_scale_x(), 1.0f / 0.95f, 0.02f);
    EXPECT_EQ(mag_scale_y(), 1.0f);
    EXPECT_EQ(mag_scale_z(), 1.0f);
    // Stored x 100000 under the remote unit's words, the internal ones untouched.
    EXPECT_EQ(cal_get(22), static_cast<int32_t>(mag_offset_x() * 100000.0f));
    EXPECT_EQ(cal_get(23), static_cast<int32_t>(mag_offset_y() * 100000.0f));
    EXPECT_EQ(cal_get(24), static_cast<int32_t>(mag_offset_z() * 100000.0f));
    EXPECT_EQ(cal_get(25), static_cast<int32_t>(mag_scale_x() * 100000.0f));
    EXPECT_EQ(cal_get(27), UNIT);
    EXPECT_EQ(cal_get(1), 0);
    EXPECT_EQ(cal_get(4), 0);
    EXPECT_LT(worst_heading_error(), 1.0f);

    // The next start-up loads what was stored.
    const float ox = mag_offset_x();
    mag_setup();
    EXPECT_NEAR(mag_offset_x(), ox, 1e-5f);
    EXPECT_TRUE(mag_calibrated());

    // Done stays until cancelled.
    magnetometer_task();
    EXPECT_EQ(mag_cal_state(), MAG_CAL_IDLE);  // a fresh set-up is idle
}

TEST_F(CompassCal, CompassRoseWithoutARemoteUnitCalibratesTheInternalOne) {
    mag_setup();
    fly_compass_rose();
    ASSERT_EQ(mag_cal_state(), MAG_CAL_DONE);
    // The internal unit sits in the instrument, at its attitude: offsets
    // (5, -3), Y gain 0.98, so the Y axis is stretched.
    EXPECT_NEAR(mag_offset_x(), 5.0f, 0.5f);
    EXPECT_NEAR(mag_offset_y(), -3.0f, 0.5f);
    EXPECT_EQ(mag_scale_x(), 1.0f);
    EXPECT_NEAR(mag_scale_y(), 1.0f / 0.98f, 0.005f);
    // In use as stored, so the next start uses the very same.
    EXPECT_EQ(mag_offset_x(), static_cast<float>(cal_get(1)) / 100000.0f);
    EXPECT_EQ(mag_scale_y(), static_cast<float>(cal_get(8)) / 100000.0f);
    EXPECT_EQ(cal_get(22), 0);
    // The instrument's attitude turns the unit's offsets a little.
    EXPECT_LT(worst_heading_error(), 2.0f);
}

// "Previous calibration retained": the stored calibration and the one in
// use, with the magnetic heading it gives, as before the attempt.
TEST_F(CompassCal, FailedCompassRoseKeepsTheCalibrationAndItsHeading) {
    previous_remote_calibration();
    magnetometer_task();
    ASSERT_TRUE(mag_heading_valid());
    const auto stored = stored_words();
    const float ox = mag_offset_x();

    fly_compass_rose(false);  // never turned: every sector reads the same
    EXPECT_EQ(mag_cal_state(), MAG_CAL_FAILED);
    EXPECT_EQ(stored_words(), stored);
    EXPECT_EQ(mag_offset_x(), ox);
    EXPECT_TRUE(mag_calibrated());
    magnetometer_task();
    EXPECT_TRUE(mag_heading_valid());
    const float heading = mag_heading_raw();
    EXPECT_EQ(mag_cal_state(), MAG_CAL_FAILED);  // stays until cancelled

    // The next start-up gives the same heading.
    mag_setup();
    magnetometer_task();
    EXPECT_TRUE(mag_heading_valid());
    EXPECT_EQ(mag_heading_raw(), heading);
}

TEST_F(CompassCal, CancelLeavesTheCalibrationInUse) {
    previous_remote_calibration();
    magnetometer_task();
    const float heading = mag_heading_raw();
    const auto stored = stored_words();
    mag_cal_set_method(MAG_CAL_ROSE);
    mag_cal_start();
    magnetometer_task();
    magnetometer_task();
    compass_rose_next();
    for (int i = 0; i < 20; ++i) {
        magnetometer_task();
        // Collecting does not touch the heading in use.
        ASSERT_TRUE(mag_heading_valid());
        ASSERT_EQ(mag_heading_raw(), heading);
    }
    mag_cal_cancel();
    magnetometer_task();
    EXPECT_EQ(mag_cal_state(), MAG_CAL_IDLE);
    EXPECT_TRUE(mag_calibrated());
    EXPECT_TRUE(mag_heading_valid());
    EXPECT_EQ(mag_heading_raw(), heading);
    EXPECT_EQ(mag_offset_x(), -3.0f);
    EXPECT_EQ(mag_offset_y(), 5.0f);
    EXPECT_EQ(stored_words(), stored);
}

TEST_F(CompassCal, NoMagnetometerFailsAtTheStart) {
    mag_setup();
    dev_mag_sim_set_available(false, false);
    mag_cal_set_method(MAG_CAL_ROSE);
    mag_cal_start();
    magnetometer_task();
    EXPECT_EQ(mag_cal_state(), MAG_CAL_FAILED);

    // The turning method needs the internal unit, whatever the remote does.
    mag_setup();
    dev_mag_sim_set_available(false, true);
    mag_cal_set_method(MAG_CAL_TURNING);
    mag_cal_start();
    magnetometer_task();
    EXPECT_EQ(mag_cal_state(), MAG_CAL_FAILED);
    EXPECT_TRUE(mag_calibrated());  // the turning method withdraws nothing
}

// Synthetic compass roses: twelve levelled field vectors, turned back into
// the instrument's axes at the device attitude (the accelerometer levels
// them again), fed straight to the collector.
struct Rose {
    std::array<Vec3, 12> level;
    bool as_read = false;   // fed as they stand, not turned into the instrument's axes
};

Rose circle(float cx, float cy, float rx, float ry, float z) {
    Rose r;
    for (int k = 0; k < 12; ++k) {
        const float a = static_cast<float>(30 * k) * 0.017453292f;
        r.level[k] = Vec3{cx + rx * std::cos(a), cy - ry * std::sin(a), z};
    }
    return r;
}

MagCalResult run_rose(const Rose& rose) {
    compass_cal_init();
    mag_cal_set_method(MAG_CAL_ROSE);
    mag_cal_start();
    rose_step();
    Mat3 tilt;
    rotation_from_angles(tilt, dev_roll(), dev_pitch(), 0.0f);
    for (int k = 0; k < 12; ++k) {
        const Vec3& l = rose.level[k];
        const float* m = tilt.m;
        const Vec3 b = rose.as_read ? l
                                    : Vec3{m[0] * l.x + m[3] * l.y + m[6] * l.z, m[1] * l.x + m[4] * l.y + m[7] * l.z,
                                           m[2] * l.x + m[5] * l.y + m[8] * l.z};
        compass_rose_next();
        for (int i = 0; i < 50; ++i) rose_collect(b.x, b.y, b.z);
        rose_step();
    }
    EXPECT_EQ(mag_cal_state(), MAG_CAL_COMPUTING);
    rose_step();
    MagCalResult r;
    EXPECT_TRUE(mag_cal_result_take(&r));
    EXPECT_FALSE(mag_cal_result_take(&r));  // once per calibration
    EXPECT_EQ(mag_cal_state(), r.success ? MAG_CAL_DONE : MAG_CAL_FAILED);
    return r;
}

TEST_F(CompassCal, CompassRoseResults) {
    struct Case {
        const char* what;
        Rose rose;
        bool success;
        float ox, oy, sx, sy;
    };
    Rose flat_x = circle(10.0f, 0.0f, 0.0f, 20.0f, 0.0f);
    // Level X the same in every sector (dx = 0) while the averaged X still
    // spreads, through a vertical that swings widely: Y over X is infinite.
    for (int k = 0; k < 12; ++k) flat_x.level[k].z = (k % 2 ? 300.0f : -300.0f);
    // Readings of +10 and -10 on X: a spread of 20, but they add up to 0.
    Rose zero_sum = circle(0.0f, 0.0f, 0.0f, 20.0f, 40.0f);
    zero_sum.as_read = true;
    for (int k = 0; k < 12; ++k) zero_sum.level[k].x = (k % 2 ? 10.0f : -10.0f);
    const Case cases[] = {
        {"round", circle(3.0f, -2.0f, 20.0f, 20.0f, 40.0f), true, 3.0f, -2.0f, 1.0f, 1.0f},
        {"Y short: Y stretched", circle(-5.0f, 4.0f, 20.0f, 16.0f, 40.0f), true, -5.0f, 4.0f, 1.0f, 1.25f},
        {"X short: X stretched", circle(0.0f, 0.0f, 16.0f, 20.0f, 40.0f), true, 0.0f, 0.0f, 1.25f, 1.0f},
        {"not turned: no spread", circle(3.0f, 0.0f, 0.0f, 0.0f, 40.0f), false, 0, 0, 0, 0},
        {"spread just below 8.33", circle(0.0f, 0.0f, 4.1f, 4.1f, 40.0f), false, 0, 0, 0, 0},
        {"X readings add up to 0", zero_sum, false, 0, 0, 0, 0},
        {"infinite X scale", flat_x, false, 0, 0, 0, 0},
        {"X scale beyond 4", circle(0.0f, 0.0f, 4.5f, 20.0f, 40.0f), false, 0, 0, 0, 0},
        {"offset beyond the store's 32 bits", circle(30000.0f, 0.0f, 20.0f, 20.0f, 40.0f), false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const MagCalResult r = run_rose(c.rose);
        EXPECT_EQ(r.success, c.success);
        if (!c.success) continue;
        EXPECT_NEAR(r.offset[0], c.ox, 0.01f);
        EXPECT_NEAR(r.offset[1], c.oy, 0.01f);
        EXPECT_NEAR(r.scale[0], c.sx, 0.01f);
        EXPECT_NEAR(r.scale[1], c.sy, 0.01f);
        EXPECT_EQ(r.scale[2], 1.0f);
    }
}

TEST_F(CompassCal, CompassRoseVerticalOffsetFromTheReferenceField) {
    struct Case {
        const char* what;
        int32_t source, stored;  // CalStore 21, 20
        float radius, z;
        float oz;
    };
    static const Case cases[] = {
        // Horizontal 20 of a 50 uT field leaves a vertical of sqrt(2100).
        {"default reference", 0, 0, 20.0f, 50.0f, 50.0f - 45.825756f},
        {"entered 48.7 uT", 2, 487, 20.0f, 50.0f, 50.0f - std::sqrt(48.7f * 48.7f - 400.0f)},
        {"entered value out of range: default", 2, 100, 20.0f, 50.0f, 50.0f - 45.825756f},
        // Horizontal 30 beyond a 25 uT reference: no vertical to subtract,
        // every sector adds nothing, and the offset is 0 rather than NaN.
        {"horizontal beyond the reference", 2, 250, 30.0f, 50.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        cal_set(21, c.source);
        cal_set(20, c.stored);
        const MagCalResult r = run_rose(circle(2.0f, 1.0f, c.radius, c.radius, c.z));
        ASSERT_TRUE(r.success);
        EXPECT_NEAR(r.offset[2], c.oz, 0.01f);
    }
}

// The turning method through the task: the internal unit, the aircraft
// turning by `step` degrees per 200 ms run.
class TurningMethod : public CompassCal {
protected:
    void SetUp() override {
        CompassCal::SetUp();
        mag_setup();
        mag_cal_set_method(MAG_CAL_TURNING);
        mag_cal_start();
        magnetometer_task();
        ASSERT_EQ(mag_cal_state(), MAG_CAL_COLLECTING);
        magnetometer_task();  // collecting from here on
        ASSERT_TRUE(mag_cal_collecting());
    }

    // Extremes of the internal unit's readings while turning.
    struct Extremes {
        float min[3] = {1e9f, 1e9f, 1e9f};
        float max[3] = {-1e9f, -1e9f, -1e9f};
        float centre(int i) const { return min[i] + (max[i] - min[i]) * 0.5f; }
    };

    // One run of the task with the 200 ms of frame ticks before it, the
    // aircraft flying its steady turns.
    static void fly_run() {
        for (int i = 0; i < 10; ++i) dev_tick_advance(2);
        magnetometer_task();
    }
    static int runs_flown(float rate, Extremes* seen) {
        dev_heading_sim_set_turn_rate(rate);
        for (int run = 1; run <= 4000; ++run) {
            fly_run();
            const float r[3] = {dev_mag_x(), dev_mag_y(), dev_mag_z()};
            for (int i = 0; i < 3; ++i) {
                seen->min[i] = std::fmin(seen->min[i], r[i]);
                seen->max[i] = std::fmax(seen->max[i], r[i]);
            }
            if (mag_cal_state() == MAG_CAL_DONE || mag_cal_state() == MAG_CAL_FAILED) return run;
        }
        return -1;
    }
    // The magnetic heading against the aircraft's at 72 headings 5 degrees
    // apart, parked.
    static float worst_heading_error_of_72() {
        float worst = 0.0f;
        for (int i = 0; i < 72; ++i) {
            dev_heading_sim_turn(5.0f);
            magnetometer_task();
            worst = std::fmax(worst, std::fabs(angle_diff(mag_heading_deg(), wrap360(dev_heading()))));
        }
        return worst;
    }

    static int runs_until_finished(float step, int turn_runs, Extremes* seen = nullptr) {
        for (int run = 1; run <= 4000; ++run) {
            if (run <= turn_runs) dev_heading_sim_turn(step);
            if (seen != nullptr) {
                const float r[3] = {dev_mag_x(), dev_mag_y(), dev_mag_z()};
                for (int i = 0; i < 3; ++i) {
                    seen->min[i] = std::fmin(seen->min[i], r[i]);
                    seen->max[i] = std::fmax(seen->max[i], r[i]);
                }
            }
            magnetometer_task();
            if (mag_cal_state() == MAG_CAL_DONE || mag_cal_state() == MAG_CAL_FAILED) return run;
        }
        return -1;
    }
};

// Flown as the procedure asks (--turn 3: standard-rate turns, two each way,
// wings banked for the rate, nose level): the centres of the unit's readings
// are its own offsets (5, -3), the result follows the gyro round the circle,
// and the heading is within 2 degrees at every heading afterwards.
TEST_F(TurningMethod, FlownBothWaysItFindsTheUnitsOffsets) {
    Extremes seen;
    const int runs = runs_flown(3.0f, &seen);
    EXPECT_EQ(mag_cal_state(), MAG_CAL_DONE);
    EXPECT_LE(runs, 3001);
    EXPECT_NEAR(mag_offset_x(), seen.centre(0), 1e-3f);
    EXPECT_NEAR(mag_offset_y(), seen.centre(1), 1e-3f);
    EXPECT_NEAR(mag_offset_x(), 5.0f, 0.05f);
    EXPECT_NEAR(mag_offset_y(), -3.0f, 0.05f);
    EXPECT_EQ(mag_scale_x(), 1.0f);
    EXPECT_EQ(mag_scale_y(), 1.0f);
    EXPECT_EQ(cal_get(1), static_cast<int32_t>(mag_offset_x() * 100000.0f));
    EXPECT_EQ(cal_get(2), static_cast<int32_t>(mag_offset_y() * 100000.0f));
    EXPECT_EQ(cal_get(3), static_cast<int32_t>(mag_offset_z() * 100000.0f));
    EXPECT_EQ(cal_get(4), UNIT);
    EXPECT_EQ(cal_get(8), UNIT);
    EXPECT_EQ(cal_get(12), UNIT);
    EXPECT_GE(mag_cal_heading_error(), 0.0f);
    EXPECT_LE(mag_cal_heading_error(), TURN_CAL_HEADING_LIMIT_DEG);
    dev_heading_sim_set_turn_rate(0.0f);  // parked again
    EXPECT_LT(worst_heading_error_of_72(), 2.0f);
}

// Circles that leave the heading off are not taken: taxiing round on the
// tilted apron, the centres hold the part of the vertical field the tilt
// puts on X and Y (the heading would be some 14 degrees off), and a banked
// turn flown one way only holds the bank's; the calibration fails, says by
// how much, and leaves the store and the calibration in use as they were.
TEST_F(TurningMethod, CirclesThatLeaveTheHeadingOffAreNotTaken) {
    struct Row {
        const char* what;
        float rate;  // 0: turned at once by 6 degrees a run while parked
        float error_at_least;
    };
    static const Row rows[] = {
        {"taxiing round the tilted apron", 0.0f, 10.0f},
        {"a banked turn one way only", 3.0f, 10.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SetUp();
        const auto before = stored_words();
        if (r.rate == 0.0f) {
            runs_until_finished(6.0f, 4000);
        } else {
            // 1.5 turns one way, then straight on at the parked attitude.
            dev_heading_sim_set_turn_rate(r.rate);
            for (int run = 0; run < 900; ++run) fly_run();
            dev_heading_sim_set_turn_rate(0.0f);
            while (mag_cal_state() == MAG_CAL_COLLECTING || mag_cal_state() == MAG_CAL_COMPUTING) fly_run();
        }
        EXPECT_EQ(mag_cal_state(), MAG_CAL_FAILED);
        EXPECT_GT(mag_cal_heading_error(), r.error_at_least);
        EXPECT_EQ(stored_words(), before);
        EXPECT_TRUE(mag_calibrated());
    }
}

TEST_F(TurningMethod, NoFullTurnInTheTimeFails) {
    const auto before = stored_words();
    EXPECT_EQ(runs_until_finished(6.0f, 55), 3000);  // 330 degrees: no full turn
    EXPECT_EQ(mag_cal_state(), MAG_CAL_FAILED);
    EXPECT_EQ(mag_cal_heading_error(), -1.0f);  // nothing to check
    EXPECT_EQ(stored_words(), before);
    EXPECT_TRUE(mag_calibrated());
}

TEST_F(TurningMethod, HeadingCrossingNorthCountsOnAndJitterIsNoTurn) {
    // 350, 10, 30 ...: the jump of -340 is the heading passing north.
    dev_heading_sim_turn(350.0f);
    magnetometer_task();
    int runs = 0;
    while (mag_cal_progress() < 25 && runs < 100) {
        dev_heading_sim_turn(20.0f);
        if (dev_heading() >= 360.0f) dev_heading_sim_turn(-360.0f);
        magnetometer_task();
        ++runs;
    }
    EXPECT_EQ(runs, 18);  // 360 degrees in steps of 20

    // A stationary heading flickering between 0.5 and 359.5 for the whole
    // ten minutes: not one turn, and the calibration fails.
    SetUp();
    dev_heading_sim_turn(0.5f);
    int run = 0;
    for (; run < 3100 && mag_cal_state() == MAG_CAL_COLLECTING; ++run) {
        dev_heading_sim_turn(run % 2 ? -359.0f : 359.0f);
        magnetometer_task();
        // Only the time counts towards the progress.
        ASSERT_EQ(mag_cal_progress(), (run + 2) * 100 / 3000) << "run " << run;
    }
    magnetometer_task();
    EXPECT_EQ(mag_cal_state(), MAG_CAL_FAILED);
}

TEST_F(TurningMethod, ProgressIsTheLargerOfTurnsAndTime) {
    EXPECT_EQ(mag_cal_progress(), 0);
    for (int run = 1; run <= 300; ++run) {
        if (run > 180) {
            magnetometer_task();  // straight on
            continue;
        }
        dev_heading_sim_turn(run <= 122 ? 6.0f : 0.0f);
        magnetometer_task();
        if (run == 61) {
            EXPECT_EQ(mag_cal_progress(), 25) << "first full turn";
        }
    }
    // Two turns made, both bounds not yet set again, 300 of 3000 runs used.
    EXPECT_EQ(mag_cal_progress(), 50);
    for (int run = 0; run < 1500; ++run) magnetometer_task();
    EXPECT_EQ(mag_cal_progress(), 60);  // 1800 of 3000 runs
}

TEST_F(CompassCal, MountingFromTheMeasuredLevel) {
    use_remote();
    mag_setup();
    cal_set(16, 15);   // measured roll +1.5
    cal_set(15, -10);  // measured pitch -1.0
    cal_set(17, 120);  // yaw 12.0
    mag_mount_from_level();
    // The accelerometer reads roll 4, pitch 2: stored in tenths, truncated
    // toward zero, and in use as stored.
    EXPECT_NEAR(mag_mount_roll(), 1.5f - 4.0f, 0.1f);
    EXPECT_NEAR(mag_mount_pitch(), -1.0f - 2.0f, 0.1f);
    EXPECT_NEAR(mag_mount_yaw(), 12.0f, 1e-4f);
    EXPECT_EQ(mag_mount_roll(), static_cast<float>(cal_get(19)) / 10.0f);
    EXPECT_EQ(mag_mount_pitch(), static_cast<float>(cal_get(18)) / 10.0f);
    // The next start-up takes the very same mounting.
    const float roll = mag_mount_roll();
    const float pitch = mag_mount_pitch();
    mag_setup();
    EXPECT_EQ(mag_mount_roll(), roll);
    EXPECT_EQ(mag_mount_pitch(), pitch);
}


// The heading error each calibration leaves, at 72 headings 5 degrees apart
// with the aircraft parked, from a start with no calibration of use
// (offsets 0, scales 1): the compass rose stopped on each heading and taken
// while turning at 3 degrees a second, the turning method flown as it asks
// (--turn 3). Each within 2 degrees; the figures are printed.
TEST(CalibrationMethods, HeadingErrorOf72HeadingsAfterEachMethod) {
    constexpr int ROSE_STOPPED = 0, ROSE_TURNING = 1, TURNING_METHOD = 2;
    static const char* const names[] = {"compass rose, stopped at each heading", "compass rose, turning at 3 deg/s (--turn 3)",
                                        "turning method, --turn 3"};
    int ticks = 0;
    auto tick = [&ticks] {
        dev_tick_advance(2);
        if (++ticks % 10 == 0) magnetometer_task();
    };
    auto worst_of_72 = [&tick] {
        dev_heading_sim_set_turn_rate(0.0f);
        float worst = 0.0f;
        for (int i = 0; i < 72; ++i) {
            dev_heading_sim_turn(5.0f);
            for (int t = 0; t < 10; ++t) tick();
            worst = std::fmax(worst, std::fabs(angle_diff(mag_heading_deg(), wrap360(dev_heading()))));
        }
        return worst;
    };
    for (int method : {ROSE_STOPPED, ROSE_TURNING, TURNING_METHOD}) {
        SCOPED_TRACE(names[method]);
        stores_clear();
        param_load_defaults();
        dev_init();
        const bool remote = method != TURNING_METHOD;
        if (remote) param_set(PARAM_SERIAL_4, 1);
        static const int32_t remote_words[6] = {22, 23, 24, 25, 26, 27}, internal_words[6] = {1, 2, 3, 4, 8, 12};
        for (int i = 0; i < 6; ++i) cal_set((remote ? remote_words : internal_words)[i], i < 3 ? 0 : UNIT);
        mag_setup();
        const float before = worst_of_72();
        mag_cal_set_method(remote ? MAG_CAL_ROSE : MAG_CAL_TURNING);
        mag_cal_start();
        for (int t = 0; t < 20; ++t) tick();
        if (method == TURNING_METHOD) {
            dev_heading_sim_set_turn_rate(3.0f);
            while (mag_cal_state() == MAG_CAL_COLLECTING || mag_cal_state() == MAG_CAL_COMPUTING) tick();
        } else {
            if (method == ROSE_TURNING) dev_heading_sim_set_turn_rate(3.0f);
            for (int k = 0; k < COMPASS_ROSE_SECTORS; ++k) {
                if (method == ROSE_STOPPED && k > 0) dev_heading_sim_turn(30.0f);
                while (method == ROSE_TURNING && dev_heading() < 30.0f * static_cast<float>(k)) tick();
                compass_rose_next();
                while (compass_rose_active()) tick();
            }
            for (int t = 0; t < 30; ++t) tick();
        }
        ASSERT_EQ(mag_cal_state(), MAG_CAL_DONE);
        const float after = worst_of_72();
        std::printf("%s: worst heading error %.1f degrees before, %.1f after\n", names[method],
                    static_cast<double>(before), static_cast<double>(after));
        EXPECT_LT(after, 2.0f);
    }
}

}  // namespace
