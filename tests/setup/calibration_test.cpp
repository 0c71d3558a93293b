// The calibration procedures of the INSTALL menu worked from the bezel's
// controls, with the magnetometer task run beside the frames as the host's
// timer would.
#include "setup/calibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "device/param_store.h"
#include "device/sim_devices.h"
#include "flightdata/compass_cal.h"
#include "flightdata/magnetometer.h"
#include "pages/overlay_timeout.h"
#include "tests/setup/menu_session.h"
#include "tests/support/golden.h"

namespace {

constexpr Pixel YELLOW = 0xFFFFFF00;
constexpr Pixel GREEN = 0xFF00FF00;
constexpr Pixel MAGENTA = 0xFFFF00FF;
constexpr Pixel WHITE = 0xFFFFFFFF;

using Lines = std::vector<std::string>;

class Procedure : public MenuSession {
protected:
    static Lines messages()
    {
        const ValueBox& b = box();
        return {b.message[0], b.message[1], b.message[2]};
    }
    static bool arrows(bool left, bool right) { return box().show_decrease == left && box().show_increase == right; }

    // Task runs (200 ms) each followed by a frame.
    void runs(int n)
    {
        for (int i = 0; i < n; ++i) {
            magnetometer_task();
            frame();
        }
    }
    // The item edited: open at it and push.
    void edit(int32_t item)
    {
        open_at(item);
        push();
        ASSERT_TRUE(installer_menu_editing());
    }
};

// --- PITOT ZERO -----------------------------------------------------------------

std::vector<uint32_t> g_pauses;
void record_pause(uint32_t ms) { g_pauses.push_back(ms); }

class PitotZero : public Procedure {
protected:
    void SetUp() override
    {
        Procedure::SetUp();
        dev_set_sleep_hook(record_pause);
        g_pauses.clear();
    }
    void TearDown() override { dev_set_sleep_hook(nullptr); }

    // One measurement from the push of ZERO until it is done.
    void measure()
    {
        right();
        for (int i = 0; i < 20 && value() == "PRESS TO STOP"; ++i)
            frame();
    }
};

TEST_F(PitotZero, MeasuresOnceAndStoresTheTrimItShows)
{
    param_set(PARAM_IAS_TRIM, 7);
    open_at(9);
    EXPECT_EQ(value(), "PRESS TO ZERO");
    push();
    EXPECT_EQ(value(), "PRESS TO STOP");
    EXPECT_TRUE(arrows(false, false));
    EXPECT_EQ(messages(), (Lines{"Uncover Pitot.", "Aicraft must be stationary", "and in still air"}));
    EXPECT_EQ(box().message_colour, YELLOW);
    frame();
    EXPECT_TRUE(g_pauses.empty()); // nothing is measured before ZERO

    right();
    EXPECT_EQ(messages()[0], "Measuring...");
    measure();
    EXPECT_EQ(value(), "PRESS TO EXIT");
    EXPECT_EQ(messages(), (Lines{"Measurement Complete", "P-S Difference 0.4", ""}));
    EXPECT_EQ(param_get(PARAM_IAS_TRIM), 0);
    // Eleven steps of 100 ms, and none once done.
    EXPECT_EQ(g_pauses, std::vector<uint32_t>(11, 100));
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_EQ(g_pauses.size(), 11u);
    EXPECT_EQ(value(), "PRESS TO EXIT");

    // The menu shows the stored trim once the item is left.
    push();
    turn(-3);
    EXPECT_EQ(value(), "0");
}

TEST_F(PitotZero, FailedMeasurementKeepsTheTrim)
{
    // The simulated device fails every third measurement.
    open_at(9);
    for (int run = 1; run <= 3; ++run) {
        param_set(PARAM_IAS_TRIM, -4);
        push();
        measure();
        if (run < 3) {
            EXPECT_EQ(messages()[0], "Measurement Complete");
        } else {
            EXPECT_EQ(messages(), (Lines{"Measurement Failed", "P-S Difference too large 12.6", ""}));
            EXPECT_EQ(param_get(PARAM_IAS_TRIM), -4);
        }
        push();
    }
}

TEST_F(PitotZero, CancelEndsTheMeasurementAndKeepsTheTrim)
{
    param_set(PARAM_IAS_TRIM, 5);
    open_at(9);
    push();
    right();
    ASSERT_EQ(dev_pitot_zero_state(), 1);
    left(); // CANCEL
    EXPECT_FALSE(installer_menu_active());
    EXPECT_EQ(dev_pitot_zero_state(), 0);
    const size_t pauses = g_pauses.size();
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(g_pauses.size(), pauses);
    EXPECT_EQ(param_get(PARAM_IAS_TRIM), 5);
}

// --- ZRMAG CAL: the compass rose ---------------------------------------------------

TEST(CompassRoseGuidance, TurnedPastShortOfOrOnTheTarget)
{
    struct Row {
        float heading, reference;
        int32_t target;
        const char* text;
        bool on_target;
    };
    static const Row rows[] = {
        {50.0f, 0.0f, 30, "<< 20 <<", false},     // 20 past: turn back left
        {10.0f, 0.0f, 30, ">> 20 >>", false},     // 20 short: turn on right
        {30.0f, 0.0f, 30, ">> 0 <<", true},
        {30.4f, 0.0f, 30, ">> 0 <<", true},        // to the nearest degree
        {100.0f, 70.0f, 30, ">> 0 <<", true},      // from the reference, not north
        {-20.0f, 10.0f, 330, ">> 0 <<", true},     // a reference past north
        {725.0f, 0.0f, 0, "<< 5 <<", false},       // the gyro heading two turns on
        {-340.0f, 0.0f, 0, "<< 20 <<", false},
        {200.0f, 0.0f, 0, ">> 160 >>", false},     // half way round: this side
        {180.0f, 0.0f, 0, ">> 180 >>", false},
    };
    for (const Row& r : rows) {
        char text[16] = {};
        EXPECT_EQ(compass_rose_guidance(r.heading, r.reference, r.target, text, sizeof text), r.on_target)
            << r.heading;
        EXPECT_STREQ(text, r.text) << r.heading << " from " << r.reference << " to " << r.target;
    }
}

class CompassRose : public Procedure {
protected:
    void SetUp() override
    {
        Procedure::SetUp();
        param_set(PARAM_SERIAL_4, 1); // the ZR-Mag
        magnetometer_task();
        ASSERT_TRUE(mag_source_remote());
        edit(29);
    }

    // A sector: the operator's NEXT, then ten seconds of readings.
    void take_sector()
    {
        right();
        ASSERT_TRUE(compass_rose_active());
        runs(50);
    }
};

TEST_F(CompassRose, TwelveSectorsFromTheBezelToComplete)
{
    EXPECT_EQ(value(), "PRESS CALIB");
    EXPECT_EQ(messages(), (Lines{"12 point compass rose", "calibration procedure.", "Press right button to begin."}));
    right();
    EXPECT_EQ(mag_cal_state(), MAG_CAL_START);
    EXPECT_EQ(value(), " "); // only the title
    runs(2);
    ASSERT_EQ(mag_cal_state(), MAG_CAL_COLLECTING);
    // The first sector, heading 0, is written 360.
    EXPECT_EQ(messages(), (Lines{"Orient aircraft to ", "360 deg", "Then press right button"}));
    EXPECT_EQ(value(), "360");

    right();
    EXPECT_EQ(value(), "360 deg");
    EXPECT_EQ(messages()[0], "Calibration in progress");
    EXPECT_EQ(messages()[1], "at");
    const std::string first = messages()[2];
    frame();
    EXPECT_EQ(first.substr(0, 5), "1/12 ");
    EXPECT_NE(messages()[2], first); // the spinner turns every frame
    runs(50);
    EXPECT_FALSE(compass_rose_active());

    // The guidance to the next heading, from the heading at sector 0.
    EXPECT_EQ(messages()[1], "30 deg");
    EXPECT_EQ(value(), ">> 30 >>");
    dev_heading_sim_turn(50.0f);
    frame();
    EXPECT_EQ(value(), "<< 20 <<");
    dev_heading_sim_turn(-20.0f);
    frame();
    EXPECT_EQ(value(), ">> 0 <<");
    EXPECT_EQ(box().value_colour, GREEN);

    // NEXT is taken only between sectors.
    take_sector();
    EXPECT_EQ(compass_rose_sectors_left(), 10);
    for (int k = 2; k < 12; ++k) {
        dev_heading_sim_turn(30.0f);
        take_sector();
        right(); // after the last one: nothing to open
    }
    EXPECT_EQ(value(), "SAVING..");
    runs(1);
    EXPECT_EQ(mag_cal_state(), MAG_CAL_DONE);
    EXPECT_EQ(value(), "COMPLETE");
    EXPECT_EQ(messages(), (Lines{"Magnetic calibration", "successfully completed", "Press DONE"}));
    EXPECT_EQ(box().message_colour, GREEN);
    EXPECT_NE(cal_get(22), 0); // stored under the remote unit's words

    // DONE closes the menu; the calibration is not undone.
    left();
    EXPECT_FALSE(installer_menu_active());
    EXPECT_TRUE(mag_calibrated());
    EXPECT_NE(cal_get(22), 0);
}

TEST_F(CompassRose, NotTurnedFailsAndKeepsTheStore)
{
    right();
    runs(2);
    for (int k = 0; k < 12; ++k)
        take_sector();
    runs(1);
    EXPECT_EQ(mag_cal_state(), MAG_CAL_FAILED);
    EXPECT_EQ(value(), "FAILED");
    EXPECT_EQ(messages(), (Lines{"Calibration failed", "Previous calibration retained", "Please try again"}));
    EXPECT_EQ(cal_get(22), 0);
    // Leaving the item cancels: the next visit starts afresh.
    push();
    runs(1);
    EXPECT_EQ(mag_cal_state(), MAG_CAL_IDLE);
}

TEST_F(CompassRose, CancelWhileCollectingKeepsTheItemOpen)
{
    right();
    runs(2);
    take_sector();
    right();
    runs(10);
    push(); // refused while collecting
    EXPECT_TRUE(installer_menu_editing());
    left(); // CANCEL
    runs(1);
    EXPECT_EQ(mag_cal_state(), MAG_CAL_IDLE);
    EXPECT_TRUE(installer_menu_editing());
    EXPECT_EQ(value(), "PRESS CALIB");
}

TEST_F(CompassRose, RunningCalibrationHoldsTheMenuOpen)
{
    right();
    runs(2);
    // Far beyond the 30-second time-out, without a control event.
    for (int s = 0; s < 40; ++s) {
        overlay_timeout_tick();
        frame();
    }
    EXPECT_TRUE(installer_menu_editing());
    // Idle again, the time-out closes the menu.
    mag_cal_cancel();
    runs(1);
    for (int s = 0; s < 40; ++s) {
        overlay_timeout_tick();
        frame();
    }
    EXPECT_FALSE(installer_menu_active());
}

// --- INT MAG CAL: the turning method --------------------------------------------------

// INT MAG CAL flown as it asks, two standard-rate turns each way (--turn 3),
// completes; taxied round the tilted apron one way it fails and says how far
// off the heading would have been.
TEST_F(Procedure, TurningMethodFromTheBezel)
{
    edit(34);
    EXPECT_EQ(value(), "PRESS CALIB");
    EXPECT_EQ(messages(), (Lines{"Fly for ten minutes", "and execute two 360s", "in each direction."}));
    right();
    EXPECT_EQ(value(), "WAIT..");
    EXPECT_EQ(messages(), (Lines{"Calibration will", "begin automatically", ""}));
    runs(2);
    EXPECT_EQ(value(), "CALIBRATING..");
    EXPECT_EQ(messages()[1], "0%");
    // A run of the task for every ten frame ticks, as the host runs them.
    dev_heading_sim_set_turn_rate(3.0f);
    auto fly = [this](int n) {
        for (int i = 0; i < n; ++i) {
            for (int t = 0; t < 10; ++t)
                dev_tick_advance(2);
            magnetometer_task();
        }
        frame();
    };
    fly(605); // a full turn: 120 s
    EXPECT_EQ(messages(), (Lines{"Calibration in progress", "25%", ""}));
    // The left key says what it does while collecting.
    EXPECT_EQ(left_key(), "CANCEL");
    while (mag_cal_state() == MAG_CAL_COLLECTING)
        fly(1);
    fly(1);
    EXPECT_EQ(value(), "COMPLETE");
    EXPECT_EQ(messages(), (Lines{"Magnetic calibration", "successfully completed", "Press DONE"}));
    EXPECT_EQ(box().message_colour, GREEN);
    EXPECT_NE(cal_get(1), 0); // the internal unit's words
    EXPECT_EQ(left_key(), "DONE");

    // Round the apron, one way: FAILED, and the store as it was.
    dev_heading_sim_set_turn_rate(0.0f);
    const int32_t completed = cal_get(1);
    push();
    push();
    runs(1);
    right();
    runs(2);
    while (mag_cal_state() == MAG_CAL_COLLECTING) {
        dev_heading_sim_turn(6.0f);
        runs(1);
    }
    runs(1);
    EXPECT_EQ(value(), "FAILED");
    char off[32];
    std::snprintf(off, sizeof off, "Heading error %.1f deg", static_cast<double>(mag_cal_heading_error()));
    EXPECT_EQ(messages(), (Lines{"Calibration failed", "Previous calibration retained", off}));
    EXPECT_GT(mag_cal_heading_error(), 10.0f);
    EXPECT_EQ(cal_get(1), completed);

    // CANCEL while collecting: idle again, the item still edited, nothing stored.
    const int32_t stored = cal_get(1);
    push();
    push();
    runs(1); // the cancel of leaving the item is taken up
    right();
    runs(3);
    ASSERT_EQ(mag_cal_state(), MAG_CAL_COLLECTING);
    left();
    runs(1);
    EXPECT_EQ(mag_cal_state(), MAG_CAL_IDLE);
    EXPECT_TRUE(installer_menu_editing());
    EXPECT_EQ(cal_get(1), stored);
}

// --- GYRO CAL ---------------------------------------------------------------------------

TEST_F(Procedure, GyroCalibrationWaitsForWarmUpThenRunsToItsEnd)
{
    edit(33);
    EXPECT_EQ(value(), "WARMUP");
    EXPECT_EQ(messages(), (Lines{"Not ready to calibrate", "Please wait", "20 s"}));
    right(); // not yet
    EXPECT_EQ(value(), "WARMUP");
    // Asked to wait, the menu waits too: well past the 30-second time-out.
    for (int s = 0; s < 40; ++s) {
        overlay_timeout_tick();
        frame();
    }
    ASSERT_TRUE(installer_menu_editing());
    EXPECT_EQ(value(), "WARMUP");
    dev_tick_advance(20000);
    frame();
    EXPECT_EQ(value(), "PRESS CALIB");
    EXPECT_EQ(messages(), (Lines{"Gyro calibration must be", "performed while on ground,", "with no motion present"}));

    std::vector<std::string> values;
    right();
    for (int i = 0; i < 400 && value() != "COMPLETE"; ++i) {
        if (values.empty() || values.back() != value())
            values.push_back(value());
        if (value() == "CALIBRATING..") {
            push(); // refused halfway
            ASSERT_TRUE(installer_menu_editing());
        }
        tick();
    }
    EXPECT_EQ(values, (std::vector<std::string>{"STABILIZE", "CALIBRATING..", "SAVING.."}));
    EXPECT_EQ(messages(), (Lines{"Calibration successfully", "completed", "Press DONE"}));
    EXPECT_EQ(box().message_colour, GREEN);

    // Leaving resets it; the third run fails.
    for (int run = 2; run <= 3; ++run) {
        push();
        push();
        tick(); // the reset takes the device a frame tick
        right();
        for (int i = 0; i < 400 && value() != "COMPLETE" && value() != "FAILED"; ++i)
            tick();
    }
    EXPECT_EQ(value(), "FAILED");
    EXPECT_EQ(messages(), (Lines{"Calibration failed", "Previous calibration retained", "Stabilize and try again"}));
}

// --- ZRMAG INSTL --------------------------------------------------------------------------

class Installation : public Procedure {
protected:
    void SetUp() override
    {
        Procedure::SetUp();
        param_set(PARAM_SERIAL_4, 1);
        magnetometer_task();
        open_at(28);
    }

    // Every word of the installer and calibration stores.
    struct Stores {
        std::vector<int32_t> param, cal;
        bool operator==(const Stores&) const = default;
    };
    static Stores stores()
    {
        Stores s;
        for (int i = 0; i < PARAM_COUNT; ++i)
            s.param.push_back(param_get(static_cast<ParamId>(i)));
        for (int i = 0; i < CAL_COUNT; ++i)
            s.cal.push_back(cal_get(i));
        return s;
    }
    // The magnetometer as it stands: field reference and mounting.
    static std::vector<float> in_use()
    {
        return {mag_field_ref_ut(), mag_mount_roll(), mag_mount_pitch(), mag_mount_yaw()};
    }

    // From the start page to `step` with an answer away from the store at
    // every step on the way: USER at 51.0 uT, the third checklist entry,
    // orientation 3, roll -0.2, pitch +0.3, and YES on the save question.
    void answer_to(int step)
    {
        push();
        right(); // step 1
        for (int s = 1; s < step && s <= 8; ++s) {
            static const int turns[] = {2, 10, 2, 3, 0, -2, 3, -1}; // steps 1..8
            if (turns[s - 1] != 0)
                turn(turns[s - 1]);
            right();
        }
    }
public:
    // The ways out of the procedure (named by the table of the test below).
    void cancel() { left(); }
    void answer_no_then_done()
    {
        turn(1); // Y/N? to NO
        right();
        EXPECT_EQ(value(), "NOT SAVED");
        left();
    }
    void time_out()
    {
        for (int s = 0; s < OVERLAY_TIMEOUT_S + 5; ++s) {
            overlay_timeout_tick();
            frame();
        }
    }
    void both_buttons()
    {
        controls_set_right_pressed(1);
        passes(3);
        controls_set_left_pressed(1);
        passes(3);
        controls_set_left_pressed(0);
        controls_set_right_pressed(0);
        passes(3);
        frame();
    }
    void close_everything()
    {
        overlays_close_all();
        frame();
    }
};

TEST_F(Installation, WalksTheTenStepsAndEndsOnDone)
{
    EXPECT_EQ(title(), "ZRMAG INSTL");
    EXPECT_EQ(value(), "INSTALL MENU");
    push();
    EXPECT_EQ(value(), "PRESS INSTALL");
    // The simulated remote unit reports version 1.0.0 and its identifier.
    EXPECT_EQ(messages(), (Lines{"ZR-Mag Installation procedure", "Press right button to begin.",
                                 "SW VER: 1.0.0  0xabababab"}));
    right();
    EXPECT_TRUE(installer_menu_nested_editing());
    EXPECT_EQ(title(), "ERTH MAG SRC");
    EXPECT_EQ(box().title_colour, MAGENTA);
    EXPECT_EQ(value(), "DEFAULT");
    EXPECT_EQ(box().value_colour, MAGENTA);
    EXPECT_EQ(messages(), (Lines{"Local Earth magnetic field", "Select source", ""}));
    push(); // refused past the first step
    EXPECT_TRUE(installer_menu_editing());
    EXPECT_EQ(left_key(), "CANCEL");
    const Stores before = stores();

    // GPS-WMM without a position: refused, readably, saying why; NEXT stays.
    turn(1);
    EXPECT_EQ(value(), "GPS-WMM");
    EXPECT_EQ(box().value_colour, 0xFF808080u);
    EXPECT_EQ(messages()[1], "No GPS position for WMM");
    right();
    EXPECT_EQ(title(), "ERTH MAG SRC");

    // USER: the copy starts from 50.0, not from the empty store's 0.
    turn(1);
    right();
    EXPECT_EQ(title(), "ERTH MAG VAL");
    EXPECT_EQ(value(), "50.0");
    EXPECT_EQ(messages()[1], "Magnitude: User");
    turn(7);
    right();

    EXPECT_EQ(title(), "INTERFERENCE");
    EXPECT_EQ(value(), "LIGHTS");
    EXPECT_TRUE(arrows(false, true));
    EXPECT_EQ(messages()[0], "Interference Checklist");
    turn(20);
    EXPECT_EQ(value(), "REVIEW");
    EXPECT_TRUE(arrows(true, false));
    EXPECT_EQ(messages()[0].substr(0, 20), "Interference range: ");
    right();

    EXPECT_EQ(title(), "INSTL ORIENT");
    EXPECT_EQ(value(), "LUP+WAFT");
    turn(3);
    EXPECT_EQ(value(), "LUP+WRT");
    right();

    EXPECT_EQ(title(), "ZR-40");
    EXPECT_EQ(value(), "INSTL ANGLES");
    EXPECT_EQ(messages(),
              (Lines{"Install the ZR-Mag to match", "these ZR-40 angles closely", "Roll Right 4.0 Pitch Up 2.0"}));
    right();
    EXPECT_EQ(title(), "ROLL ANGLE");
    EXPECT_EQ(value(), "0.0");
    turn(-2);
    const int32_t roll_shown = -static_cast<int32_t>(std::stof(value().substr(1)) * 10.0f + 0.5f);
    right();
    EXPECT_EQ(title(), "PITCH ANGLE");
    turn(3);
    right();

    EXPECT_EQ(title(), "SAVE (Y/N)");
    EXPECT_EQ(value(), "Y/N?");
    EXPECT_TRUE(arrows(true, true));
    right(); // Y/N? does nothing
    EXPECT_EQ(title(), "SAVE (Y/N)");
    turn(-1);
    EXPECT_EQ(value(), "YES");
    EXPECT_TRUE(arrows(false, true));
    // Every answer so far stayed with the procedure.
    EXPECT_TRUE(stores() == before);
    right();
    // YES stores them all at once, and the magnetometer takes them up.
    EXPECT_EQ(cal_get_byte(21), 2);
    EXPECT_EQ(cal_get(20), 507);
    EXPECT_FLOAT_EQ(mag_field_ref_ut(), 50.7f);
    EXPECT_EQ(cal_get_byte(13), 3);
    EXPECT_EQ(cal_get(16), roll_shown);
    EXPECT_GT(cal_get(15), 0);
    EXPECT_NE(cal_get(19), 0); // mounting worked out from the level

    // Complete: nested editing ends, so DONE leaves.
    EXPECT_EQ(title(), "ZRMAG INSTL");
    EXPECT_EQ(value(), "COMPLETE");
    EXPECT_EQ(messages(), (Lines{"Ready for calibration", "Set Yaw angle after calibration", "Press DONE to exit"}));
    EXPECT_FALSE(installer_menu_nested_editing());
    EXPECT_EQ(left_key(), "DONE");
    left();
    EXPECT_FALSE(installer_menu_active());
    open_at(28);
    EXPECT_EQ(value(), "INSTALL MENU");
}

TEST_F(Installation, UserFieldStrengthStopsAtItsLimits)
{
    cal_set(21, 2);
    push();
    right();
    right(); // USER stored already: on to its value
    ASSERT_EQ(title(), "ERTH MAG VAL");
    struct Row {
        int turns;
        const char* value;
        bool left, right;
    };
    static const Row rows[] = {
        {200, "65.0", true, false},
        {1, "65.0", true, false},
        {-1, "64.9", true, true},
        {-400, "25.0", false, true},
        {-1, "25.0", false, true},
    };
    for (const Row& r : rows) {
        turn(r.turns);
        EXPECT_EQ(value(), r.value) << r.turns;
        EXPECT_TRUE(arrows(r.left, r.right)) << r.turns;
    }
    right();
    EXPECT_EQ(title(), "INTERFERENCE");
}

TEST_F(Installation, SaveNoLeavesTheAnglesAndTheMountingAlone)
{
    cal_set(15, -12);
    cal_set(16, 7);
    cal_set(18, 33);
    cal_set(19, -44);
    push();
    right(); // step 1, the field source: DEFAULT
    for (int step = 2; step <= 8; ++step)
        right();
    ASSERT_EQ(title(), "SAVE (Y/N)");
    EXPECT_EQ(messages()[2], "Roll Right 0.7 Pitch Down 1.2"); // the copies start from the store
    turn(1);
    EXPECT_EQ(value(), "NO");
    EXPECT_TRUE(arrows(true, false));
    right();
    EXPECT_EQ(title(), "ZRMAG INSTL");
    EXPECT_EQ(cal_get(15), -12);
    EXPECT_EQ(cal_get(16), 7);
    EXPECT_EQ(cal_get(18), 33);
    EXPECT_EQ(cal_get(19), -44);
}

// The save step's angles at the ends of their range read whole: the word
// gives the sign, so the longest line still fits the message box's 31
// characters (with the sign as well it was cut to "...Pitch Down -10.").
TEST_F(Installation, SaveStepShowsTheLargestAnglesWhole)
{
    struct Row {
        int32_t pitch, roll; // CalStore 15 and 16, tenths of a degree
        const char* line;
    };
    static const Row rows[] = {
        {-100, -100, "Roll Left 10.0 Pitch Down 10.0"},
        {-100, 100, "Roll Right 10.0 Pitch Down 10.0"},
        {100, 100, "Roll Right 10.0 Pitch Up 10.0"},
        {0, -5, "Roll Left 0.5 Pitch Up 0.0"},
    };
    for (const Row& r : rows) {
        SetUp();
        cal_set(15, r.pitch);
        cal_set(16, r.roll);
        push();
        right(); // step 1
        for (int step = 2; step <= 8; ++step)
            right();
        ASSERT_EQ(title(), "SAVE (Y/N)");
        EXPECT_EQ(messages()[2], r.line);
        EXPECT_LE(std::string(r.line).size(), 31u);
    }
}

TEST_F(Installation, InterferenceIsTheFieldMissingFromTheReference)
{
    // Against the reference the installer chose two steps before, not the
    // one in use: an entered 25.0 uT.
    float r[3];
    mag_raw_reading(r);
    const float strength = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    const int percent = static_cast<int>(std::lround((1.0f - strength / 25.0f) * 100.0f));
    push();
    right();
    turn(2); // USER
    right();
    turn(-400); // 25.0
    right();
    ASSERT_EQ(title(), "INTERFERENCE");
    char cur[32];
    std::snprintf(cur, sizeof cur, "Cur: %2d", percent);
    EXPECT_EQ(messages()[2].substr(0, std::strlen(cur)), cur) << messages()[2];
    // The extremes follow with their entry: no field at all under CONTROLS
    // is all of it missing.
    turn(2);
    EXPECT_EQ(value(), "CONTROLS");
    dev_mag_sim_set_field(false);
    frame();
    turn(3);
    char range[40], min_line[32];
    std::snprintf(range, sizeof range, "Interference range: %d%%", std::abs(100 - percent));
    std::snprintf(min_line, sizeof min_line, "Min: LIGHTS %d", percent);
    EXPECT_EQ(messages(), (Lines{range, min_line, "Max: CONTROLS 100"}));
}

// Until the save question's YES the answers are the procedure's own: every
// other way out leaves every store, and the magnetometer in use, as they were.
TEST_F(Installation, EveryWayOutBeforeYesLeavesTheStores)
{
    struct Exit {
        const char* what;
        int step;                      // the step the answers reach
        void (Installation::*leave)(); // how the procedure is left
        bool menu_stays;
    };
    static const Exit exits[] = {
        {"CANCEL on the field source", 1, &Installation::cancel, true},
        {"CANCEL on the strength", 2, &Installation::cancel, true},
        {"CANCEL on the orientation", 4, &Installation::cancel, true},
        {"CANCEL on the save question", 8, &Installation::cancel, true},
        {"NO, then DONE", 8, &Installation::answer_no_then_done, false},
        // A procedure under way holds the menu open: the time-out passes.
        {"time-out", 6, &Installation::time_out, true},
        {"both buttons (the demonstration reset)", 5, &Installation::both_buttons, false},
        {"everything closed", 3, &Installation::close_everything, false},
    };
    for (const Exit& e : exits) {
        SCOPED_TRACE(e.what);
        start();
        param_set(PARAM_SERIAL_4, 1);
        cal_set(21, 2);
        cal_set(20, 480);
        cal_set(13, 1);
        mag_setup();
        magnetometer_task();
        open_at(28);
        const Stores before = stores();
        const std::vector<float> using_before = in_use();
        answer_to(e.step);
        EXPECT_EQ(left_key(), "CANCEL");
        (this->*e.leave)();
        runs(2);
        EXPECT_TRUE(stores() == before);
        EXPECT_EQ(in_use(), using_before);
        EXPECT_EQ(installer_menu_active(), e.menu_stays);
        if (e.leave == &Installation::cancel) {
            // Back at the start of the procedure, the item still edited: the
            // knob push or DONE leaves it now.
            EXPECT_EQ(value(), "PRESS INSTALL");
            EXPECT_EQ(left_key(), "DONE");
            push();
            EXPECT_FALSE(installer_menu_editing());
        }
    }
}

TEST_F(Installation, DoneLeavesTheCompletedInstallation)
{
    answer_to(9);
    ASSERT_EQ(value(), "COMPLETE");
    EXPECT_EQ(left_key(), "DONE");
    right(); // the right button turns the nested editing over; DONE still leaves
    left();
    EXPECT_FALSE(installer_menu_active());
}

// --- Reference frames: one prompt of each procedure, the menu alone ---------------------

TEST_F(Procedure, Pictures)
{
    auto check = [this](const char* name) {
        expect_matches_golden(name, menu_picture().data(), SCREEN_W, SCREEN_H);
    };
    open_at(9);
    push();
    check("calibration_pitot_zero_uncover");

    start();
    param_set(PARAM_SERIAL_4, 1);
    magnetometer_task();
    open_at(28);
    push();
    right();
    turn(1); // GPS-WMM, dimmed without a position
    check("calibration_zrmag_install_source");

    start();
    param_set(PARAM_SERIAL_4, 1);
    magnetometer_task();
    edit(29);
    right();
    runs(2);
    right();
    runs(50);
    dev_heading_sim_turn(50.0f);
    frame();
    check("calibration_zrmag_cal_guidance");

    start();
    edit(33);
    check("calibration_gyro_warmup");

    start();
    edit(34);
    right();
    runs(2);
    for (int i = 0; i < 30; ++i) {
        dev_heading_sim_turn(6.0f);
        runs(1);
    }
    check("calibration_int_mag_progress");
}

} // namespace
