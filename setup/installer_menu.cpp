#include "setup/installer_menu.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "device/field_layouts.h"
#include "device/param_store.h"
#include "device/sim_devices.h"
#include "flightdata/compass_cal.h"
#include "flightdata/demo_data.h"
#include "flightdata/field_reference.h"
#include "flightdata/magnetometer.h"
#include "frame/page_framework.h"
#include "frame/value_box.h"
#include "gfx/font.h"
#include "gps/gps_nav_store.h"
#include "nav/set_value_overlays.h"
#include "setup/installer_items.h"
#include "setup/menu_procedures.h"
#include "setup/procedure_boxes.h"
#include "util/format.h"

namespace {

// Colours of the menus.
constexpr Pixel INSTALL_COLOUR = 0xFFFFFFFF;
constexpr Pixel SETUP_COLOUR = 0xFF06F4CE;
constexpr Pixel EDITING_COLOUR = 0xFFFF00FF;
constexpr Pixel GREYED_COLOUR = 0xFF808080;
constexpr Pixel MESSAGE_COLOUR = 0xFFFFFF00;
constexpr Pixel SOFT_KEY_SETUP_NEXT = 0xFF00FFFF;
constexpr Pixel SOFT_KEY_COLOUR = 0xFF06F4CE;
constexpr Pixel SOFT_KEY_WHITE = 0xFFFFFFFF;
constexpr int SOFT_KEY_LEFT_X = 60;
constexpr int SOFT_KEY_RIGHT_X = 260;
constexpr int SOFT_KEY_Y = 225;
constexpr int SOFT_KEY_FONT_SIZE = 10;

// ALT TRIM HI holds this until it was first set ("---").
constexpr int32_t TRIM_NOT_SET = ALT_TRIM_NOT_SET;
// ALT TRIM HI is set at least this far above the altitude of the LO trim.
constexpr int32_t HI_TRIM_MIN_HEIGHT_FT = 10000;
// Beside its items the menu writes the measured altitudes of the last LO and
// HI trim steps (CAL_ALT_LO_AT, CAL_ALT_HI_AT, with the trims' meaning in
// device/sim_devices.h) and reads the field reference's words
// (flightdata/field_reference.h).

// The altimeter the altitude trims are set against: the demonstration's in
// DEMO MODE 1, as the altitude box shows it, else the sensors'.
int32_t measured_alt() { return demo_mode_in_force() == 1 ? demo_alt_get() : dev_measured_alt(); }
int32_t trimmed_indicated_alt() { return demo_mode_in_force() == 1 ? demo_indicated_alt_get() : dev_indicated_alt(); }

// Option values the serial-port rules compare with.
constexpr int32_t SERIAL_1_NONE = 0;
constexpr int32_t SERIAL_1_TMBR_GPS = 4;
constexpr int32_t SERIAL_2_TAMBER = 1;
constexpr int32_t SERIAL_2_AEROCRUZE = 3;
constexpr int32_t SERIAL_2_PRO_PILOT = 4;
constexpr int32_t GPS_NONE = 0;
constexpr int32_t GPS_SERIAL_1 = 1;
constexpr int32_t GPS_SERIAL_2 = 2;
constexpr int32_t AID_NONE = 0;
constexpr int32_t AID_ZRMAG = 3;
constexpr int32_t UNIT_FUNCTION_DG = 1;

// The AOA limits keep this distance.
constexpr int32_t AOA_LIMIT_GAP = 2;

// The AUDIO VOL test tone: sound channel and its on and off states.
constexpr int32_t TONE_CHANNEL = 5;
constexpr int32_t TONE_ON = 2;
constexpr int32_t TONE_OFF = 0;

struct InstallerMenu {
    bool menu_open = false;
    bool editing = false;     // the selected item is edited (or its procedure runs)
    bool touched = false;     // a knob turn or push since the menu was opened
    bool conflict = false;    // the serial or GPS-source choice shown was refused
    int32_t selected_item = ITEM_TITLE_PAGE;
    // Edit copies, one per item, loaded from the stores. They differ from
    // the store only for a refused serial-port choice, a stored value out of
    // a serial list's range, and ALT TRIM HI before it was first set.
    std::array<int32_t, ITEM_COUNT> copy{};
    bool checksum_known = false;
    uint32_t checksum = 0;
    bool tone_on = false;
    MenuProcedureState procedures{};
    // Store change counters when the copies were taken.
    uint32_t params_seen = 0;
    uint32_t cal_seen = 0;
    bool copies_taken = false;
};

InstallerMenu s_menu;

const InstallerItem& selected() { return installer_item(s_menu.selected_item); }

int32_t store_get(const InstallerItem& item)
{
    switch (item.store) {
    case ItemStore::PARAM:
        return param_get(static_cast<ParamId>(item.index));
    case ItemStore::CAL:
        return cal_get(item.index);
    case ItemStore::NONE:
        break;
    }
    return 0;
}

void store_set(const InstallerItem& item, int32_t value)
{
    if (item.store == ItemStore::PARAM)
        param_set(static_cast<ParamId>(item.index), value);
    else if (item.store == ItemStore::CAL)
        cal_set(item.index, value);
}

int32_t& copy_of(int32_t item) { return s_menu.copy[static_cast<size_t>(item)]; }

// The serial-port and GPS-source copies; a stored value outside its list
// is shown as the list's safe entry.
void serial_copies_load()
{
    const int32_t s1 = param_get(PARAM_SERIAL_1);
    const int32_t s2 = param_get(PARAM_SERIAL_2);
    const int32_t gps = param_get(PARAM_GPS_NAV_SRC);
    copy_of(ITEM_SERIAL_1) = s1 >= 0 && s1 <= 4 ? s1 : 1;
    copy_of(ITEM_SERIAL_2) = s2 >= 0 && s2 <= 4 ? s2 : 0;
    copy_of(ITEM_GPS_NAV_SRC) = gps >= 0 && gps <= 2 ? gps : 1;
}

void copies_refresh()
{
    // An entered field strength the magnetometer cannot use goes back to
    // the typical 50.0 uT before anything divides by it.
    if (cal_get_byte(CAL_FIELD_SOURCE) == FIELD_FROM_USER && !field_ref_stored(FIELD_FROM_USER, nullptr))
        cal_set(CAL_FIELD_REF, FIELD_REF_USER_DEFAULT);

    for (int32_t i = 0; i < ITEM_COUNT; ++i)
        copy_of(i) = store_get(installer_item(i));
    serial_copies_load();
    for (int32_t item : {ITEM_SERIAL_3, ITEM_SERIAL_4}) { // 0 or 1
        const int32_t v = copy_of(item);
        copy_of(item) = v == 0 || v == 1 ? v : 1;
    }
    s_menu.params_seen = param_generation();
    s_menu.cal_seen = cal_generation();
    s_menu.copies_taken = true;
}

bool stores_moved()
{
    return !s_menu.copies_taken || param_generation() != s_menu.params_seen || cal_generation() != s_menu.cal_seen;
}

// The serial GPS input follows the stored settings, never a refused copy.
void gps_route_from_stores()
{
    gps_nav_set_input(param_get(PARAM_GPS_NAV_SRC), param_get(PARAM_SERIAL_1), param_get(PARAM_SERIAL_2));
}

bool unit_is_dg() { return param_get_byte(PARAM_UNIT_FUNCTION) == UNIT_FUNCTION_DG; }
bool zrmag_on_serial_4() { return param_get_byte(PARAM_SERIAL_4) == 1; }

int32_t menu_first() { return install_mode_get() ? INSTALL_FIRST : SETUP_FIRST; }
int32_t menu_last() { return install_mode_get() ? INSTALL_LAST : SETUP_LAST; }

void clamp_to_menu()
{
    int32_t& sel = s_menu.selected_item;
    if (sel == ITEM_TITLE_PAGE)
        return;
    if (install_mode_get()) {
        sel = std::min(sel, INSTALL_LAST);
    } else {
        sel = std::clamp(sel, SETUP_FIRST, SETUP_LAST);
    }
}

bool greyed(const InstallerItem& item)
{
    switch (item.grey) {
    case ItemGrey::NEVER:
        return false;
    case ItemGrey::ALT_BELOW_HI_TRIM:
        return int64_t{measured_alt()} - cal_get(CAL_ALT_LO_AT) < HI_TRIM_MIN_HEIGHT_FT;
    case ItemGrey::ZRMAG_ON_SERIAL_4:
        return zrmag_on_serial_4();
    case ItemGrey::NO_REMOTE_MAG:
        return !remote_mag_configured();
    case ItemGrey::NO_MAGNETOMETER:
        return !internal_mag_fitted() && !remote_mag_configured();
    case ItemGrey::NO_INTERNAL_MAG:
        return zrmag_on_serial_4() || !internal_mag_fitted();
    case ItemGrey::LINK_OFF:
        return param_get(PARAM_SERIAL_3) != 1;
    case ItemGrey::NO_TAMBER:
        return param_get(PARAM_SERIAL_2) != SERIAL_2_TAMBER;
    case ItemGrey::AOA_OFF:
        return param_get(PARAM_AOA_FUNC) == 0;
    case ItemGrey::AOA_ALERT_OFF:
        return param_get(PARAM_AOA_ALERT) == 0 || param_get(PARAM_AOA_FUNC) == 0;
    case ItemGrey::G_ALERT_OFF:
        return param_get(PARAM_G_ALERT) == 0;
    case ItemGrey::ROLL_ALERT_OFF:
        return param_get(PARAM_ROLL_ALERT) == 0;
    }
    return false;
}

bool editable(const InstallerItem& item)
{
    return item.label != nullptr && item.step != ItemStep::READ_ONLY && !greyed(item);
}

// ---------------------------------------------------------------------------
// Limits

// The range an item's value may take now: the AOA limits keep their gap.
void item_limits(int32_t item, int32_t* lo, int32_t* hi)
{
    const InstallerItem& it = installer_item(item);
    *lo = it.min;
    *hi = it.max;
    if (it.effect == ItemEffect::AOA_HIGH_LIM)
        *lo = std::max(it.min, param_get(PARAM_AOA_LOW_LIM) + AOA_LIMIT_GAP);
    else if (it.effect == ItemEffect::AOA_LOW_LIM)
        *hi = std::min(it.max, param_get(PARAM_AOA_HIGH_LIM) - AOA_LIMIT_GAP);
}

bool aid_mode_allowed(int32_t mode)
{
    if (mode == AID_NONE)
        return true;
    if (mode == AID_ZRMAG)
        return zrmag_on_serial_4();
    return (mode == 1 || mode == 2) && internal_mag_fitted() && !zrmag_on_serial_4();
}

// The next allowed AID MODE entry in a direction, or the value itself.
int32_t aid_mode_next(int32_t v, int32_t dir)
{
    for (int32_t e = v + dir; e >= 0 && e <= AID_ZRMAG; e += dir)
        if (aid_mode_allowed(e))
            return e;
    return v;
}

// The value a knob step moves an item to (dir +1 a right turn, -1 a left
// turn). Every step moves towards the turn or not at all; a value found
// outside its range comes back into it.
int32_t stepped_value(int32_t item, int32_t v, int32_t dir, int32_t step)
{
    const InstallerItem& it = installer_item(item);
    int32_t lo = 0;
    int32_t hi = 0;
    item_limits(item, &lo, &hi);
    const int64_t s = step;
    switch (it.step) {
    case ItemStep::REVERSED:
        dir = -dir;
        [[fallthrough]];
    case ItemStep::PLAIN:
        if (dir > 0 && v < hi)
            return static_cast<int32_t>(std::clamp<int64_t>(v + s, lo, hi));
        if (dir < 0 && v > lo)
            return static_cast<int32_t>(std::clamp<int64_t>(v - s, lo, hi));
        return v;
    case ItemStep::SPEED_MARK:
        // 0 is "DISABLED", below the first speed.
        if (dir > 0) {
            if (v < lo)
                return lo;
            return v < hi ? static_cast<int32_t>(std::min<int64_t>(v + s, hi)) : v;
        }
        if (v > lo)
            return static_cast<int32_t>(std::clamp<int64_t>(v - s, lo, hi));
        return v > 0 ? 0 : v;
    case ItemStep::AID_MODE:
        return aid_mode_next(v, dir);
    case ItemStep::READ_ONLY:
    case ItemStep::PROCEDURE:
        break;
    }
    return v;
}

// ---------------------------------------------------------------------------
// Serial ports and the GPS source

bool serial_rules(const InstallerItem& it)
{
    return it.effect == ItemEffect::SERIAL_1 || it.effect == ItemEffect::SERIAL_2 || it.effect == ItemEffect::GPS_NAV_SRC;
}

// Whether the shown choice of a serial or GPS-source item is refused by the
// stored settings of the other two.
bool choice_refused(int32_t item, int32_t v)
{
    const int32_t s1 = param_get(PARAM_SERIAL_1);
    const int32_t s2 = param_get(PARAM_SERIAL_2);
    switch (item) {
    case ITEM_SERIAL_1: // the transponder's GPS and the transponder share it
        return v == SERIAL_1_TMBR_GPS && s2 == SERIAL_2_TAMBER;
    case ITEM_SERIAL_2:
        return v == SERIAL_2_TAMBER && s1 == SERIAL_1_TMBR_GPS;
    case ITEM_GPS_NAV_SRC:
        return (v == GPS_SERIAL_1 && !(s1 >= 1 && s1 <= 4)) || (v == GPS_SERIAL_2 && s2 != SERIAL_2_TAMBER);
    default:
        return false;
    }
}

// Why a refused choice is refused, for the message box.
void refusal_messages(int32_t item, int32_t v)
{
    const char* what = "";
    const char* why = "";
    if (item == ITEM_SERIAL_1) {
        what = "TMBR GPS refused:";
        why = "SERIAL 2 has the TAMBER";
    } else if (item == ITEM_SERIAL_2) {
        what = "TAMBER refused:";
        why = "SERIAL 1 has the TMBR GPS";
    } else if (v == GPS_SERIAL_1) {
        what = "SERIAL 1 refused:";
        why = "no GPS set on SERIAL 1";
    } else {
        what = "SERIAL 2 refused:";
        why = "no TAMBER on SERIAL 2";
    }
    message_box_set(what, why, "Turn to another choice", MESSAGE_COLOUR);
}

void gps_source_set(int32_t v)
{
    param_set(PARAM_GPS_NAV_SRC, v);
    copy_of(ITEM_GPS_NAV_SRC) = v;
}

// The GPS source follows a serial port that was given or taken away.
void serial_1_stored(int32_t v)
{
    const int32_t gps = param_get(PARAM_GPS_NAV_SRC);
    if (v >= 1 && v <= 4 && gps == GPS_NONE)
        gps_source_set(GPS_SERIAL_1);
    else if (v == SERIAL_1_NONE && (gps == GPS_NONE || gps == GPS_SERIAL_1))
        gps_source_set(param_get(PARAM_SERIAL_2) == SERIAL_2_TAMBER ? GPS_SERIAL_2 : GPS_NONE);
}

void serial_2_stored(int32_t v)
{
    const int32_t gps = param_get(PARAM_GPS_NAV_SRC);
    if (v == SERIAL_2_TAMBER && gps == GPS_NONE)
        gps_source_set(GPS_SERIAL_2);
    else if (v != SERIAL_2_TAMBER && (gps == GPS_NONE || gps == GPS_SERIAL_2))
        gps_source_set(param_get(PARAM_SERIAL_1) != SERIAL_1_NONE ? GPS_SERIAL_1 : GPS_NONE);
    // An autopilot on the port takes the selected altitude as it stands.
    if (v == SERIAL_2_AEROCRUZE || v == SERIAL_2_PRO_PILOT) {
        selected_alt_init();
        dev_serial_changed();
    }
}

// ---------------------------------------------------------------------------
// Editing

void after_store(const InstallerItem& item, int32_t v)
{
    switch (item.effect) {
    case ItemEffect::NONE:
    case ItemEffect::GPS_NAV_SRC:
    case ItemEffect::AOA_HIGH_LIM:
    case ItemEffect::AOA_LOW_LIM:
        break;
    case ItemEffect::UNIT_FUNCTION:
        // The view word follows the mode, as the knob hold keeps it: the
        // next start shows each mode on the layout it had.
        param_set(PARAM_USER_VIEW, field_layout_current(display_mode_from_param(v)));
        break;
    case ItemEffect::ALT_TRIM_LO:
        cal_set(CAL_ALT_LO_AT, measured_alt());
        dev_store_trim();
        break;
    case ItemEffect::ALT_TRIM_HI:
        cal_set(CAL_ALT_HI_AT, measured_alt());
        break;
    case ItemEffect::AOA_FUNC:
        // Without the function the attitude layouts lose their AOA slot.
        if (v == 0) {
            for (int32_t layout = 0; layout < NO_FIELDS_LAYOUT; ++layout)
                field_layout_set_slot(MODE_ATTITUDE, layout, 0, FIELD_NONE);
            field_layouts_save();
        }
        break;
    case ItemEffect::SERIAL_1:
        serial_1_stored(v);
        break;
    case ItemEffect::SERIAL_2:
        serial_2_stored(v);
        break;
    case ItemEffect::SERIAL_4:
        param_set(PARAM_AID_MODE, v == 1 ? AID_ZRMAG : AID_NONE);
        copy_of(ITEM_AID_MODE) = param_get(PARAM_AID_MODE);
        mag_source_follow();
        break;
    case ItemEffect::MOUNT_YAW:
        mag_mount_set_yaw();
        break;
    case ItemEffect::DEMO_MODE:
        demo_reset();
        break;
    }
}

void edit_step(int32_t dir)
{
    const int32_t item = s_menu.selected_item;
    const InstallerItem& it = installer_item(item);
    if (!editable(it))
        return;
    int32_t& copy = copy_of(item);
    // A choice moves one entry a detent; a number by the knob's speed.
    const int32_t v = stepped_value(item, copy, dir, it.show == ItemShow::OPTION ? 1 : knob_step());
    if (v == copy)
        return;
    copy = v;
    if (serial_rules(it)) {
        // Only shown while the knob passes over the devices: judged on every
        // step from the value now shown, so turning back to a valid choice
        // clears the refusal, and stored when the knob push (or DONE) takes it.
        s_menu.conflict = choice_refused(item, v);
        return;
    }
    store_set(it, v);
    after_store(it, v);
}

// The serial-port or GPS-source choice shown, when it is not refused, stored
// and acted on (the GPS routed, the autopilot told).
void serial_choice_commit()
{
    const int32_t item = s_menu.selected_item;
    const InstallerItem& it = installer_item(item);
    if (!s_menu.editing || !serial_rules(it) || s_menu.conflict)
        return;
    const int32_t v = copy_of(item);
    if (v != store_get(it)) {
        store_set(it, v);
        after_store(it, v);
    }
    gps_route_from_stores();
}

void leave_editing()
{
    if (!s_menu.editing)
        return;
    s_menu.editing = false;
    const InstallerItem& it = selected();
    if (it.procedure != ProcedureId::NONE)
        if (const auto edit = menu_procedure(it.procedure).edit)
            edit(s_menu.procedures, false);
    // A choice not taken (the time-out, the menu closed) is dropped: the
    // copies show the ports as they are stored.
    if (serial_rules(it)) {
        serial_copies_load();
        s_menu.conflict = false;
    }
}

void enter_editing()
{
    const int32_t item = s_menu.selected_item;
    const InstallerItem& it = installer_item(item);
    s_menu.editing = true;
    if (item == ITEM_ALT_TRIM_HI && copy_of(item) == TRIM_NOT_SET)
        copy_of(item) = copy_of(ITEM_ALT_TRIM_LO);
    if (it.procedure != ProcedureId::NONE) {
        if (item == ITEM_PITOT_ZERO)
            dev_pitot_zero_start();
        menu_procedure(it.procedure).edit(s_menu.procedures, true);
    }
}

bool knob_push_refused()
{
    return dev_gyro_cal_state() == GYRO_CAL_CALIBRATING || mag_cal_state() == MAG_CAL_COLLECTING ||
           s_menu.procedures.install_step > 0 || s_menu.conflict ||
           (s_menu.selected_item == ITEM_RESET_ZRLINK && s_menu.editing);
}

void knob_push()
{
    if (s_menu.selected_item == ITEM_TITLE_PAGE || knob_push_refused())
        return;
    const InstallerItem& it = selected();
    // A procedure this build does not have: the push does nothing.
    if (it.procedure != ProcedureId::NONE && menu_procedure(it.procedure).edit == nullptr)
        return;
    s_menu.touched = true;
    serial_choice_commit();
    serial_copies_load();
    s_menu.procedures.reset_state = 0;
    if (s_menu.editing)
        leave_editing();
    else if (editable(it))
        enter_editing();
}

// Not editing: the knob walks the items of the current menu.
void navigate(int32_t dir)
{
    int32_t& sel = s_menu.selected_item;
    const bool dg = unit_is_dg();
    if (dir > 0 && sel < SETUP_LAST) {
        sel += 1;
        if (dg && sel >= DG_SKIP_INSTALL_FIRST && sel <= DG_SKIP_INSTALL_LAST)
            sel = DG_SKIP_INSTALL_LAST + 1;
        else if (dg && sel >= DG_SKIP_SETUP_FIRST && sel <= DG_SKIP_SETUP_LAST)
            sel = DG_SKIP_SETUP_LAST + 1;
    } else if (dir < 0 && sel > INSTALL_FIRST) {
        sel -= 1;
        if (dg && sel >= DG_SKIP_INSTALL_FIRST && sel <= DG_SKIP_INSTALL_LAST)
            sel = DG_SKIP_INSTALL_FIRST - 1;
        else if (dg && sel >= DG_SKIP_SETUP_FIRST && sel <= DG_SKIP_SETUP_LAST)
            sel = DG_SKIP_SETUP_FIRST - 1;
    }
    clamp_to_menu();
}

// ---------------------------------------------------------------------------
// Value texts

uint32_t software_checksum()
{
    if (!s_menu.checksum_known) {
        s_menu.checksum = dev_checksum();
        s_menu.checksum_known = true;
    }
    return s_menu.checksum;
}

// OAT TRIM while editing: the temperature it gives, "=+21.7*C".
void append_corrected_oat(char* out, size_t size)
{
    if (!dev_oat_fitted() || !dev_oat_valid())
        return;
    float t = demo_mode_in_force() != 0 ? demo_oat_get() : dev_oat();
    const bool fahrenheit = param_get(PARAM_TEMP_UNITS) == 1;
    if (fahrenheit)
        t = t * 1.8f + 32.0f;
    const char* sign = t >= 0.05f ? "+" : (t <= -0.05f ? "-" : "");
    char tail[24] = {};
    format_into(tail, sizeof tail, "=%s%.1f*%s", sign, static_cast<double>(std::fabs(t)), fahrenheit ? "F" : "C");
    const int32_t n = text_length(out);
    format_into(out + n, size - static_cast<size_t>(n), "%s", tail);
}

void value_text(int32_t item, char* out, size_t size)
{
    const InstallerItem& it = installer_item(item);
    const int32_t v = copy_of(item);
    out[0] = '\0';
    switch (it.show) {
    case ItemShow::OPTION:
        if (const char* text = option_text(it.options, v))
            format_into(out, size, "%s", text);
        else
            format_into(out, size, "%d", v);
        break;
    case ItemShow::NUMBER:
        format_into(out, size, "%d", v);
        break;
    case ItemShow::TRIM:
        if (v == TRIM_NOT_SET)
            format_into(out, size, "---");
        else
            format_into(out, size, "%s%d", v > 0 ? "+" : "", v);
        break;
    case ItemShow::TENTHS:
        write_signed_tenths(out, size, v);
        break;
    case ItemShow::KNOTS:
        format_into(out, size, "%d KTS", v);
        break;
    case ItemShow::SPEED_MARK:
        if (v == 0)
            format_into(out, size, "DISABLED");
        else
            format_into(out, size, "%d KTS", v);
        break;
    case ItemShow::FIXED:
        format_into(out, size, "%s", it.text ? it.text : "");
        break;
    case ItemShow::CHECKSUM:
        if (size > 8) {
            write_hex(software_checksum(), 4, out);
            out[8] = '\0';
        }
        break;
    case ItemShow::BOOTLOADER: {
        const DevBootloaderVersion bl = dev_bootloader_version();
        format_into(out, size, "%d.%d.%d", int32_t{bl.byte[1]}, int32_t{bl.byte[2]}, int32_t{bl.byte[0]});
        break;
    }
    case ItemShow::HOURS: {
        const uint32_t minutes = dev_hour_minutes();
        format_into(out, size, "%d.%d", static_cast<int32_t>(minutes / 60), static_cast<int32_t>(minutes % 60 / 6));
        break;
    }
    }
    if (item == ITEM_OAT_TRIM && s_menu.editing)
        append_corrected_oat(out, size);
}

// ---------------------------------------------------------------------------
// Drawing

void arrows_while_editing(int32_t item)
{
    const InstallerItem& it = installer_item(item);
    const int32_t v = copy_of(item);
    if (it.step == ItemStep::AID_MODE) {
        const bool above = aid_mode_next(v, +1) != v;
        const bool below = aid_mode_next(v, -1) != v;
        value_box_show_increase(above);
        value_box_show_decrease(!above || below);
        return;
    }
    // A step that moves the value is an arrow.
    const int32_t step = 1;
    value_box_show_increase(stepped_value(item, v, +1, step) != v);
    value_box_show_decrease(stepped_value(item, v, -1, step) != v);
}

void draw_title_page()
{
    const bool install = install_mode_get();
    const Pixel colour = install ? INSTALL_COLOUR : SETUP_COLOUR;
    value_box_set_title(install ? "INSTALL" : "SETUP", 0, colour);
    value_box_set_value("ROT TO SEL", VALUE_STYLE_NORMAL, colour);
    value_box_show_decrease(false);
    value_box_show_increase(true);
}

// The altitude trims while editing: what the altimeter measures and what
// the trimmed, baro-corrected altitude comes to (each step is stored at once,
// so the altimeter has the trim on the box already).
void alt_trim_messages()
{
    char measured[32] = {};
    char corrected[32] = {};
    format_into(measured, sizeof measured, "Measured Alt: %5d ft", measured_alt());
    format_into(corrected, sizeof corrected, "BaroCorrAlt + Trim: %5d ft", trimmed_indicated_alt());
    message_box_set(measured, corrected, nullptr, MESSAGE_COLOUR);
}

void draw_item()
{
    const int32_t item = s_menu.selected_item;
    const InstallerItem& it = installer_item(item);
    const bool grey = greyed(it);
    Pixel colour = install_mode_get() ? INSTALL_COLOUR : SETUP_COLOUR;
    if (s_menu.editing)
        colour = EDITING_COLOUR;
    if (grey)
        colour = GREYED_COLOUR;

    char text[32] = {};
    value_text(item, text, sizeof text);
    value_box_set_title(it.label, 0, colour);
    value_box_set_value(text, VALUE_STYLE_NORMAL, s_menu.conflict ? COLOUR_REFUSED : colour);
    if (s_menu.editing && s_menu.conflict)
        refusal_messages(item, copy_of(item));

    if (s_menu.editing) {
        arrows_while_editing(item);
    } else {
        value_box_show_decrease(item != menu_first());
        value_box_show_increase(item != menu_last());
    }
    if (s_menu.editing && (item == ITEM_ALT_TRIM_LO || item == ITEM_ALT_TRIM_HI))
        alt_trim_messages();

    if (it.procedure != ProcedureId::NONE)
        if (const auto draw = menu_procedure(it.procedure).draw)
            draw(s_menu.procedures, s_menu.editing, colour);
}

// AID MODE follows SERIAL 4 whatever else changed it.
void aid_mode_follow_serial_4()
{
    int32_t& aid = copy_of(ITEM_AID_MODE);
    if (aid == AID_ZRMAG && !zrmag_on_serial_4()) {
        aid = AID_NONE;
        param_set(PARAM_AID_MODE, aid);
    } else if (aid >= 0 && aid < AID_ZRMAG && zrmag_on_serial_4()) {
        aid = AID_ZRMAG;
        param_set(PARAM_AID_MODE, aid);
    }
}

// The AUDIO VOL test tone sounds while the volume is being edited.
void tone_update()
{
    const bool on = s_menu.menu_open && s_menu.editing && s_menu.selected_item == ITEM_AUDIO_VOL;
    if (s_menu.selected_item == ITEM_AUDIO_VOL || s_menu.tone_on != on)
        dev_sound(TONE_CHANNEL, on ? TONE_ON : TONE_OFF);
    s_menu.tone_on = on;
}

// ZRMAG INSTL between its first question and its save: the left key cancels.
bool installation_under_way()
{
    const int32_t step = s_menu.procedures.install_step;
    return step > 0 && step < INSTALL_STEP_COMPLETE;
}

// The left key: NEXT on an untouched menu, CANCEL while a procedure can be
// cancelled, DONE once something was touched.
SoftKey left_soft_key()
{
    const int32_t item = s_menu.selected_item;
    if (item == ITEM_GYRO_CAL && dev_gyro_cal_state() == GYRO_CAL_CALIBRATING)
        return {}; // the calibration cannot be left halfway
    if (s_menu.menu_open && !s_menu.editing && !s_menu.touched)
        return {"NEXT", install_mode_get() ? SOFT_KEY_WHITE : SOFT_KEY_SETUP_NEXT};
    if (((item == ITEM_ZRMAG_CAL || item == ITEM_INT_MAG_CAL) && mag_cal_state() == MAG_CAL_COLLECTING) ||
        (item == ITEM_PITOT_ZERO && dev_pitot_zero_state() == 1) ||
        (item == ITEM_ZRMAG_INSTL && s_menu.editing && installation_under_way()))
        return {"CANCEL", SOFT_KEY_WHITE};
    if (s_menu.touched)
        return {"DONE", SOFT_KEY_WHITE};
    return {};
}

// The right key belongs to the procedure of the edited item.
SoftKey right_soft_key()
{
    if (!s_menu.editing)
        return {};
    const MenuProcedureState& p = s_menu.procedures;
    switch (s_menu.selected_item) {
    case ITEM_GYRO_CAL:
        if (dev_gyro_cal_state() == GYRO_CAL_IDLE && dev_warmup_left() == 0)
            return {"CALIB", SOFT_KEY_COLOUR};
        break;
    case ITEM_RESET_ZRLINK:
        if (p.reset_state == 1)
            return {"RESET", SOFT_KEY_COLOUR};
        if (p.reset_state == 0)
            return {"RESET", SOFT_KEY_COLOUR, true};
        break;
    case ITEM_PITOT_ZERO:
        if (dev_pitot_zero_state() == 2)
            return {"ZERO", SOFT_KEY_COLOUR};
        break;
    case ITEM_ZRMAG_CAL:
        if (mag_cal_state() == MAG_CAL_IDLE)
            return {"CALIB", SOFT_KEY_COLOUR};
        if (mag_cal_state() == MAG_CAL_COLLECTING)
            return {"NEXT", SOFT_KEY_COLOUR};
        break;
    case ITEM_INT_MAG_CAL:
        if (mag_cal_state() == MAG_CAL_IDLE)
            return {"CALIB", SOFT_KEY_COLOUR};
        break;
    case ITEM_ZRMAG_INSTL:
        if (p.install_step == 0)
            return {"INSTALL", SOFT_KEY_COLOUR};
        if (p.install_step < INSTALL_STEP_COMPLETE)
            return {"NEXT", SOFT_KEY_COLOUR};
        break;
    case ITEM_TAMBER_GTM: {
        const bool unavailable = (dev_xpdr_status() & XPDR_STATUS_NO_COMM) != 0 || dev_ground_test_pending() > 0;
        return {"ENABLE", unavailable ? GREYED_COLOUR : SOFT_KEY_WHITE};
    }
    default:
        break;
    }
    return {};
}

// A button legend; a shadow-only key is its dark copy alone, the key's
// trace while it cannot be pressed yet.
void soft_key_draw(Pixel* overlay, int x, const SoftKey& key)
{
    if (key.text == nullptr)
        return;
    if (!key.shadow_only) {
        button_legend_draw(overlay, x, SOFT_KEY_Y, key.colour, key.text);
        return;
    }
    draw_text_centred(overlay, SCREEN_W, SCREEN_H, font_for_size(SOFT_KEY_FONT_SIZE), x + 1, SOFT_KEY_Y + 1,
                      COLOUR_GREY_30, key.text);
}

} // namespace

void installer_menu_open()
{
    leave_editing();
    if (stores_moved())
        copies_refresh();
    s_menu.menu_open = true;
    s_menu.touched = false;
    s_menu.procedures.reset_state = 0;
    s_menu.selected_item = ITEM_TITLE_PAGE;
    s_menu.conflict = false;
    copy_of(ITEM_UNIT_FUNCTION) = param_get(PARAM_UNIT_FUNCTION);
}

void installer_menu_close()
{
    leave_editing();
    s_menu.menu_open = false;
    s_menu.touched = false;
    s_menu.conflict = false;
    s_menu.procedures.nested_editing = false;
    s_menu.procedures.install_step = 0;
    dev_vibe_stop();
    tone_update();
}

void installer_menu_reload()
{
    // Nothing may go on editing behind a menu that is no longer shown.
    if (s_menu.menu_open || s_menu.editing)
        installer_menu_close();
    s_menu.selected_item = ITEM_TITLE_PAGE;
    s_menu.touched = false;
    copies_refresh();
}

bool installer_menu_active() { return s_menu.menu_open || s_menu.editing; }
bool installer_menu_touched() { return s_menu.touched; }
bool installer_menu_editing() { return s_menu.editing; }
bool installer_menu_conflict() { return s_menu.conflict; }
bool installer_menu_nested_editing() { return s_menu.procedures.nested_editing; }
bool installer_menu_holds_open() { return s_menu.menu_open && s_menu.procedures.holds_open; }
int32_t installer_menu_selected() { return s_menu.selected_item; }

void installer_menu_done()
{
    if (installer_menu_active())
        serial_choice_commit();
}

bool installer_menu_cancel()
{
    if (!s_menu.menu_open || !s_menu.editing)
        return false;
    const InstallerItem& it = selected();
    if (it.procedure == ProcedureId::NONE)
        return false;
    const auto cancel = menu_procedure(it.procedure).cancel;
    return cancel != nullptr && cancel(s_menu.procedures);
}

int32_t installer_menu_handle(int32_t event)
{
    if (!installer_menu_active())
        return event;
    const InstallerItem& it = selected();
    if (event == EV_KNOB_PUSH) {
        knob_push();
    } else if (s_menu.editing && it.procedure != ProcedureId::NONE) {
        if (event == EV_KNOB_RIGHT || event == EV_KNOB_LEFT)
            s_menu.touched = true;
        if (const auto handle = menu_procedure(it.procedure).handle)
            handle(s_menu.procedures, event);
        if (s_menu.procedures.close_requested) {
            s_menu.procedures.close_requested = false;
            installer_menu_close();
        }
    } else if (event == EV_KNOB_RIGHT || event == EV_KNOB_LEFT) {
        s_menu.touched = true;
        const int32_t dir = event == EV_KNOB_RIGHT ? +1 : -1;
        if (s_menu.editing)
            edit_step(dir);
        else
            navigate(dir);
    }
    return EV_NONE;
}

void installer_menu_draw()
{
    // A running procedure says so again in every frame it draws.
    s_menu.procedures.holds_open = false;
    if (!s_menu.menu_open)
        return;
    // Someone else changed a store (the magnetometer task, a procedure):
    // the copies follow, but never under an item being edited, whose own
    // steps move the counters too.
    if (!s_menu.editing && stores_moved())
        copies_refresh();
    clamp_to_menu();
    aid_mode_follow_serial_4();
    if (s_menu.editing && !editable(selected()))
        leave_editing();
    tone_update();

    if (s_menu.selected_item == ITEM_TITLE_PAGE)
        draw_title_page();
    else
        draw_item();
}

InstallerSoftKeys installer_soft_keys_view()
{
    if (!installer_menu_active())
        return {};
    return {left_soft_key(), right_soft_key()};
}

void installer_soft_keys_draw(Pixel* overlay)
{
    const InstallerSoftKeys keys = installer_soft_keys_view();
    soft_key_draw(overlay, SOFT_KEY_LEFT_X, keys.left);
    soft_key_draw(overlay, SOFT_KEY_RIGHT_X, keys.right);
}
