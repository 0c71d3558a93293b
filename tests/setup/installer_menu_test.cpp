// The INSTALL and SETUP menus through the real event chain: bezel control
// levels, the event detector and dispatcher on paint passes, the page
// manager's left-button walk, and a rendered frame after each step, so every
// draw rule (clamping, greying, AID MODE following SERIAL 4) runs as on the
// instrument.
#include "setup/installer_menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "device/controls.h"
#include "device/field_layouts.h"
#include "device/flight_input.h"
#include "device/param_store.h"
#include "device/run_sources.h"
#include "device/sim_devices.h"
#include "flightdata/demo_data.h"
#include "flightdata/magnetometer.h"
#include "frame/display_filter.h"
#include "frame/value_box.h"
#include "gfx/sprites.h"
#include "gps/gps_nav_store.h"
#include "host/app_init.h"
#include "pages/overlay_timeout.h"
#include "pages/page_manager.h"
#include "setup/installer_items.h"
#include "setup/startup_screen.h"
#include "tests/setup/menu_session.h"
#include "tests/support/golden.h"

namespace {

constexpr Pixel WHITE = 0xFFFFFFFF;
constexpr Pixel SETUP_CYAN = 0xFF06F4CE;
constexpr Pixel MAGENTA = 0xFFFF00FF;
constexpr Pixel GREY = 0xFF808080;
constexpr Pixel REFUSED = 0xFF808080;

// A store word a test sets or reads.
struct Word {
    bool cal = false;
    int index = 0;
    int32_t value = 0;
};
Word param(ParamId id, int32_t value = 0) { return {false, id, value}; }
Word cal(int index, int32_t value = 0) { return {true, index, value}; }
int32_t read(const Word& w) { return w.cal ? cal_get(w.index) : param_get(static_cast<ParamId>(w.index)); }
void apply(const std::vector<Word>& words)
{
    for (const Word& w : words) {
        if (w.cal)
            cal_set(w.index, w.value);
        else
            param_set(static_cast<ParamId>(w.index), w.value);
    }
}

// The menus through the real event chain (tests/setup/menu_session.h).
class MenuTest : public MenuSession {
public:
    // Ways to leave an edited item, for the tables of the tests.
    void leave_by_push() { push(); }
    void leave_by_done() { left(); }
    // A fresh instrument with the presets, the item open for editing.
    void edit(int32_t item, const std::vector<Word>& presets)
    {
        start();
        apply(presets);
        open_at(item);
        push();
    }
    void leave_by_time_out()
    {
        for (int s = 0; s < OVERLAY_TIMEOUT_S + 2; ++s) {
            overlay_timeout_tick();
            frame();
        }
    }
};

// ---------------------------------------------------------------------------
// The item table

TEST(InstallerItems, FiftySixItemsInOrderAndAnEmptyEnd)
{
    static const char* const labels[ITEM_COUNT] = {
        "UNIT FUNCTION", "FUNCTION LOCK", "PITCH TRIM",   "ROLL TRIM",   "SLIP TRIM",    "OAT TRIM",
        "IAS TRIM",      "ALT TRIM LO",   "ALT TRIM HI",  "PITOT ZERO",  "AOA FUNC",     "IAS UNITS",
        "TAS UNITS",     "IAS VSO",       "IAS VS1",      "IAS VFE",     "IAS VNO",      "IAS VNE",
        "IAS VMC",       "IAS VYSE",      "BARO UNITS",   "TEMP UNITS",  "GPS NAV SRC",  "SERIAL 1",
        "SERIAL 2",      "SERIAL 3",      "SERIAL 4",     "AID MODE",    "ZRMAG INSTL",  "ZRMAG CAL",
        "ZRMAG YAW",     "MAG MONITOR",   "VIBE MONITOR", "GYRO CAL",    "INT MAG CAL",  "DEMO MODE",
        "RESET ZRLINK",  "TAMBER GTM",    "SW PART NUM",  "SW VERSION",  "SW CHECKSUM",  "BL VERSION",
        "SW CERT",       "UI STYLE",      "UI FONT",      "AUDIO VOL",   "AOA ALERT",    "AOA HIGH LIM",
        "AOA LOW LIM",   "G ALERT",       "G POS LIM",    "G NEG LIM",   "ROLL ALERT",   "ROLL LIM",
        "TRAK STAB",     "HOURS",
    };
    const auto& items = installer_items();
    for (int32_t i = 0; i < ITEM_COUNT; ++i) {
        const InstallerItem& it = items[static_cast<size_t>(i)];
        ASSERT_NE(it.label, nullptr) << i;
        EXPECT_STREQ(it.label, labels[i]) << i;
        EXPECT_LT(std::strlen(it.label), 16u) << i; // fits the value box title
        EXPECT_LE(it.min, it.max) << it.label;
        // A choice spans its whole option list, and every entry fits the box.
        if (it.show == ItemShow::OPTION) {
            EXPECT_EQ(it.min, 0) << it.label;
            EXPECT_EQ(it.max, option_count(it.options) - 1) << it.label;
            for (int32_t e = 0; e < option_count(it.options); ++e)
                EXPECT_LT(std::strlen(option_text(it.options, e)), 16u) << it.label;
        }
        // Only what edits a store names one, and every procedure has its row.
        const bool edits = it.step != ItemStep::READ_ONLY && it.step != ItemStep::PROCEDURE;
        EXPECT_EQ(it.store != ItemStore::NONE, edits) << it.label;
        EXPECT_EQ(it.procedure != ProcedureId::NONE, it.step == ItemStep::PROCEDURE) << it.label;
        if (!edits) {
            EXPECT_NE(it.show == ItemShow::FIXED, it.text == nullptr) << it.label;
        }
    }
    EXPECT_EQ(items[ITEM_COUNT].label, nullptr);
    EXPECT_EQ(installer_item(-1).label, nullptr);
    EXPECT_EQ(installer_item(ITEM_COUNT).label, nullptr);
    EXPECT_EQ(option_text(OptionList::SERIAL_1, 5), nullptr);
}

// Every title the value box shows (each item's label, the procedures' and
// overlays' own) lies inside the box's title tab: no letter on its edge or
// outside it.
TEST(InstallerItems, EveryTitleFitsInsideTheValueBoxTab)
{
    ASSERT_TRUE(app_init_all());
    std::vector<std::string> titles;
    for (int32_t i = 0; i < ITEM_COUNT; ++i)
        titles.push_back(installer_item(i).label);
    for (const char* t : {"INSTALL", "SETUP", "ZRMAG INSTL", "ERTH MAG SRC", "ERTH MAG VAL", "INTERFERENCE",
                          "INSTL ORIENT", "ROLL ANGLE", "PITCH ANGLE", "SAVE (Y/N)", "INT MAG CAL", "ZRMAG CAL",
                          "GYRO CAL", "PITOT ZERO", "MANUAL BRT", "AUTO BRT", "AUTOPILOT", "SET BARO", "SET ALT",
                          "SET VS", "HDG BUG", "DG ADJ", "OWNSHIP ICAO", "FILTER", "EDIT FIELDS", "PUSH TO",
                          "DISPLAY", "SQUAWK", "FLIGHT ID"})
        titles.push_back(t);
    const Sprite& box = sprite_get(SPRITE_VALUE_BOX);
    const int bx = 160 - box.width / 2, by = 194;
    const Pixel fill = box.pixels[box.width / 2 + box.width * (box.height / 2)];
    auto drawn = [](const char* title) {
        std::vector<Pixel> layer(SCREEN_PIXELS, 0);
        value_box_clear();
        value_box_set_title(title, 0, MAGENTA);
        value_box_set_value("0", 0, MAGENTA);
        value_box_draw(layer.data());
        return layer;
    };
    const std::vector<Pixel> without = drawn("");
    for (const std::string& t : titles) {
        const std::vector<Pixel> with = drawn(t.c_str());
        int outside = 0, first_x = -1, first_y = -1;
        for (int y = 0; y < SCREEN_H; ++y)
            for (int x = 0; x < SCREEN_W; ++x) {
                const size_t i = static_cast<size_t>(x + SCREEN_W * y);
                if (with[i] == without[i])
                    continue;
                const bool on_fill = x >= bx && x < bx + box.width && y >= by && y < by + box.height &&
                                     box.pixels[(x - bx) + box.width * (y - by)] == fill;
                if (!on_fill && outside++ == 0) {
                    first_x = x;
                    first_y = y;
                }
            }
        EXPECT_EQ(outside, 0) << t << ": first at " << first_x << "," << first_y;
    }
}

// ---------------------------------------------------------------------------
// Every editable item, turned to both ends through the bezel

struct WalkRow {
    int32_t item;
    Word store;                 // where the value goes
    std::vector<Word> presets;  // what makes the item editable or its ends plain
    int32_t left_value;         // after turning left as far as it goes
    const char* left_text;
    int32_t right_value;        // after turning right as far as it goes
    const char* right_text;
};

TEST_F(MenuTest, EveryEditableItemTurnsToBothEndsAndStoresEachStep)
{
    static const std::vector<WalkRow> rows = {
        {0, param(PARAM_UNIT_FUNCTION), {}, 0, "AI", 1, "DG"},
        {1, param(PARAM_FUNCTION_LOCK), {}, 0, "NO", 1, "YES"},
        {2, param(PARAM_PITCH_TRIM), {}, -20, "-20", 20, "+20"},
        {3, param(PARAM_ROLL_TRIM), {}, -50, "-5.0", 50, "+5.0"},
        {4, param(PARAM_SLIP_TRIM), {}, -50, "-5.0", 50, "+5.0"},
        // The device's 20.0 C sensor reading follows the trim while editing.
        // The trim in tenths of a degree on the parked aircraft's 20 C.
        {5, param(PARAM_OAT_TRIM), {param(PARAM_DEMO_MODE, 0)}, -200, "-200=0.0*C", 200, "+200=+40.0*C"},
        {5, param(PARAM_OAT_TRIM), {param(PARAM_DEMO_MODE, 0), param(PARAM_TEMP_UNITS, 1)}, -200, "-200=+32.0*F",
         200, "+200=+104.0*F"},
        {6, param(PARAM_IAS_TRIM), {}, -50, "-50", 50, "+50"},
        {7, cal(0), {}, -500, "-500", 500, "+500"},
        // Editable 10000 ft above the altitude of the LO trim (1000 ft measured).
        {8, cal(28), {cal(29, -9000)}, -500, "-500", 500, "+500"},
        {10, param(PARAM_AOA_FUNC), {}, 0, "DISABLED", 1, "ENABLED"},
        {11, param(PARAM_IAS_UNITS), {}, 0, "KTS", 1, "MPH"},
        {12, param(PARAM_TAS_UNITS), {}, 0, "KTS", 1, "MPH"},
        {13, param(PARAM_IAS_VSO), {}, 40, "40 KTS", 300, "300 KTS"},
        {14, param(PARAM_IAS_VS1), {}, 40, "40 KTS", 300, "300 KTS"},
        {15, param(PARAM_IAS_VFE), {}, 40, "40 KTS", 300, "300 KTS"},
        {16, param(PARAM_IAS_VNO), {}, 40, "40 KTS", 300, "300 KTS"},
        {17, param(PARAM_IAS_VNE), {}, 40, "40 KTS", 300, "300 KTS"},
        {18, param(PARAM_IAS_VMC), {}, 0, "DISABLED", 300, "300 KTS"},
        {19, param(PARAM_IAS_VYSE), {}, 0, "DISABLED", 300, "300 KTS"},
        {20, param(PARAM_BARO_UNITS), {}, 0, "INHG", 1, "MB"},
        {21, param(PARAM_TEMP_UNITS), {}, 0, "C", 1, "F"},
        {22, param(PARAM_GPS_NAV_SRC), {}, 0, "NONE", 2, "SERIAL 2"},
        // Without the transponder on port 2, port 1 may carry its GPS.
        {23, param(PARAM_SERIAL_1), {param(PARAM_SERIAL_2, 0)}, 0, "NONE", 4, "TMBR GPS"},
        {24, param(PARAM_SERIAL_2), {}, 0, "NONE", 4, "PRO PILOT"},
        {25, param(PARAM_SERIAL_3), {}, 0, "NONE", 1, "ZRLINK"},
        {26, param(PARAM_SERIAL_4), {}, 0, "NONE", 1, "ZRMAG"},
        {27, param(PARAM_AID_MODE), {}, 0, "NONE", 2, "MAG2"},
        {30, cal(17), {param(PARAM_SERIAL_4, 1)}, -150, "-15.0", 150, "+15.0"},
        {35, param(PARAM_DEMO_MODE), {}, 0, "DISABLED", 2, "MODE 2"},
        {43, param(PARAM_UI_STYLE), {}, 0, "LEGACY", 2, "VINTAGE"},
        {44, param(PARAM_UI_FONT), {}, 0, "ARIAL", 1, "LCD"},
        {45, param(PARAM_AUDIO_VOL), {}, 0, "0", 10, "10"},
        {46, param(PARAM_AOA_ALERT), {param(PARAM_AOA_FUNC, 1)}, 0, "DISABLED", 1, "ENABLED"},
        // The AOA limits keep two degrees between them (LOW 5, HIGH 15).
        {47, param(PARAM_AOA_HIGH_LIM), {param(PARAM_AOA_FUNC, 1), param(PARAM_AOA_ALERT, 1)}, 7, "7", 30, "30"},
        {48, param(PARAM_AOA_LOW_LIM), {param(PARAM_AOA_FUNC, 1), param(PARAM_AOA_ALERT, 1)}, -30, "-30", 13, "13"},
        {49, param(PARAM_G_ALERT), {}, 0, "DISABLED", 1, "ENABLED"},
        {50, param(PARAM_G_POS_LIM), {param(PARAM_G_ALERT, 1)}, 2, "2", 8, "8"},
        // A right turn moves the negative limit away from zero.
        {51, param(PARAM_G_NEG_LIM), {param(PARAM_G_ALERT, 1)}, -1, "-1", -8, "-8"},
        {52, param(PARAM_ROLL_ALERT), {}, 0, "DISABLED", 1, "ENABLED"},
        {53, param(PARAM_ROLL_LIM), {param(PARAM_ROLL_ALERT, 1)}, 30, "30", 80, "80"},
        {54, param(PARAM_TRAK_STAB), {}, 0, "DISABLED", 1, "ENABLED"},
    };
    for (const WalkRow& r : rows) {
        SCOPED_TRACE(installer_item(r.item).label);
        start();
        apply(r.presets);
        // The serial ports and the GPS source take the device the knob rests
        // on when the push leaves the item; every other item takes each step.
        const bool on_push = r.item >= ITEM_GPS_NAV_SRC && r.item <= ITEM_SERIAL_2;
        const int32_t stored = read(r.store);
        open_at(r.item);
        EXPECT_EQ(title(), installer_item(r.item).label);
        EXPECT_FALSE(installer_menu_editing());
        push();
        ASSERT_TRUE(installer_menu_editing());
        EXPECT_EQ(box().value_colour, MAGENTA);
        EXPECT_EQ(box().title_colour, MAGENTA);

        turn(-1100);
        EXPECT_EQ(read(r.store), on_push ? stored : r.left_value);
        EXPECT_EQ(value(), r.left_text);
        EXPECT_FALSE(box().show_decrease);
        EXPECT_TRUE(box().show_increase);

        turn(+1100);
        EXPECT_EQ(read(r.store), on_push ? stored : r.right_value);
        EXPECT_EQ(value(), r.right_text);
        EXPECT_TRUE(box().show_decrease);
        EXPECT_FALSE(box().show_increase);

        push();
        EXPECT_FALSE(installer_menu_editing());
        EXPECT_EQ(read(r.store), r.right_value); // leaving keeps what was stored or shown
    }
}

// With a flight simulator driving the sensors no demonstration is in force,
// whatever DEMO MODE is stored: the OAT TRIM preview shows the simulator's
// temperature, not the demonstration's.
TEST_F(MenuTest, OatTrimPreviewFollowsTheFlightSimulatorOverAStoredDemoMode)
{
    param_set(PARAM_DEMO_MODE, 1);
    RunSources sources;
    sources.flight_data = true;
    run_sources_set(sources);
    FlightFrame f;
    f.set_checked(FV_OAT, 9.0);
    flight_input_update(f, dev_ticks());
    open_at(5);
    push();
    EXPECT_EQ(value(), "0=+9.0*C");
    run_sources_init();
}

// Single steps where an item's rule is more than min..max.
TEST_F(MenuTest, StepRules)
{
    struct Row {
        int32_t item;
        std::vector<Word> presets;
        Word store;
        int32_t turn;
        int32_t expected;
        const char* text;
    };
    static const std::vector<Row> rows = {
        {18, {param(PARAM_IAS_VMC, 0)}, param(PARAM_IAS_VMC), +1, 40, "40 KTS"},    // DISABLED gives the first speed
        {18, {param(PARAM_IAS_VMC, 40)}, param(PARAM_IAS_VMC), -1, 0, "DISABLED"},  // and back below it
        {19, {param(PARAM_IAS_VYSE, 41)}, param(PARAM_IAS_VYSE), -2, 0, "DISABLED"},
        {47, {param(PARAM_AOA_FUNC, 1), param(PARAM_AOA_ALERT, 1), param(PARAM_AOA_LOW_LIM, 10),
              param(PARAM_AOA_HIGH_LIM, 13)},
         param(PARAM_AOA_HIGH_LIM), -3, 12, "12"},  // stops at LOW + 2
        {48, {param(PARAM_AOA_FUNC, 1), param(PARAM_AOA_ALERT, 1), param(PARAM_AOA_LOW_LIM, 10),
              param(PARAM_AOA_HIGH_LIM, 13)},
         param(PARAM_AOA_LOW_LIM), +3, 11, "11"},  // stops at HIGH - 2
        {51, {param(PARAM_G_ALERT, 1)}, param(PARAM_G_NEG_LIM), +1, -3, "-3"},  // away from zero
        {51, {param(PARAM_G_ALERT, 1), param(PARAM_G_NEG_LIM, -8)}, param(PARAM_G_NEG_LIM), +1, -8, "-8"},
        {51, {param(PARAM_G_ALERT, 1), param(PARAM_G_NEG_LIM, -1)}, param(PARAM_G_NEG_LIM), -1, -1, "-1"},
        // A stored value outside its range comes back into it on the first step.
        {13, {param(PARAM_IAS_VSO, 999)}, param(PARAM_IAS_VSO), -1, 300, "300 KTS"},
        {1, {param(PARAM_FUNCTION_LOCK, 7)}, param(PARAM_FUNCTION_LOCK), -1, 1, "YES"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(installer_item(r.item).label) + " turned " + std::to_string(r.turn));
        edit(r.item, r.presets);
        turn(r.turn);
        EXPECT_EQ(read(r.store), r.expected);
        EXPECT_EQ(value(), r.text);
    }
}

// A quick turn (several detents in one knob step): a number moves by the
// knob's speed (twice the detents), a choice and the item list one entry a
// detent, so nothing is skipped.
TEST_F(MenuTest, QuickTurnStepsNumbersBySpeedAndChoicesAnEntryADetent)
{
    auto quick_turn = [this](int32_t detents) {
        controls_set_turn_step(detents);
        passes(1);
        frame();
    };
    open_install();
    quick_turn(5);
    EXPECT_EQ(installer_menu_selected(), 4) << "five items on from the title page";
    quick_turn(-3);
    EXPECT_EQ(installer_menu_selected(), 1);

    struct Row {
        int32_t item;
        std::vector<Word> presets;
        int32_t detents;
        const char* text;
    };
    static const std::vector<Row> rows = {
        {17, {}, +3, "181 KTS"},                            // IAS VNE 175 + 6
        {13, {}, -2, "46 KTS"},                             // IAS VSO 50 - 4
        {23, {param(PARAM_SERIAL_1, 0)}, +2, "NMEA 4800"},  // NONE, two entries on
        {43, {param(PARAM_UI_STYLE, 2)}, -1, "EFIS"},       // a single detent is one entry either way
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(installer_item(r.item).label) + " turned " + std::to_string(r.detents));
        edit(r.item, r.presets);
        quick_turn(r.detents);
        EXPECT_EQ(value(), r.text);
    }
}

TEST_F(MenuTest, ReadOnlyAndProcedureItemsShowTheirTextAndCannotBeEdited)
{
    struct Row {
        int32_t item;
        const char* text;
        bool procedure; // the push starts its procedure, monitor or action
    };
    static const Row rows[] = {
        {9, "PRESS TO ZERO", true},     {28, "INSTALL MENU", true},     {29, "PRESS TO CAL", true},
        {31, "PRESS TO VIEW", true},    {32, "PRESS TO VIEW", true},    {33, "PRESS TO CAL", true},
        {34, "PRESS TO CAL", true},     {36, "PRESS TO RST", true},     {37, " PRESS TO SET ", true},
        {38, "QLN-2207415-003", false}, {39, "2.3.3", false},           {40, "12345678", false},
        {41, "1.0.3", false},           {42, "NONE", false},            {55, "0.0", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(installer_item(r.item).label);
        start();
        param_set(PARAM_SERIAL_4, 1); // the ZR-Mag items are not greyed
        if (r.item == 34)
            param_set(PARAM_SERIAL_4, 0); // the internal one's calibration is
        open_at(r.item);
        EXPECT_EQ(title(), installer_item(r.item).label);
        EXPECT_EQ(value(), r.text);
        push();
        EXPECT_EQ(installer_menu_editing(), r.procedure);
        if (r.procedure) {
            EXPECT_NE(value(), r.text); // its prompt
            if (r.item == 36)
                installer_menu_close(); // the push does not leave RESET ZRLINK
            else
                push();
            ASSERT_FALSE(installer_menu_editing());
            if (r.item == 36)
                continue;
        }
        EXPECT_EQ(value(), r.text);
        turn(-1); // walks on: nothing is being edited
        EXPECT_EQ(installer_menu_selected(), r.item - 1);
    }
}

// ---------------------------------------------------------------------------
// Navigation

TEST_F(MenuTest, TitlePagesAndTheClampPerMenu)
{
    open_setup();
    EXPECT_EQ(title(), "SETUP");
    EXPECT_EQ(value(), "ROT TO SEL");
    EXPECT_EQ(box().title_colour, SETUP_CYAN);
    EXPECT_FALSE(box().show_decrease);
    EXPECT_TRUE(box().show_increase);
    turn(-1); // nothing before the title page
    EXPECT_EQ(installer_menu_selected(), ITEM_TITLE_PAGE);
    turn(+1); // item 0, brought into the SETUP menu
    EXPECT_EQ(installer_menu_selected(), SETUP_FIRST);
    EXPECT_EQ(title(), "UI STYLE");
    EXPECT_EQ(box().value_colour, SETUP_CYAN);
    EXPECT_FALSE(box().show_decrease); // first item of the menu
    EXPECT_TRUE(box().show_increase);
    turn(-5);
    EXPECT_EQ(installer_menu_selected(), SETUP_FIRST);
    turn(+50);
    EXPECT_EQ(installer_menu_selected(), SETUP_LAST);
    EXPECT_TRUE(box().show_decrease);
    EXPECT_FALSE(box().show_increase);

    start();
    open_install();
    EXPECT_EQ(title(), "INSTALL");
    EXPECT_EQ(box().title_colour, WHITE);
    turn(+100);
    EXPECT_EQ(installer_menu_selected(), INSTALL_LAST);
    EXPECT_EQ(title(), "SW CERT");
    EXPECT_FALSE(box().show_increase);
    turn(-100);
    EXPECT_EQ(installer_menu_selected(), INSTALL_FIRST);
    EXPECT_EQ(box().value_colour, WHITE);
}

TEST_F(MenuTest, DirectionalGyroSkipsTheAttitudeItemsBothWays)
{
    param_set(PARAM_UNIT_FUNCTION, 1); // DG
    open_install();
    turn(+2);
    EXPECT_EQ(title(), "FUNCTION LOCK");
    turn(+1);
    EXPECT_EQ(title(), "GPS NAV SRC");
    turn(-1);
    EXPECT_EQ(title(), "FUNCTION LOCK");

    start();
    param_set(PARAM_UNIT_FUNCTION, 1);
    open_setup();
    std::vector<int32_t> right, back;
    for (int i = 0; i < 8; ++i) {
        turn(+1);
        if (right.empty() || right.back() != installer_menu_selected())
            right.push_back(installer_menu_selected());
    }
    for (int i = 0; i < 8; ++i) {
        turn(-1);
        if (back.empty() || back.back() != installer_menu_selected())
            back.push_back(installer_menu_selected());
    }
    EXPECT_EQ(right, (std::vector<int32_t>{43, 44, 54, 55}));
    EXPECT_EQ(back, (std::vector<int32_t>{54, 44, 43}));
}

// The left button: MENU, SETUP, INSTALL, and out. A touched SETUP menu
// closes instead of leading on.
TEST_F(MenuTest, LeftButtonWalksFromSetupToInstallOnlyUntouched)
{
    open_install();
    EXPECT_EQ(installer_menu_selected(), ITEM_TITLE_PAGE);
    left();
    EXPECT_FALSE(installer_menu_active());

    start();
    open_setup();
    turn(+1);
    EXPECT_TRUE(installer_menu_touched());
    left();
    EXPECT_FALSE(installer_menu_active());
    EXPECT_FALSE(install_mode_get());
}

// ---------------------------------------------------------------------------
// Serial ports and the GPS source

TEST_F(MenuTest, RefusedSerialChoiceSaysWhyAndHoldsThePushUntilTurnedBack)
{
    ASSERT_EQ(param_get(PARAM_SERIAL_2), 1); // TAMBER on port 2
    const int32_t input = gps_nav_input_mode();
    open_at(ITEM_SERIAL_1);
    push();
    turn(+1);
    EXPECT_EQ(value(), "NMEA 9600");
    EXPECT_EQ(box().value_colour, MAGENTA);
    turn(+1); // TMBR GPS while the transponder is on port 2
    EXPECT_EQ(value(), "TMBR GPS");
    EXPECT_EQ(box().value_colour, REFUSED);
    EXPECT_EQ(std::string(box().message[0]), "TMBR GPS refused:");
    EXPECT_EQ(std::string(box().message[1]), "SERIAL 2 has the TAMBER");
    EXPECT_TRUE(installer_menu_conflict());
    for (int i = 0; i < 3; ++i)
        frame(); // the menu's own writes do not reload the refused copy
    EXPECT_EQ(value(), "TMBR GPS");
    push(); // refused: the item stays, nothing stored
    EXPECT_TRUE(installer_menu_editing());
    EXPECT_EQ(param_get(PARAM_SERIAL_1), 2);
    EXPECT_EQ(gps_nav_input_mode(), input);

    turn(-1);
    EXPECT_FALSE(installer_menu_conflict());
    EXPECT_EQ(box().value_colour, MAGENTA);
    EXPECT_EQ(std::string(box().message[0]), "");
    push();
    EXPECT_FALSE(installer_menu_editing());
    // Taken with the push: the port, the GPS source following it, and the
    // input running NMEA 9600.
    EXPECT_EQ(param_get(PARAM_SERIAL_1), 3);
    EXPECT_EQ(param_get(PARAM_GPS_NAV_SRC), 1);
    EXPECT_EQ(gps_nav_input_mode(), 3);
    // The push works again for every item.
    turn(+1);
    push();
    EXPECT_TRUE(installer_menu_editing());
}

TEST_F(MenuTest, TamberOnPortTwoIsRefusedWhilePortOneCarriesItsGps)
{
    param_set(PARAM_SERIAL_2, 0);
    param_set(PARAM_SERIAL_1, 4);
    open_at(ITEM_SERIAL_2);
    push();
    turn(+1);
    EXPECT_EQ(value(), "TAMBER");
    EXPECT_EQ(box().value_colour, REFUSED);
    EXPECT_EQ(std::string(box().message[1]), "SERIAL 1 has the TMBR GPS");
    turn(+1); // APA MINI is fine
    EXPECT_FALSE(installer_menu_conflict());
    push();
    EXPECT_EQ(param_get(PARAM_SERIAL_2), 2);
}

// Turning from one device to another passes the ones between: none of them
// is stored or acted on. The push or DONE takes the one shown; the time-out
// and the menu closed otherwise take none.
TEST_F(MenuTest, DevicesPassedOnTheWayAreNotStored)
{
    struct Row {
        const char* what;
        void (MenuTest::*leave)();
        int32_t serial_2_after;
    };
    static const Row rows[] = {
        {"knob push", &MenuTest::leave_by_push, 4},
        {"DONE", &MenuTest::leave_by_done, 4},
        {"time-out", &MenuTest::leave_by_time_out, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        start();
        param_set(PARAM_GPS_NAV_SRC, 2); // the transponder's GPS
        gps_nav_set_input(2, 2, 1);
        open_at(ITEM_SERIAL_2);
        push();
        const uint32_t params = param_generation();
        turn(+3); // APA MINI and AEROCRUZE on the way to PRO PILOT
        EXPECT_EQ(value(), "PRO PILOT");
        EXPECT_EQ(param_generation(), params) << "nothing stored on the way";
        EXPECT_EQ(gps_nav_input_mode(), 4) << "the GPS still comes from the transponder";
        (this->*r.leave)();
        EXPECT_EQ(param_get(PARAM_SERIAL_2), r.serial_2_after);
        EXPECT_EQ(param_get(PARAM_GPS_NAV_SRC), r.serial_2_after == 1 ? 2 : 1);
        EXPECT_EQ(gps_nav_input_mode(), r.serial_2_after == 1 ? 4 : 2);
        // The next visit shows what is stored.
        overlays_close_all();
        open_at(ITEM_SERIAL_2);
        EXPECT_EQ(value(), r.serial_2_after == 1 ? "TAMBER" : "PRO PILOT");
    }
}

// The GPS source follows the ports: (start, the item and its turn, the
// stored source and ports after the push that takes the choice).
TEST_F(MenuTest, GpsSourceFollowsTheSerialPorts)
{
    struct Row {
        const char* what;
        int32_t s1, s2, gps;  // stored before
        int32_t item, turn;
        int32_t gps_after, s1_after, s2_after;
        bool refused;
    };
    static const Row rows[] = {
        {"port 1 given, no source: serial 1", 0, 0, 0, ITEM_SERIAL_1, +1, 1, 1, 0, false},
        {"port 1 taken, Tamber on 2: serial 2", 1, 1, 1, ITEM_SERIAL_1, -1, 2, 0, 1, false},
        {"port 1 taken, nothing on 2: none", 1, 0, 1, ITEM_SERIAL_1, -1, 0, 0, 0, false},
        {"Tamber given, no source: serial 2", 2, 0, 0, ITEM_SERIAL_2, +1, 2, 2, 1, false},
        {"Tamber taken, port 1 in use: serial 1", 2, 1, 2, ITEM_SERIAL_2, -1, 1, 2, 0, false},
        {"Tamber taken, port 1 free: none", 0, 1, 2, ITEM_SERIAL_2, +1, 0, 0, 2, false},
        {"serial 1 as source without a device on it", 0, 1, 0, ITEM_GPS_NAV_SRC, +1, 0, 0, 1, true},
        {"serial 2 as source without the Tamber", 2, 0, 1, ITEM_GPS_NAV_SRC, +1, 1, 2, 0, true},
        {"serial 2 as source with the Tamber", 2, 1, 1, ITEM_GPS_NAV_SRC, +1, 2, 2, 1, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        start();
        apply({param(PARAM_SERIAL_1, r.s1), param(PARAM_SERIAL_2, r.s2), param(PARAM_GPS_NAV_SRC, r.gps)});
        const int32_t input = gps_nav_input_mode();
        open_at(r.item);
        push();
        turn(r.turn);
        EXPECT_EQ(installer_menu_conflict(), r.refused);
        push();
        EXPECT_EQ(installer_menu_editing(), r.refused) << "a refused choice holds the push";
        EXPECT_EQ(param_get(PARAM_GPS_NAV_SRC), r.gps_after);
        EXPECT_EQ(param_get(PARAM_SERIAL_1), r.s1_after);
        EXPECT_EQ(param_get(PARAM_SERIAL_2), r.s2_after);
        // A choice taken routes the input from the stored settings: serial
        // 1's format, or the transponder's GPS (4), or nothing. A refused one
        // leaves it as it was.
        const int32_t gps = param_get(PARAM_GPS_NAV_SRC);
        const int32_t expected_mode = gps == 1 ? param_get(PARAM_SERIAL_1) : (gps == 2 ? 4 : 0);
        EXPECT_EQ(gps_nav_input_mode(), r.refused ? input : expected_mode);
    }
}

TEST_F(MenuTest, ZrMagOnSerialFourGreysAidModeAndSwitchesTheMagnetometer)
{
    ASSERT_FALSE(mag_source_remote());
    open_at(ITEM_SERIAL_4);
    push();
    turn(+1);
    EXPECT_EQ(param_get(PARAM_SERIAL_4), 1);
    EXPECT_EQ(param_get(PARAM_AID_MODE), 3);
    EXPECT_TRUE(mag_source_remote()); // at once, not at the next start
    push();
    turn(+1);
    EXPECT_EQ(title(), "AID MODE");
    EXPECT_EQ(value(), "ZRMAG");
    EXPECT_EQ(box().value_colour, GREY);
    push();
    EXPECT_FALSE(installer_menu_editing());

    turn(-1);
    push();
    turn(-1);
    EXPECT_EQ(param_get(PARAM_SERIAL_4), 0);
    EXPECT_EQ(param_get(PARAM_AID_MODE), 0);
    EXPECT_FALSE(mag_source_remote());
    push();
    turn(+1);
    EXPECT_EQ(value(), "NONE");
    EXPECT_EQ(box().value_colour, WHITE);
}

// ---------------------------------------------------------------------------
// Greying

TEST_F(MenuTest, GreyedItemsCannotBeEdited)
{
    struct Row {
        int32_t item;
        std::vector<Word> greyed;
        std::vector<Word> editable;  // empty: a procedure still to come
    };
    static const std::vector<Row> rows = {
        {8, {cal(29, 6000 - 9999)}, {cal(29, 6000 - 10000)}},  // the demonstration measures 6000 ft
        {27, {param(PARAM_SERIAL_4, 1)}, {param(PARAM_SERIAL_4, 0)}},
        {28, {param(PARAM_SERIAL_4, 0)}, {}},
        {29, {param(PARAM_SERIAL_4, 0)}, {}},
        {30, {param(PARAM_SERIAL_4, 0)}, {param(PARAM_SERIAL_4, 1)}},
        {34, {param(PARAM_SERIAL_4, 1)}, {}},
        {36, {param(PARAM_SERIAL_3, 0)}, {}},
        {37, {param(PARAM_SERIAL_2, 0)}, {}},
        {46, {param(PARAM_AOA_FUNC, 0)}, {param(PARAM_AOA_FUNC, 1)}},
        {47, {param(PARAM_AOA_FUNC, 1), param(PARAM_AOA_ALERT, 0)}, {param(PARAM_AOA_ALERT, 1)}},
        {48, {param(PARAM_AOA_FUNC, 0), param(PARAM_AOA_ALERT, 1)}, {param(PARAM_AOA_FUNC, 1)}},
        {50, {param(PARAM_G_ALERT, 0)}, {param(PARAM_G_ALERT, 1)}},
        {51, {param(PARAM_G_ALERT, 0)}, {param(PARAM_G_ALERT, 1)}},
        {53, {param(PARAM_ROLL_ALERT, 0)}, {param(PARAM_ROLL_ALERT, 1)}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(installer_item(r.item).label);
        start();
        apply(r.greyed);
        open_at(r.item);
        EXPECT_EQ(box().value_colour, GREY);
        EXPECT_EQ(box().title_colour, GREY);
        push();
        EXPECT_FALSE(installer_menu_editing());
        if (r.editable.empty())
            continue;
        apply(r.editable);
        frame();
        EXPECT_NE(box().value_colour, GREY);
        push();
        EXPECT_TRUE(installer_menu_editing());
    }
}

// A rule that greys the item being edited ends its editing.
TEST_F(MenuTest, GreyingEndsEditing)
{
    apply({param(PARAM_G_ALERT, 1)});
    open_at(50);
    push();
    ASSERT_TRUE(installer_menu_editing());
    param_set(PARAM_G_ALERT, 0);
    frame();
    EXPECT_FALSE(installer_menu_editing());
    const int32_t before = param_get(PARAM_G_POS_LIM);
    turn(+1); // walks on instead
    EXPECT_EQ(param_get(PARAM_G_POS_LIM), before);
    EXPECT_EQ(installer_menu_selected(), 51);
}

// ---------------------------------------------------------------------------
// What a step does beyond its own word

// ALT TRIM LO records the altitude the altimeter measures with each step,
// and the altimeter has the trim at once: the demonstration's at 6000 ft, or
// the parked aircraft's at 8191 ft, the two message lines agreeing.
TEST_F(MenuTest, AltitudeTrimsRecordTheMeasuredAltitudeAndAct)
{
    static const struct {
        int32_t demo_mode;
        int32_t measured;
        const char* measured_line;
        const char* corrected_line;  // after a trim of +3
    } rows[] = {
        {1, 6000, "Measured Alt:  6000 ft", "BaroCorrAlt + Trim:  5994 ft"},  // 29.92 takes 9 ft off
        {0, 8191, "Measured Alt:  8191 ft", "BaroCorrAlt + Trim:  8194 ft"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.demo_mode);
        start();
        param_set(PARAM_DEMO_MODE, r.demo_mode);
        const int32_t shown = r.demo_mode == 1 ? demo_indicated_alt_get() : dev_indicated_alt();
        open_at(ITEM_ALT_TRIM_LO);
        push();
        turn(+3);
        EXPECT_EQ(cal_get(0), 3);
        EXPECT_EQ(cal_get(29), r.measured);
        EXPECT_EQ(box().message[0], std::string(r.measured_line));
        EXPECT_EQ(box().message[1], std::string(r.corrected_line));
        EXPECT_EQ(r.demo_mode == 1 ? demo_indicated_alt_get() : dev_indicated_alt(), shown + 3);
    }

    // HI shows "---" until set; entering takes the LO value to start from.
    start();
    apply({cal(28, INT32_MAX), cal(29, -9000), cal(0, -40)});
    open_at(ITEM_ALT_TRIM_HI);
    EXPECT_EQ(value(), "---");
    push();
    EXPECT_EQ(value(), "-40");
    turn(+1);
    EXPECT_EQ(cal_get(28), -39);
    EXPECT_EQ(cal_get(30), demo_alt_get());
}

// Both altitude trims rehearsed with a flight simulator: LO on the ground at
// 2000 ft, HI after a climb to 13,000 ft, which the measured altitude then
// allows; between and beyond the two points the altimeter takes the line
// through them.
TEST_F(MenuTest, BothAltitudeTrimsWithAClimbingSimulator)
{
    RunSources sources;
    sources.flight_data = true;
    run_sources_set(sources);
    auto fly_at = [this](double alt) {
        FlightFrame f;
        f.set_checked(FV_PRESSURE_ALT, alt);
        flight_input_update(f, dev_ticks());
        frame();
    };
    fly_at(2000.0);
    open_at(ITEM_ALT_TRIM_LO);
    push();
    turn(+20);
    EXPECT_EQ(box().message[0], std::string("Measured Alt:  2000 ft"));
    EXPECT_EQ(box().message[1], std::string("BaroCorrAlt + Trim:  2020 ft"));
    push();
    turn(+1); // ALT TRIM HI: greyed on the ground
    EXPECT_EQ(box().value_colour, GREY);
    push();
    EXPECT_FALSE(installer_menu_editing());

    fly_at(13000.0);
    EXPECT_NE(box().value_colour, GREY);
    push();
    turn(-20); // from the store's 0
    EXPECT_EQ(cal_get(28), -20);
    EXPECT_EQ(cal_get(30), 13000);
    EXPECT_EQ(box().message[0], std::string("Measured Alt: 13000 ft"));
    EXPECT_EQ(box().message[1], std::string("BaroCorrAlt + Trim: 12980 ft"));
    push();

    static const struct {
        double measured;
        int32_t indicated;
    } line[] = {{0.0, 20}, {2000.0, 2020}, {7500.0, 7500}, {10250.0, 10240}, {13000.0, 12980}, {20000.0, 19980}};
    for (const auto& p : line) {
        fly_at(p.measured);
        EXPECT_EQ(dev_indicated_alt(), p.indicated) << p.measured << " ft";
    }
    run_sources_init();
}

TEST_F(MenuTest, SwitchingAngleOfAttackOffEmptiesItsSlot)
{
    param_set(PARAM_AOA_FUNC, 1);
    for (int32_t layout = 0; layout < 3; ++layout)
        field_layout_set_slot(0, layout, 0, 11); // AOA
    field_layouts_save();
    open_at(10);
    push();
    turn(-1);
    for (int32_t layout = 0; layout < 3; ++layout) {
        EXPECT_EQ(field_layout_slot(0, layout, 0), FIELD_NONE) << layout;
        EXPECT_EQ(layout_get(9 * layout), FIELD_NONE) << layout; // in the store at once
    }
}

TEST_F(MenuTest, UnitFunctionAndStyleTakeEffectOnTheNextFrame)
{
    open_at(ITEM_UNIT_FUNCTION);
    push();
    turn(+1);
    EXPECT_EQ(display_mode(), MODE_HEADING);
    EXPECT_EQ(title(), "UNIT FUNCTION"); // the menu goes on on the heading page
    EXPECT_EQ(value(), "DG");

    start();
    const std::vector<Pixel> legacy = frame_buffer;
    open_at(43);
    push();
    turn(+1);
    EXPECT_EQ(param_get(PARAM_UI_STYLE), 1);
    // The sky above the box is drawn in the EFIS colours in the same frame.
    const size_t sky = 40 + SCREEN_W * 20;
    EXPECT_NE(frame_buffer[sky], legacy[sky]);
}

// ---------------------------------------------------------------------------
// Reloads and store changes

// A demonstration reset while an item is edited: the menu closes properly,
// and the knob goes back to the pages instead of editing unseen.
TEST_F(MenuTest, DemonstrationResetWhileEditingClosesTheMenu)
{
    open_at(2);
    push();
    turn(+2);
    ASSERT_EQ(param_get(PARAM_PITCH_TRIM), 2);
    controls_set_right_pressed(1);
    passes(2);
    controls_set_left_pressed(1);
    passes(2);
    controls_set_left_pressed(0);
    controls_set_right_pressed(0);
    passes(3);
    frame();
    EXPECT_FALSE(installer_menu_active());
    EXPECT_FALSE(installer_menu_editing());
    EXPECT_EQ(installer_menu_selected(), ITEM_TITLE_PAGE);
    turn(+3);
    EXPECT_EQ(param_get(PARAM_PITCH_TRIM), 2);
    EXPECT_FALSE(installer_menu_active());
}

TEST_F(MenuTest, ReloadClosesAnOpenMenuAndTakesTheStores)
{
    open_at(13);
    push();
    installer_menu_reload();
    EXPECT_FALSE(installer_menu_active());
    EXPECT_FALSE(installer_menu_editing());
    param_set(PARAM_IAS_VSO, 61);
    overlays_close_all();
    open_at(13);
    EXPECT_EQ(value(), "61 KTS");
}

// A store changed by someone else shows on the open menu.
TEST_F(MenuTest, OpenMenuFollowsStoreChangesFromElsewhere)
{
    open_at(13);
    EXPECT_EQ(value(), "50 KTS"); // in knots whatever IAS UNITS says
    param_set(PARAM_IAS_VSO, 77);
    frame();
    EXPECT_EQ(value(), "77 KTS");
}

TEST_F(MenuTest, TimeoutClosesTheMenu)
{
    open_at(13);
    push();
    for (int s = 0; s < 31; ++s)
        overlay_timeout_tick();
    EXPECT_FALSE(installer_menu_active());
    EXPECT_FALSE(installer_menu_editing());
}

// ---------------------------------------------------------------------------
// Pictures: the menu alone (menu_picture).

TEST_F(MenuTest, Pictures)
{
    open_install();
    expect_matches_golden("installer_title_install", menu_picture().data(), SCREEN_W, SCREEN_H);

    start();
    apply({cal(29, -9000)});
    open_at(ITEM_ALT_TRIM_HI);
    push();
    turn(+25);
    expect_matches_golden("installer_editing_alt_trim", menu_picture().data(), SCREEN_W, SCREEN_H);

    start();
    open_at(47); // AOA HIGH LIM with the AOA alert off
    expect_matches_golden("installer_greyed_aoa_limit", menu_picture().data(), SCREEN_W, SCREEN_H);

    start();
    open_at(ITEM_SERIAL_1);
    push();
    turn(+2);
    expect_matches_golden("installer_conflict_serial_1", menu_picture().data(), SCREEN_W, SCREEN_H);
}

} // namespace
