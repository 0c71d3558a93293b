// The 56 items of the INSTALL and SETUP menus as one table: label, the store
// word it edits, how a knob step changes it, how it is written, and when it
// is greyed. Items 0..42 make the INSTALL menu, 43..55 the SETUP menu. The
// menu (installer_menu) walks and edits the items; everything an item is,
// is in its row here.
#pragma once

#include <array>
#include <cstdint>

constexpr int32_t ITEM_COUNT = 56;
constexpr int32_t INSTALL_FIRST = 0;
constexpr int32_t INSTALL_LAST = 42;
constexpr int32_t SETUP_FIRST = 43;
constexpr int32_t SETUP_LAST = 55;
constexpr int32_t ITEM_TITLE_PAGE = -1;  // "ROT TO SEL"

// Items the menu refers to by number.
enum MenuItem : int32_t {
    ITEM_UNIT_FUNCTION = 0,
    ITEM_OAT_TRIM = 5,
    ITEM_ALT_TRIM_LO = 7,
    ITEM_ALT_TRIM_HI = 8,
    ITEM_PITOT_ZERO = 9,
    ITEM_GPS_NAV_SRC = 22,
    ITEM_SERIAL_1 = 23,
    ITEM_SERIAL_2 = 24,
    ITEM_SERIAL_3 = 25,
    ITEM_SERIAL_4 = 26,
    ITEM_AID_MODE = 27,
    ITEM_ZRMAG_INSTL = 28,
    ITEM_ZRMAG_CAL = 29,
    ITEM_GYRO_CAL = 33,
    ITEM_INT_MAG_CAL = 34,
    ITEM_RESET_ZRLINK = 36,
    ITEM_TAMBER_GTM = 37,
    ITEM_AUDIO_VOL = 45,
    ITEM_HOURS = 55,
};

// With UNIT FUNCTION "DG" the attitude items are passed over by the knob.
constexpr int32_t DG_SKIP_INSTALL_FIRST = 2;   // PITCH TRIM
constexpr int32_t DG_SKIP_INSTALL_LAST = 21;   // TEMP UNITS
constexpr int32_t DG_SKIP_SETUP_FIRST = 45;    // AUDIO VOL
constexpr int32_t DG_SKIP_SETUP_LAST = 53;     // ROLL LIM

// Where an item's value lives.
enum class ItemStore : uint8_t { NONE, PARAM, CAL };

// How the value is written on the menu.
enum class ItemShow : uint8_t {
    OPTION,     // an entry of the item's option list
    NUMBER,     // plain decimal
    TRIM,       // decimal, "+" before positive values
    TENTHS,     // tenths with a sign: 15 is "+1.5", -5 is "-0.5"
    KNOTS,      // an airspeed limit: decimal and "KTS" (knots whatever IAS UNITS says)
    SPEED_MARK, // 0 is "DISABLED", else as KNOTS
    FIXED,      // the item's fixed text (read-only items, procedures)
    CHECKSUM,   // eight hex digits of the program image's checksum
    BOOTLOADER, // the boot-loader version
    HOURS,      // hours and tenths of the device's hour counter
};

// What a knob step does beyond min..max by the knob step.
enum class ItemStep : uint8_t {
    PLAIN,        // raise while below max, lower while above min
    REVERSED,     // a right turn lowers (moves away from zero on a negative limit)
    SPEED_MARK,   // 0 or min..max: raising 0 gives min, lowering min gives 0
    AID_MODE,     // only the entries the magnetometers allow
    READ_ONLY,    // no editing
    PROCEDURE,    // a procedure, monitor or action of its own (menu_procedures)
};

// Extra work after a step is stored.
enum class ItemEffect : uint8_t {
    NONE,
    UNIT_FUNCTION, // another display mode: PARAM_USER_VIEW names its layout
    ALT_TRIM_LO,   // measured altitude into CalStore 29, the device told
    ALT_TRIM_HI,   // measured altitude into CalStore 30
    AOA_FUNC,      // switched off: the angle-of-attack slot of the attitude layouts emptied
    GPS_NAV_SRC,   // serial-port rules
    SERIAL_1,
    SERIAL_2,
    SERIAL_4,      // AID MODE follows; the magnetometer source is chosen again
    MOUNT_YAW,     // the remote magnetometer's mounting yaw rebuilt
    DEMO_MODE,     // the demonstration flight starts again
    AOA_HIGH_LIM,  // kept at least 2 above AOA LOW LIM
    AOA_LOW_LIM,   // kept at least 2 below AOA HIGH LIM
};

// When the item is greyed: drawn in grey and not editable.
enum class ItemGrey : uint8_t {
    NEVER,
    ALT_BELOW_HI_TRIM,     // measured altitude less than 10000 ft above the LO trim's altitude
    ZRMAG_ON_SERIAL_4,     // SERIAL 4 is ZRMAG
    NO_REMOTE_MAG,         // no remote magnetometer configured
    NO_MAGNETOMETER,       // neither an internal one fitted nor a remote one configured
    NO_INTERNAL_MAG,       // ZRMAG on SERIAL 4, or no internal magnetometer fitted
    LINK_OFF,              // SERIAL 3 is not ZRLINK
    NO_TAMBER,             // SERIAL 2 is not TAMBER
    AOA_OFF,               // AOA FUNC disabled
    AOA_ALERT_OFF,         // AOA ALERT or AOA FUNC disabled
    G_ALERT_OFF,
    ROLL_ALERT_OFF,
};

// Option lists.
enum class OptionList : uint8_t {
    NONE,
    UNIT_FUNCTION,
    NO_YES,
    SPEED_UNITS,
    BARO_UNITS,
    TEMP_UNITS,
    UI_STYLE,
    UI_FONT,
    SERIAL_1,
    SERIAL_2,
    SERIAL_3,
    SERIAL_4,
    GPS_NAV_SRC,
    DISABLED_ENABLED,
    DEMO_MODE,
    AID_MODE,
};

// The procedure, monitor and action items (menu_procedures has one row each).
enum class ProcedureId : uint8_t {
    NONE,
    PITOT_ZERO,
    ZRMAG_INSTL,
    ZRMAG_CAL,
    MAG_MONITOR,
    VIBE_MONITOR,
    GYRO_CAL,
    INT_MAG_CAL,
    RESET_ZRLINK,
    TAMBER_GTM,
};
constexpr int PROCEDURE_COUNT = 9;

struct InstallerItem {
    const char* label = nullptr;   // nullptr ends the table
    ItemStore store = ItemStore::NONE;
    int32_t index = 0;             // ParamId or CalStore index
    ItemShow show = ItemShow::NUMBER;
    ItemStep step = ItemStep::PLAIN;
    int32_t min = 0;
    int32_t max = 0;
    OptionList options = OptionList::NONE;
    ItemEffect effect = ItemEffect::NONE;
    ItemGrey grey = ItemGrey::NEVER;
    // Read-only items: the value; procedures: the text shown while the item
    // is not being edited.
    const char* text = nullptr;
    ProcedureId procedure = ProcedureId::NONE;
};

// The 56 items and the empty row that ends them.
const std::array<InstallerItem, ITEM_COUNT + 1>& installer_items();
// The row of an item; the empty row for a number outside 0..55.
const InstallerItem& installer_item(int32_t item);

// The entry of an option list; nullptr for an index the list does not have.
const char* option_text(OptionList list, int32_t index);
// Entries in a list (0 for NONE).
int32_t option_count(OptionList list);

// Whether the item counts as an attitude item, skipped with UNIT FUNCTION "DG".
bool item_is_attitude(int32_t item);
