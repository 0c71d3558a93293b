// Everything set from the bezel comes back after a restart: one run on the
// virtual clock sets every INSTALL and SETUP item that stores a value, runs
// the procedures that store something (the turning method, the remote
// magnetometer's installation and compass rose), changes a data field, leaves
// each display mode on another layout and enters a squawk, a mode and a
// flight ID; a second run on the same settings folder must hold every stored
// word as the first left it, and what those words drive (the magnetic
// heading the calibration and mounting give, the layouts shown, the
// transponder's code) must be the same.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "device/field_layouts.h"
#include "device/param_store.h"
#include "device/sim_devices.h"
#include "fields/field_editor.h"
#include "flightdata/compass_cal.h"
#include "flightdata/magnetometer.h"
#include "frame/page_framework.h"
#include "host/files/settings_format.h"
#include "host/host_app.h"
#include "setup/installer_items.h"
#include "setup/installer_menu.h"
#include "setup/startup_screen.h"
#include "tests/support/files.h"
#include "tests/support/settings_session.h"
#include "tests/support/virtual_clock_host.h"
#include "xpdr/xpdr_control.h"

namespace {

// A folder of this process's own: ctest runs the test alone and with the
// others of its program in one process, at the same time.
const std::string kDir = std::string(ZR_BINARY_DIR) + "/settings_round_trip-" + std::to_string(getpid());

// The bezel's zones (window pixels), as a user clicks them.
struct Zone {
    int x, y;
};
constexpr Zone KNOB{232, 422}, KNOB_RIGHT{250, 390}, KNOB_LEFT{215, 390}, LEFT{176, 404}, RIGHT{290, 404};

// What a restart must give back: every stored word, and what the words
// drive in the instrument.
struct Kept {
    StoredStores stores;
    int32_t mode = -1;
    int32_t view[3] = {-1, -1, -1};  // attitude, heading, traffic
    int32_t squawk = -1;
    int32_t xpdr_mode = -1;
    std::string flight_id;
    std::string squawk_entry;
    bool mag_calibrated = false;
    float mag_heading = 0.0f;  // what the calibration and mounting make of one reading
    float mount[3] = {0, 0, 0};
    float field_ref = 0.0f;
};

Kept kept_now() {
    Kept k;
    settings_capture(&k.stores);
    k.mode = display_mode();
    k.view[0] = field_layout_current(MODE_ATTITUDE);
    k.view[1] = field_layout_current(MODE_HEADING);
    k.view[2] = field_layout_current(MODE_TRAFFIC);
    k.squawk = dev_squawk();
    k.xpdr_mode = dev_xpdr_mode();
    k.flight_id = dev_flight_id();
    k.squawk_entry = xpdr_control_get().squawk_digits.data();
    k.mag_calibrated = mag_calibrated();
    k.mag_heading = mag_tilt_heading(20.0f, -7.0f, 40.0f, 0.0f, 0.0f);
    k.mount[0] = mag_mount_roll();
    k.mount[1] = mag_mount_pitch();
    k.mount[2] = mag_mount_yaw();
    k.field_ref = mag_field_ref_ut();
    return k;
}

class SettingsRoundTrip : public SettingsSession {
protected:
    void TearDown() override {
        finish();
        std::system(("rm -rf '" + kDir + "'").c_str());
    }

    void wait(uint64_t ms) { host.run_to(host.now_ms() + ms); }
    void press(Zone z, uint64_t hold_ms = 100) {
        host_mouse(true, z.x, z.y);
        wait(hold_ms);
        host_mouse(false, z.x, z.y);
        wait(200);
    }
    void push() { press(KNOB); }
    void hold() { press(KNOB, 600); }
    void left() { press(LEFT); }
    void right() { press(RIGHT); }
    void turn(int n) {
        for (int i = 0; i < std::abs(n); ++i) press(n > 0 ? KNOB_RIGHT : KNOB_LEFT);
    }

    // From the pages (a layout with fields, nothing open): MENU, then the
    // SETUP menu, then (untouched) the INSTALL menu.
    void open_menu(bool install) {
        ASSERT_FALSE(installer_menu_active());
        left();
        left();
        if (install) left();
        ASSERT_TRUE(installer_menu_active());
        ASSERT_EQ(install_mode_get(), install);
    }
    // The knob walks to the item (nothing edited).
    void go_to(int32_t item) {
        for (int guard = 0; guard < 120 && installer_menu_selected() != item; ++guard)
            turn(installer_menu_selected() < item ? 1 : -1);
        ASSERT_EQ(installer_menu_selected(), item) << installer_item(item).label;
    }
    // A knob push that enters or leaves editing. An alert being announced
    // on the attitude page (the AOA alert once it is enabled) takes a push
    // as its acknowledgement first, as on the unit; the user pushes again.
    void push_to(bool editing) {
        for (int tries = 0; tries < 3 && installer_menu_editing() != editing; ++tries) push();
    }
    // Edits the item: push, turns, push.
    void set_item(int32_t item, int turns) {
        go_to(item);
        push_to(true);
        ASSERT_TRUE(installer_menu_editing()) << installer_item(item).label;
        turn(turns);
        push_to(false);
        ASSERT_FALSE(installer_menu_editing()) << installer_item(item).label;
    }
    // Runs until the magnetometer calibration is done, as the operator of
    // the compass rose does when `rose` (NEXT whenever a sector is over).
    void calibrate(bool rose, float turn_rate) {
        push();  // the item edited
        right(); // CALIB
        dev_heading_sim_set_turn_rate(turn_rate);
        // Up to the turning method's ten minutes and a bit.
        for (int ms = 0; ms < 700000 && mag_cal_state() != MAG_CAL_DONE; ms += rose ? 100 : 1000) {
            ASSERT_NE(mag_cal_state(), MAG_CAL_FAILED);
            if (rose && mag_cal_state() == MAG_CAL_COLLECTING && compass_rose_sectors_left() > 0 &&
                !compass_rose_active())
                right(); // NEXT
            else
                wait(rose ? 100 : 1000);
        }
        dev_heading_sim_set_turn_rate(0.0f);
        ASSERT_EQ(mag_cal_state(), MAG_CAL_DONE);
        push();  // leaves the item, the calibration stored
        ASSERT_FALSE(installer_menu_editing());
    }
};

TEST_F(SettingsRoundTrip, EverythingSetFromTheBezelComesBack) {
    const std::string dir = kDir;
    std::system(("rm -rf '" + dir + "'").c_str());
    mkdir(dir.c_str(), 0755);

    // What a first start has: the factory settings, nothing kept.
    start(dir);
    wait(1000);
    push();  // past the start-up screen
    ASSERT_TRUE(startup_done());
    const Kept factory = kept_now();

    // A field of the first attitude layout: its upper right slot to HDG.
    left();  // MENU
    turn(1);
    push();
    turn(1);
    push();
    left();  // DONE
    ASSERT_FALSE(field_editor_active());

    // Each display mode left on another layout: attitude 2:3, heading 3:3,
    // traffic without fields.
    right();
    hold();
    ASSERT_EQ(display_mode(), MODE_HEADING);
    right();
    right();
    hold();
    ASSERT_EQ(display_mode(), MODE_TRAFFIC);
    right();
    hold();
    ASSERT_EQ(display_mode(), MODE_ATTITUDE);

    // The transponder's control head (the attitude view without fields):
    // squawk 4100, flight ID B, mode ON, DONE.
    right();
    right();
    ASSERT_FALSE(current_layout_has_fields());
    push();     // the SQUAWK page, changing the first digit
    turn(3);    // 1 -> 4
    push();
    turn(1);    // the cursor to the second digit
    push();
    turn(-1);   // 2 -> 1
    push();
    hold();     // to FLIGHT ID, sending 4100
    push();
    turn(2);    // blank -> A -> B
    push();
    hold();     // back to SQUAWK, sending B
    right();    // the mode: ALT -> STBY
    right();    // -> ON
    left();     // DONE
    ASSERT_FALSE(xpdr_page_is_open());
    ASSERT_EQ(dev_squawk(), 4100);
    right();    // back to the first layout, then the second (both have fields)
    right();
    ASSERT_EQ(field_layout_current(MODE_ATTITUDE), 1);

    // The INSTALL menu, every item that stores a value (ALT TRIM HI stays
    // greyed: the simulation's measured altitude is fixed below 10000 ft).
    open_menu(true);
    static const struct {
        int32_t item;
        int turns;
    } install_items[] = {
        {2, 3},   {3, -4},  {4, 2},   {5, -3},  {6, 2},   {7, 5},   {10, 1},  {11, 1},  {12, 1},
        {13, 2},  {14, 2},  {15, 2},  {16, 2},  {17, 2},  {18, -1}, {19, 1},  {20, 1},  {21, 1},
        {23, 1},  {22, 1},  {25, -1}, {35, 1},  {1, 1},
    };
    for (const auto& r : install_items) set_item(r.item, r.turns);

    // The internal magnetometer's turning method, the aircraft circling.
    go_to(ITEM_INT_MAG_CAL);
    calibrate(false, 3.0f);  // two standard-rate turns each way

    // The remote magnetometer on SERIAL 4, its installation to YES: the
    // entered field 51.0 uT, orientation 3, roll -0.2, pitch +0.3.
    set_item(ITEM_SERIAL_4, 1);
    go_to(ITEM_ZRMAG_INSTL);
    push();
    right();     // INSTALL
    turn(2);     // USER
    right();
    turn(10);    // 51.0
    right();
    right();     // the interference check
    turn(3);     // the orientation
    right();
    right();     // the angles
    turn(-2);    // roll
    right();
    turn(3);     // pitch
    right();
    turn(-1);    // YES
    right();
    ASSERT_EQ(cal_get(21), 2);
    left();      // DONE: the menu closes
    open_menu(true);

    // Its compass rose, turning to each heading, and its yaw.
    go_to(ITEM_ZRMAG_CAL);
    calibrate(true, 3.0f);
    set_item(30, 25);
    left();      // DONE

    // The SETUP menu.
    open_menu(false);
    static const struct {
        int32_t item;
        int turns;
    } setup_items[] = {
        {43, 2}, {44, 1}, {45, 2}, {46, 1}, {47, 3}, {48, -2}, {49, 1},
        {50, 2}, {51, 2}, {52, 1}, {53, 5}, {54, -1},
    };
    for (const auto& r : setup_items) set_item(r.item, r.turns);
    left();      // DONE

    // Last, UNIT FUNCTION to DG: the heading page on its layout.
    open_menu(true);
    set_item(ITEM_UNIT_FUNCTION, 1);
    left();
    wait(1000);
    ASSERT_EQ(display_mode(), MODE_HEADING);
    const Kept first = kept_now();
    finish();
    for (const std::string& t : host.told()) ADD_FAILURE() << "the first run said: " << t;

    // Every item and procedure changed something: each INSTALL and SETUP
    // item's word differs from the factory setting, as do the calibration
    // words, a layout word and every resume word used.
    for (int32_t item = 0; item < ITEM_COUNT; ++item) {
        const InstallerItem& it = installer_item(item);
        if (it.store == ItemStore::NONE || item == 8) continue;  // procedures, read-only; ALT TRIM HI
        if (item == ITEM_SERIAL_2) continue;  // it keeps the transponder, whose code this run keeps
        const int32_t before = it.store == ItemStore::PARAM ? factory.stores.param[it.index] : factory.stores.cal[it.index];
        const int32_t after = it.store == ItemStore::PARAM ? first.stores.param[it.index] : first.stores.cal[it.index];
        EXPECT_NE(after, before) << it.label << " was not set away from its default";
    }
    for (int i : {1, 2, 3, 13, 15, 16, 18, 19, 20, 21, 22, 23, 24, 25, 26})
        EXPECT_NE(first.stores.cal[i], factory.stores.cal[i]) << "CalStore " << i;
    EXPECT_NE(first.stores.layout[5], factory.stores.layout[5]);
    EXPECT_EQ(first.view[0], 1);
    EXPECT_EQ(first.view[1], 2);
    EXPECT_EQ(first.view[2], 1);
    EXPECT_EQ(first.squawk, 4100);
    EXPECT_EQ(first.xpdr_mode, 1);
    EXPECT_EQ(first.flight_id, "B");
    EXPECT_TRUE(first.mag_calibrated);

    // The file the first run left is what it held.
    StoredStores in_file;
    const std::string bytes = file_bytes(dir + "/settings.bin");
    ASSERT_EQ(settings_decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &in_file),
              SettingsDecode::Ok);
    EXPECT_TRUE(in_file == first.stores);

    // The restart.
    start(dir);
    wait(1500);
    const Kept second = kept_now();
    for (int i = 0; i < PARAM_COUNT; ++i) EXPECT_EQ(second.stores.param[i], first.stores.param[i]) << "ParamStore " << i;
    for (int i = 0; i < CAL_COUNT; ++i) EXPECT_EQ(second.stores.cal[i], first.stores.cal[i]) << "CalStore " << i;
    for (int i = 0; i < LAYOUT_COUNT; ++i) EXPECT_EQ(second.stores.layout[i], first.stores.layout[i]) << "layout " << i;
    for (int i = 0; i < RESUME_COUNT; ++i) EXPECT_EQ(second.stores.resume[i], first.stores.resume[i]) << "resume " << i;
    EXPECT_EQ(second.mode, first.mode);
    for (int m = 0; m < 3; ++m) EXPECT_EQ(second.view[m], first.view[m]) << "view of mode " << m;
    EXPECT_EQ(second.squawk, first.squawk);
    EXPECT_EQ(second.xpdr_mode, first.xpdr_mode);
    EXPECT_EQ(second.flight_id, first.flight_id);
    EXPECT_EQ(second.squawk_entry, first.squawk_entry);
    EXPECT_EQ(second.mag_calibrated, first.mag_calibrated);
    EXPECT_FLOAT_EQ(second.mag_heading, first.mag_heading);
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(second.mount[a], first.mount[a], 0.1f) << "mounting angle " << a;
    EXPECT_FLOAT_EQ(second.field_ref, first.field_ref);
    for (const std::string& t : host.told()) ADD_FAILURE() << "the second run said: " << t;
}

}  // namespace
