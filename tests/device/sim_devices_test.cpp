#include "device/sim_devices.h"

#include "device/param_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

std::vector<uint32_t> g_sleeps;
void record_sleep(uint32_t ms) { g_sleeps.push_back(ms); }

class SimDevicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        stores_clear();
        param_load_defaults();
        dev_set_sleep_hook(nullptr);
        dev_init();
        g_sleeps.clear();
    }
    void TearDown() override { dev_set_sleep_hook(nullptr); }
};

TEST_F(SimDevicesTest, BaroCorrectionWindowAndCubic)
{
    struct Row {
        int32_t hundredths;
        int32_t feet;
    };
    static const Row rows[] = {
        {2790, 0},      // below the lowest setting: no correction
        {2793, 0},
        {2794, -1892},  // 946 hPa, the lowest setting in hectopascals
        {2800, -1833},  // a = 0
        {2992, -9},     // standard setting
        {3092, 904},
        {3100, 976},    // a = 300
        {3101, 985},    // 1050 hPa
        {3102, 0},      // above the highest setting
        {3110, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(dev_baro_correction(r.hundredths), r.feet) << r.hundredths;
}

TEST_F(SimDevicesTest, AltitudesFollowTheBaroSetting)
{
    EXPECT_FLOAT_EQ(dev_baro_setting(), 29.92f);
    EXPECT_EQ(dev_measured_alt(), 8191);
    EXPECT_EQ(dev_pressure_alt(), 8191.0f);
    EXPECT_EQ(dev_indicated_alt(), 8191);
    // 20 C is 21.2 degrees above the standard 8191 ft: 2500 ft more.
    EXPECT_NEAR(dev_density_alt(), 10712.0f, 1.0f);

    dev_baro_adjust(100); // one inch up: about 900 ft more
    EXPECT_FLOAT_EQ(dev_baro_setting(), 30.92f);
    EXPECT_EQ(dev_indicated_alt(), 9104);
    EXPECT_EQ(dev_pressure_alt(), 8191.0f); // pressure and density altitude ignore the setting
    EXPECT_NEAR(dev_density_alt(), 10712.0f, 1.0f);

    dev_baro_adjust(-400); // 26.92 inches: outside the window
    EXPECT_EQ(dev_indicated_alt(), 8200);
}

// The installer's two altitude trims make a line through the measured
// altitudes they were set at; CalStore words 0 (LO), 28 (HI), 29 and 30
// (where each was set).
TEST_F(SimDevicesTest, AltitudeTrimLine)
{
    struct Row {
        const char* what;
        int32_t lo, hi, lo_at, hi_at;
        float measured, trim;
    };
    static const Row rows[] = {
        {"nothing set", 0, 0, 0, 0, 8191.0f, 0.0f},
        {"LO alone", 30, ALT_TRIM_NOT_SET, 1000, 0, 8191.0f, 30.0f},
        {"HI not above LO: LO alone", 30, -50, 9000, 9000, 20000.0f, 30.0f},
        {"below the LO point", 30, -50, 1000, 12000, 0.0f, 30.0f},
        {"at the LO point", 30, -50, 1000, 12000, 1000.0f, 30.0f},
        {"a quarter of the way", 30, -50, 1000, 12000, 3750.0f, 10.0f},
        {"at the HI point", 30, -50, 1000, 12000, 12000.0f, -50.0f},
        {"above it", 30, -50, 1000, 12000, 30000.0f, -50.0f},
        {"a store beyond the trims' range", 2000000000, -2000000000, 1000, 12000, 1000.0f, 500.0f},
    };
    for (const Row& r : rows) {
        cal_set(CAL_ALT_TRIM_LO, r.lo);
        cal_set(CAL_ALT_TRIM_HI, r.hi);
        cal_set(CAL_ALT_LO_AT, r.lo_at);
        cal_set(CAL_ALT_HI_AT, r.hi_at);
        EXPECT_FLOAT_EQ(dev_alt_trim_ft(r.measured), r.trim) << r.what;
    }
    // The parked aircraft's altimeter with a LO trim of +30.
    cal_set(CAL_ALT_TRIM_LO, 30);
    cal_set(CAL_ALT_TRIM_HI, ALT_TRIM_NOT_SET);
    EXPECT_EQ(dev_measured_alt(), 8191);
    EXPECT_EQ(dev_pressure_alt(), 8221.0f);
    EXPECT_EQ(dev_indicated_alt(), 8221);
}

// One frame tick of the devices' clock; what moves with time moves here.
int32_t tick()
{
    dev_tick_advance(2);
    return dev_gyro_cal_state();
}

// Without a flight simulator the aircraft stands parked: no airflow, the
// wings' lift no part of the 1 g, nothing moving; with --turn it flies level
// at 100 knots in a coordinated turn, banked for the rate (about 18 degrees
// for the standard rate at its 117 knots of TAS), the ball in the middle,
// the nose level.
TEST_F(SimDevicesTest, ParkedOrTurningSteadilyInLevelFlight)
{
    struct Row {
        float rate;
        float roll, pitch, slip, g, ias, tas, vs, aoa;
    };
    static const Row rows[] = {
        {0.0f, 4.0f, 2.0f, -0.4f, 0.997f, 0.0f, 0.0f, 0.0f, 0.0f},
        {3.0f, 17.9f, 0.0f, 0.0f, 1.051f, 100.0f, 117.4f, 0.0f, 4.54f},
        {-3.0f, -17.9f, 0.0f, 0.0f, 1.051f, 100.0f, 117.4f, 0.0f, 4.54f},
        {12.0f, 52.2f, 0.0f, 0.0f, 1.632f, 100.0f, 117.4f, 0.0f, 7.05f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.rate);
        dev_init();
        dev_heading_sim_set_turn_rate(r.rate);
        for (int i = 0; i < 50; ++i)
            dev_tick_advance(2);
        EXPECT_NEAR(dev_roll(), r.roll, 0.2f);
        EXPECT_EQ(dev_pitch(), r.pitch);
        EXPECT_EQ(dev_slip(), r.slip);
        EXPECT_NEAR(dev_load_factor(), r.g, 0.01f);
        EXPECT_EQ(dev_normal_accel(), dev_load_factor());  // what the link module is sent
        EXPECT_NEAR(dev_ias(), r.ias, 1e-4f);
        EXPECT_NEAR(dev_tas(), r.tas, 0.2f);
        EXPECT_EQ(dev_vs(), r.vs);
        EXPECT_NEAR(dev_aoa(), r.aoa, 0.05f);
        EXPECT_NEAR(dev_heading(), r.rate, 1e-3f); // a second of turning
        EXPECT_EQ(dev_pressure_alt(), 8191.0f);   // level
    }
}

// The steady turns are flown as a turning calibration asks: two full turns
// one way, then two the other, the bank changing side with the turn.
TEST_F(SimDevicesTest, TwoTurnsEachWay)
{
    dev_heading_sim_set_turn_rate(6.0f);
    float turned = 0.0f;
    int reversals = 0;
    float before = dev_heading(), roll_before = dev_roll();
    for (int i = 0; i < 50 * 480; ++i) { // 480 s: four times 720 degrees
        dev_tick_advance(2);
        const float step = dev_heading() - before;
        turned += std::fabs(step);
        if ((dev_roll() > 0.0f) != (roll_before > 0.0f)) {
            ++reversals;
            EXPECT_NEAR(turned, 720.0f * reversals, 0.5f);
        }
        EXPECT_EQ(step > 0.0f, roll_before > 0.0f) << i; // banked into the turn
        before = dev_heading();
        roll_before = dev_roll();
    }
    EXPECT_EQ(reversals, 3);
    EXPECT_NEAR(dev_heading(), 0.0f, 0.5f); // back where it began
}

// IAS TRIM (knots) and OAT TRIM (tenths of a degree) act on what the
// sensors read, and TAS and DALT follow them.
TEST_F(SimDevicesTest, AirspeedAndTemperatureTrimsAct)
{
    dev_heading_sim_set_turn_rate(3.0f);
    const float tas = dev_tas(), dalt = dev_density_alt();
    param_set(PARAM_IAS_TRIM, -10);
    param_set(PARAM_OAT_TRIM, -35);
    EXPECT_EQ(dev_ias(), 90.0f);
    EXPECT_FLOAT_EQ(dev_oat(), 16.5f);
    EXPECT_LT(dev_tas(), tas * 0.9f);
    EXPECT_NEAR(dev_density_alt(), dalt - 3.5f * 118.8f, 1.0f);
}

// Runs one gyro calibration from start to its end state; returns the state
// and the number of frame ticks taken into each of the states 2, 3/5 and 4.
struct GyroRun {
    int32_t end;
    int steps_to_calibrating;
    int steps_to_result;
    int steps_to_complete;
};

GyroRun run_gyro_cal()
{
    GyroRun r{};
    dev_gyro_cal_start();
    int n = 0;
    int32_t s = GYRO_CAL_STABILISE;
    while (s == GYRO_CAL_STABILISE && n < 1000) {
        s = tick();
        ++n;
    }
    r.steps_to_calibrating = n;
    n = 0;
    while (s == GYRO_CAL_CALIBRATING && n < 1000) {
        s = tick();
        ++n;
    }
    r.steps_to_result = n;
    n = 0;
    while (s == GYRO_CAL_SAVING && n < 1000) {
        s = tick();
        ++n;
    }
    r.steps_to_complete = n;
    r.end = s;
    return r;
}

TEST_F(SimDevicesTest, EveryThirdGyroCalibrationFails)
{
    static const int32_t ends[] = {GYRO_CAL_COMPLETE, GYRO_CAL_COMPLETE, GYRO_CAL_FAILED,
                                   GYRO_CAL_COMPLETE, GYRO_CAL_COMPLETE, GYRO_CAL_FAILED};
    for (int run = 0; run < 6; ++run) {
        const GyroRun r = run_gyro_cal();
        EXPECT_EQ(r.end, ends[run]) << "run " << run + 1;
        EXPECT_EQ(r.steps_to_calibrating, 51) << "run " << run + 1;
        EXPECT_EQ(r.steps_to_result, 201) << "run " << run + 1;
        EXPECT_EQ(r.steps_to_complete, r.end == GYRO_CAL_COMPLETE ? 51 : 0) << "run " << run + 1;
        // The end states hold, and reading the state does not move it.
        EXPECT_EQ(tick(), r.end);
        EXPECT_EQ(dev_gyro_cal_state(), r.end);
    }
}

TEST_F(SimDevicesTest, GyroCalibrationProgressAndReset)
{
    dev_gyro_cal_start();
    EXPECT_EQ(dev_gyro_cal_percent(), 0);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(dev_gyro_cal_state(), GYRO_CAL_STABILISE); // only time moves it
    for (int i = 0; i < 51; ++i)
        tick();
    EXPECT_EQ(dev_gyro_cal_state(), GYRO_CAL_CALIBRATING);
    EXPECT_EQ(dev_gyro_cal_percent(), 0); // the count restarts with the new state
    for (int i = 0; i < 100; ++i)
        tick();
    EXPECT_EQ(dev_gyro_cal_percent(), 50);
    for (int i = 0; i < 101 + 51; ++i)
        tick();
    EXPECT_EQ(dev_gyro_cal_state(), GYRO_CAL_COMPLETE);
    EXPECT_EQ(dev_gyro_cal_percent(), 25); // complete keeps the saving count of 51

    dev_gyro_cal_reset();
    EXPECT_EQ(dev_gyro_cal_state(), GYRO_CAL_RESETTING);
    EXPECT_EQ(tick(), GYRO_CAL_IDLE);
    EXPECT_EQ(tick(), GYRO_CAL_IDLE);
    EXPECT_EQ(dev_gyro_cal_percent(), 0);
}

TEST_F(SimDevicesTest, PitotZeroTakesElevenStepsOfOneHundredMilliseconds)
{
    dev_set_sleep_hook(record_sleep);
    dev_pitot_zero_start();
    EXPECT_EQ(dev_pitot_zero_state(), 2);
    bool failed = true;
    float diff = 99.0f;
    for (int i = 0; i < 10; ++i) {
        ASSERT_FALSE(dev_pitot_zero_step(&failed, &diff)) << "step " << i + 1;
        EXPECT_EQ(dev_pitot_zero_state(), 1);
        EXPECT_FALSE(failed); // nothing is known before the end
        EXPECT_EQ(diff, 0.0f);
    }
    EXPECT_TRUE(dev_pitot_zero_step(&failed, &diff));
    EXPECT_EQ(dev_pitot_zero_state(), 0);
    EXPECT_FALSE(failed);
    EXPECT_FLOAT_EQ(diff, 0.4f);
    EXPECT_EQ(g_sleeps, std::vector<uint32_t>(11, 100));
    // Done: the result stands, without another pause.
    failed = true;
    diff = 0.0f;
    EXPECT_TRUE(dev_pitot_zero_step(&failed, &diff));
    EXPECT_FALSE(failed);
    EXPECT_FLOAT_EQ(diff, 0.4f);
    EXPECT_TRUE(dev_pitot_zero_step()); // out values optional
    EXPECT_EQ(g_sleeps.size(), 11u);
}

TEST_F(SimDevicesTest, EveryThirdPitotZeroFailsAndACancelLeavesNoResult)
{
    auto measure = [](bool* failed, float* diff) {
        dev_pitot_zero_start();
        while (!dev_pitot_zero_step(failed, diff)) {
        }
    };
    static const struct {
        bool failed;
        float diff;
    } runs[] = {{false, 0.4f}, {false, 0.4f}, {true, 12.6f}, {false, 0.4f}, {false, 0.4f}, {true, 12.6f}};
    for (const auto& r : runs) {
        bool failed = false;
        float diff = 0.0f;
        measure(&failed, &diff);
        EXPECT_EQ(failed, r.failed);
        EXPECT_FLOAT_EQ(diff, r.diff);
    }
    dev_pitot_zero_start();
    dev_pitot_zero_step();
    ASSERT_EQ(dev_pitot_zero_state(), 1);
    dev_pitot_zero_cancel();
    EXPECT_EQ(dev_pitot_zero_state(), 0);
    bool failed = true;
    float diff = 1.0f;
    EXPECT_TRUE(dev_pitot_zero_step(&failed, &diff));
    EXPECT_FALSE(failed);
    EXPECT_EQ(diff, 0.0f);
}

TEST_F(SimDevicesTest, PausesGoThroughTheHostHook)
{
    dev_pause(5); // no hook: returns at once
    EXPECT_TRUE(g_sleeps.empty());

    dev_set_sleep_hook(record_sleep);
    dev_init(); // keeps the hook
    dev_pause(5);
    dev_pause(0);
    EXPECT_EQ(g_sleeps, (std::vector<uint32_t>{50, 0}));
    EXPECT_EQ(dev_ticks(), 0u); // a pause does not move the tick counter
}

TEST_F(SimDevicesTest, TicksAndWarmUp)
{
    struct Row {
        uint32_t ticks;
        int32_t left;
    };
    static const Row rows[] = {
        {0, 20}, {2, 19}, {1000, 19}, {1001, 18}, {19000, 1}, {19001, 0}, {20000, 0}, {50000, 0},
    };
    uint32_t now = 0;
    for (const Row& r : rows) {
        dev_tick_advance(r.ticks - now);
        now = r.ticks;
        ASSERT_EQ(dev_ticks(), r.ticks);
        EXPECT_EQ(dev_warmup_left(), r.left) << r.ticks;
    }
    dev_init();
    dev_tick_advance(); // one frame tick: 20 ms
    EXPECT_EQ(dev_ticks(), 2u);
}

TEST_F(SimDevicesTest, HeadingAdjustAndSet)
{
    dev_heading_adjust(10);
    dev_heading_adjust(5);
    EXPECT_EQ(dev_heading(), 15.0f);
    // Setting replaces the adjustment so far: 15 - 15 + 3.
    dev_heading_set(3);
    EXPECT_EQ(dev_heading(), 3.0f);
    dev_heading_adjust(-4);
    EXPECT_EQ(dev_heading(), -1.0f);
    dev_heading_set(20); // total was -1: -1 + 1 + 20
    EXPECT_EQ(dev_heading(), 20.0f);
}

TEST_F(SimDevicesTest, FlightIdKeepsEightCharactersWithoutTrailingBlanks)
{
    struct Row {
        const char* text;
        const char* stored;
    };
    static const Row rows[] = {
        {"AB12   ", "AB12"},
        {"N123AB", "N123AB"},
        {"ABCDEFGH", "ABCDEFGH"},
        {"ABCDEFGHIJKLMNOP", "ABCDEFGH"}, // longer texts are cut at eight
        {"ABCDEFG  X", "ABCDEFG"},        // cut first, then trailing blanks go
        {" A B ", " A B"},                // leading and inner blanks stay
        {"        ", ""},
        {"", ""},
        {nullptr, ""},
    };
    for (const Row& r : rows) {
        dev_flight_id_set("ZZZZZZZZ");
        dev_flight_id_set(r.text);
        EXPECT_STREQ(dev_flight_id(), r.stored) << (r.text ? r.text : "(null)");
        EXPECT_LE(std::strlen(dev_flight_id()), 8u);
    }
}

// The transponder keeps its code, mode and identification through a power
// cycle (the resume store), as a transponder does; kept words the
// transponder could not have been given come back as its start values, or
// cut where they stop making sense.
TEST_F(SimDevicesTest, TransponderKeepsItsCodeModeAndIdentification)
{
    EXPECT_EQ(dev_squawk(), 1200);  // nothing kept: the start values
    EXPECT_EQ(dev_xpdr_mode(), 2);
    dev_squawk_set(7000);
    dev_xpdr_mode_set(1);
    dev_flight_id_set("ABC12");
    dev_init();
    EXPECT_EQ(dev_squawk(), 7000);
    EXPECT_EQ(dev_xpdr_mode(), 1);
    EXPECT_STREQ(dev_flight_id(), "ABC12");
    EXPECT_STREQ(dev_xpdr_kept_flight_id().data(), "ABC12");

    struct Row {
        const char* what;
        int32_t kept, squawk, mode, id1, id2;
        int32_t squawk_after, mode_after;
        const char* id_after;
    };
    static const Row rows[] = {
        {"only the mode kept", XPDR_KEPT_MODE, 7000, 0, 0, 0, 1200, 0, ""},
        {"a code out of range", XPDR_KEPT_SQUAWK, 77777, 0, 0, 0, 1200, 2, ""},
        {"a digit no transponder has", XPDR_KEPT_SQUAWK, 1289, 0, 0, 0, 1200, 2, ""},
        {"a mode out of range", XPDR_KEPT_MODE, 0, 3, 0, 0, 1200, 2, ""},
        {"eight characters", XPDR_KEPT_FLIGHT_ID, 0, 0, 0x44434241, 0x38373635, 1200, 2, "ABCD5678"},
        {"lower case stops it", XPDR_KEPT_FLIGHT_ID, 0, 0, 0x44636241, 0, 1200, 2, "A"},
        {"nothing kept", 0, 4000, 1, 0x41414141, 0, 1200, 2, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        stores_clear();
        resume_set(RESUME_XPDR_KEPT, r.kept);
        resume_set(RESUME_XPDR_SQUAWK, r.squawk);
        resume_set(RESUME_XPDR_MODE, r.mode);
        resume_set(RESUME_XPDR_FLIGHT_ID_1, r.id1);
        resume_set(RESUME_XPDR_FLIGHT_ID_2, r.id2);
        dev_init();
        EXPECT_EQ(dev_squawk(), r.squawk_after);
        EXPECT_EQ(dev_xpdr_mode(), r.mode_after);
        EXPECT_STREQ(dev_flight_id(), r.id_after);
    }
}

TEST_F(SimDevicesTest, RemoteVersionFillsAFourWordRecord)
{
    DevRemoteVersion v;
    std::memset(&v, 0x5A, sizeof v);
    dev_remote_version(&v);
    EXPECT_EQ(v.word[0], 0xFF000001u);
    EXPECT_EQ(v.word[1], 0xFFFFFF00u);
    EXPECT_EQ(v.word[2], 0xFFFFFFFFu);
    EXPECT_EQ(v.word[3], 0x000000FFu);
    // The version bytes the installer reads: the first is not 255, so a
    // remote unit counts as detected.
    EXPECT_EQ(dev_remote_version_byte(v, 0), 0x01);
    EXPECT_EQ(dev_remote_version_byte(v, 1), 0x00);
    EXPECT_EQ(dev_remote_version_byte(v, 2), 0x00);
    EXPECT_EQ(dev_remote_version_byte(v, 3), 0xFF);
    EXPECT_EQ(dev_remote_version_byte(v, 12), 0xFF);
    EXPECT_EQ(dev_remote_version_byte(v, 15), 0x00);
    EXPECT_EQ(dev_remote_version_byte(v, 16), 0);
    EXPECT_EQ(dev_remote_version_byte(v, -1), 0);
    dev_remote_version(nullptr); // nothing to write into
    EXPECT_EQ(dev_remote_id(), 0xABABABABu);
}

TEST_F(SimDevicesTest, VibrationLevelsWanderWithTimeWithinRangeAndReplay)
{
    dev_vibe_start(1);
    std::vector<uint32_t> first;
    uint32_t prev = 0, peak = 0, max_out = 0;
    for (int i = 0; i < 500; ++i) {
        tick();
        const uint32_t level = dev_vibe_accel(&max_out);
        ASSERT_EQ(dev_vibe_accel(nullptr), level); // a second read in the frame: the same
        ASSERT_LE(level, 100u);
        const int32_t change = static_cast<int32_t>(level) - static_cast<int32_t>(prev);
        if (level != 0 && level != 100) { // clamped steps may be shorter
            EXPECT_GE(change, -10);
            EXPECT_LE(change, 9);
        }
        peak = std::max(peak, level);
        EXPECT_EQ(max_out, peak);
        prev = level;
        first.push_back(level);
    }
    EXPECT_GT(peak, 0u);
    EXPECT_EQ(dev_vibe_gyro(nullptr) <= 100u, true); // own level, out is optional

    dev_vibe_stop();
    uint32_t gyro_max = 99;
    EXPECT_EQ(dev_vibe_gyro(&gyro_max), 0u); // the levels and the peak restarted with the stop
    EXPECT_EQ(gyro_max, 0u);
    tick();
    EXPECT_EQ(dev_vibe_gyro(nullptr), 0u); // and stand still while the monitor is off

    // A fresh start replays the same sequence: the generator has a fixed seed.
    dev_init();
    dev_vibe_start(1);
    for (size_t i = 0; i < first.size(); ++i) {
        tick();
        ASSERT_EQ(dev_vibe_accel(nullptr), first[i]) << i;
    }
}

TEST_F(SimDevicesTest, AllocRoundsUpToEightBytes)
{
    auto* a = static_cast<unsigned char*>(dev_alloc(1));
    auto* b = static_cast<unsigned char*>(dev_alloc(9));
    auto* c = static_cast<unsigned char*>(dev_alloc(8));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 8, 0u);
    EXPECT_EQ(b - a, 8);
    EXPECT_EQ(c - b, 16);
    EXPECT_EQ(dev_alloc(0), nullptr);
    EXPECT_EQ(dev_alloc(SIZE_MAX), nullptr); // no wrap-around in the rounding
    EXPECT_EQ(dev_alloc(1u << 30), nullptr); // larger than the arena
}

TEST_F(SimDevicesTest, RemoteMagnetometerFollowsSerialFour)
{
    EXPECT_FALSE(remote_mag_configured());
    param_set(PARAM_SERIAL_4, 1);
    EXPECT_TRUE(remote_mag_configured());
    param_set(PARAM_SERIAL_4, 257); // the whole word counts, not its low byte
    EXPECT_FALSE(remote_mag_configured());
}

// The simulated transponder's record keeps the most recent commands.
TEST(SimTransponderLog, KeepsTheMostRecentCommands)
{
    dev_init();
    EXPECT_EQ(dev_xpdr_log_count(), 0u);
    const size_t n = DEV_XPDR_LOG_SIZE + 10;
    for (size_t i = 0; i < n; ++i)
        dev_squawk_set(static_cast<int32_t>(i));
    dev_flight_id_set("ZR40 ");
    EXPECT_EQ(dev_xpdr_log_count(), DEV_XPDR_LOG_SIZE);
    EXPECT_EQ(dev_xpdr_log_total(), n + 1);
    EXPECT_EQ(dev_xpdr_log_entry(0).value, 11);  // the oldest kept
    const XpdrCall& last = dev_xpdr_log_entry(DEV_XPDR_LOG_SIZE - 1);
    EXPECT_EQ(last.command, XpdrCommand::FLIGHT_ID);
    EXPECT_STREQ(last.text, "ZR40");  // as stored
    EXPECT_EQ(dev_xpdr_log_entry(DEV_XPDR_LOG_SIZE).command, XpdrCommand::SQUAWK);  // outside: empty
    EXPECT_EQ(dev_xpdr_log_entry(DEV_XPDR_LOG_SIZE).value, 0);
    dev_init();
    EXPECT_EQ(dev_xpdr_log_count(), 0u);
}

} // namespace

namespace {

// The Earth's field of the simulation at a heading, level frame, microtesla.
void level_field(float heading, float out[3])
{
    const float rad = heading * 0.017453292f;
    out[0] = 20.0f * std::cos(rad);
    out[1] = -20.0f * std::sin(rad);
    out[2] = 45.825757f; // 50 in all
}

} // namespace

TEST_F(SimDevicesTest, MagnetometersSeeTheFieldAtTheAircraftsOwnHeading)
{
    // A remote unit installed level reads the level field with its gain and
    // offset; the internal unit, at the instrument's attitude, reads a field
    // of the same strength.
    for (float heading : {0.0f, 90.0f, 225.0f}) {
        SCOPED_TRACE(heading);
        dev_init();
        dev_mag_sim_set_remote_attitude(0.0f, 0.0f);
        EXPECT_EQ(dev_remote_roll(), 0.0f);
        dev_heading_sim_turn(heading);
        EXPECT_EQ(dev_heading(), heading);
        float f[3];
        level_field(heading, f);
        EXPECT_NEAR(dev_remote_mag_x(), 0.95f * f[0] - 4.0f, 1e-4f);
        EXPECT_NEAR(dev_remote_mag_y(), f[1] + 6.0f, 1e-4f);
        EXPECT_NEAR(dev_remote_mag_z(), f[2] - 2.5f, 1e-4f);
        const float b[3] = {dev_mag_x() - 5.0f, (dev_mag_y() + 3.0f) / 0.98f, dev_mag_z() - 2.0f};
        EXPECT_NEAR(std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]), 50.0f, 1e-3f);
    }
    // Otherwise the remote unit is installed at the instrument's angles and
    // reads what the internal one reads, but for its own errors.
    dev_init();
    EXPECT_EQ(dev_remote_roll(), dev_roll());
    EXPECT_EQ(dev_remote_pitch(), dev_pitch());
    EXPECT_NEAR((dev_remote_mag_x() + 4.0f) / 0.95f, dev_mag_x() - 5.0f, 1e-4f);
    EXPECT_NEAR(dev_remote_mag_y() - 6.0f, (dev_mag_y() + 3.0f) / 0.98f, 1e-4f);

    // The pilot's DG adjustment turns the gyro heading, not the aircraft.
    dev_init();
    const float before = dev_remote_mag_y();
    dev_heading_adjust(40);
    EXPECT_EQ(dev_heading(), 40.0f);
    EXPECT_EQ(dev_remote_mag_y(), before);

    // Field off: every axis reads 0.
    dev_mag_sim_set_field(false);
    for (float v : {dev_mag_x(), dev_mag_y(), dev_mag_z(), dev_remote_mag_x(), dev_remote_mag_y(), dev_remote_mag_z()})
        EXPECT_EQ(v, 0.0f);
    dev_init();
    EXPECT_NE(dev_remote_mag_x(), 0.0f);
}

TEST_F(SimDevicesTest, AccelerometerReadsGravityAtTheDeviceAttitude)
{
    // What a level-finding reader gets back from it: the device roll and pitch.
    const float ax = dev_accel_x();
    const float ay = dev_accel_y();
    const float az = dev_accel_z();
    EXPECT_NEAR(std::sqrt(ax * ax + ay * ay + az * az), 1.0f, 1e-6f);
    EXPECT_NEAR(std::atan2(ay, az) * 57.29578f, dev_roll(), 1e-4f);
    EXPECT_NEAR(std::atan2(-ax, std::sqrt(ay * ay + az * az)) * 57.29578f, dev_pitch(), 1e-4f);
}

TEST_F(SimDevicesTest, AircraftTurnsByItselfAtTheSetRate)
{
    dev_heading_sim_set_turn_rate(6.0f);
    for (int i = 0; i < 250; ++i)
        dev_tick_advance(); // 5 seconds of frame ticks
    EXPECT_NEAR(dev_heading(), 30.0f, 1e-3f);
    dev_heading_sim_set_turn_rate(-3.0f);
    dev_tick_advance(100);
    EXPECT_NEAR(dev_heading(), 27.0f, 1e-3f);
    dev_heading_sim_set_turn_rate(std::nanf("")); // no rate at all
    dev_tick_advance(100);
    EXPECT_NEAR(dev_heading(), 27.0f, 1e-3f);
    dev_heading_sim_set_turn_rate(6.0f);
    dev_init(); // stops the turn
    dev_tick_advance(100);
    EXPECT_EQ(dev_heading(), 0.0f);
}

TEST_F(SimDevicesTest, GroundTestIsAnsweredAfterASecondOrDropped)
{
    EXPECT_EQ(dev_ground_test_pending(), 0);
    dev_ground_test_request();
    EXPECT_EQ(dev_ground_test_pending(), 1);
    dev_tick_advance(98);
    EXPECT_EQ(dev_ground_test_pending(), 1);
    EXPECT_FALSE(dev_ground_test_active());
    dev_tick_advance(2);
    EXPECT_EQ(dev_ground_test_pending(), 0);
    EXPECT_TRUE(dev_ground_test_active());

    dev_init();
    EXPECT_FALSE(dev_ground_test_active());
    dev_ground_test_sim_set_answering(false);
    dev_ground_test_request();
    dev_tick_advance(298);
    EXPECT_EQ(dev_ground_test_pending(), 1);
    dev_tick_advance(2);
    EXPECT_EQ(dev_ground_test_pending(), 0);
    EXPECT_FALSE(dev_ground_test_active());
}

TEST_F(SimDevicesTest, MagnetometerAvailabilityHook)
{
    EXPECT_TRUE(internal_mag_available());
    EXPECT_TRUE(remote_mag_available());
    dev_mag_sim_set_available(false, true);
    EXPECT_FALSE(internal_mag_available());
    EXPECT_TRUE(remote_mag_available());
    dev_init();
    EXPECT_TRUE(internal_mag_available());
}
