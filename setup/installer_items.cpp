#include "setup/installer_items.h"

#include <cstddef>

#include "device/param_store.h"
#include "device/sim_devices.h"
#include "flightdata/magnetometer.h"
#include "setup/startup_screen.h"

namespace {

// Option lists, indexed by the stored value.
constexpr const char* UNIT_FUNCTION_TEXT[] = {"AI", "DG"};
constexpr const char* NO_YES_TEXT[] = {"NO", "YES"};
constexpr const char* SPEED_UNITS_TEXT[] = {"KTS", "MPH"};
constexpr const char* BARO_UNITS_TEXT[] = {"INHG", "MB"};
constexpr const char* TEMP_UNITS_TEXT[] = {"C", "F"};
constexpr const char* UI_STYLE_TEXT[] = {"LEGACY", "EFIS", "VINTAGE"};
constexpr const char* UI_FONT_TEXT[] = {"ARIAL", "LCD"};
constexpr const char* SERIAL_1_TEXT[] = {"NONE", "AV 9600", "NMEA 4800", "NMEA 9600", "TMBR GPS"};
constexpr const char* SERIAL_2_TEXT[] = {"NONE", "TAMBER", "APA MINI", "AEROCRUZE", "PRO PILOT"};
constexpr const char* SERIAL_3_TEXT[] = {"NONE", "ZRLINK"};
constexpr const char* SERIAL_4_TEXT[] = {"NONE", "ZRMAG"};
constexpr const char* GPS_NAV_SRC_TEXT[] = {"NONE", "SERIAL 1", "SERIAL 2"};
constexpr const char* DISABLED_ENABLED_TEXT[] = {"DISABLED", "ENABLED"};
constexpr const char* DEMO_MODE_TEXT[] = {"DISABLED", "MODE 1", "MODE 2"};
constexpr const char* AID_MODE_TEXT[] = {"NONE", "MAG1", "MAG2", "ZRMAG"};

struct OptionListEntry {
    const char* const* texts = nullptr;
    int32_t count = 0;
};

template <size_t N>
constexpr OptionListEntry list_of(const char* const (&texts)[N])
{
    return {texts, static_cast<int32_t>(N)};
}

// In the order of OptionList.
constexpr OptionListEntry OPTION_LISTS[] = {
    {},
    list_of(UNIT_FUNCTION_TEXT),
    list_of(NO_YES_TEXT),
    list_of(SPEED_UNITS_TEXT),
    list_of(BARO_UNITS_TEXT),
    list_of(TEMP_UNITS_TEXT),
    list_of(UI_STYLE_TEXT),
    list_of(UI_FONT_TEXT),
    list_of(SERIAL_1_TEXT),
    list_of(SERIAL_2_TEXT),
    list_of(SERIAL_3_TEXT),
    list_of(SERIAL_4_TEXT),
    list_of(GPS_NAV_SRC_TEXT),
    list_of(DISABLED_ENABLED_TEXT),
    list_of(DEMO_MODE_TEXT),
    list_of(AID_MODE_TEXT),
};
static_assert(sizeof OPTION_LISTS / sizeof OPTION_LISTS[0] == static_cast<size_t>(OptionList::AID_MODE) + 1,
              "one entry per option list");

constexpr int32_t list_count(OptionList list) { return OPTION_LISTS[static_cast<int>(list)].count; }

// Row builders, so that each row reads as what the item is.

// A choice from an option list, stored in a parameter word.
constexpr InstallerItem choice(const char* label, ParamId id, OptionList list, ItemEffect effect = ItemEffect::NONE,
                               ItemGrey grey = ItemGrey::NEVER)
{
    InstallerItem i;
    i.label = label;
    i.store = ItemStore::PARAM;
    i.index = id;
    i.show = ItemShow::OPTION;
    i.max = list_count(list) - 1;
    i.options = list;
    i.effect = effect;
    i.grey = grey;
    return i;
}

// A number in min..max.
constexpr InstallerItem number(const char* label, ItemStore store, int32_t index, ItemShow show, int32_t min,
                               int32_t max, ItemStep step = ItemStep::PLAIN, ItemEffect effect = ItemEffect::NONE,
                               ItemGrey grey = ItemGrey::NEVER)
{
    InstallerItem i;
    i.label = label;
    i.store = store;
    i.index = index;
    i.show = show;
    i.step = step;
    i.min = min;
    i.max = max;
    i.effect = effect;
    i.grey = grey;
    return i;
}

constexpr InstallerItem param_number(const char* label, ParamId id, ItemShow show, int32_t min, int32_t max,
                                     ItemGrey grey = ItemGrey::NEVER, ItemEffect effect = ItemEffect::NONE)
{
    return number(label, ItemStore::PARAM, id, show, min, max, ItemStep::PLAIN, effect, grey);
}

// An item that runs a procedure, a monitor or an action of its own; `idle`
// is its value while it is not being edited.
constexpr InstallerItem procedure(const char* label, ProcedureId id, const char* idle,
                                  ItemGrey grey = ItemGrey::NEVER)
{
    InstallerItem i;
    i.label = label;
    i.show = ItemShow::FIXED;
    i.step = ItemStep::PROCEDURE;
    i.grey = grey;
    i.text = idle;
    i.procedure = id;
    return i;
}

constexpr InstallerItem with_step(InstallerItem i, ItemStep step)
{
    i.step = step;
    return i;
}

constexpr InstallerItem read_only(const char* label, ItemShow show, const char* text = nullptr)
{
    InstallerItem i;
    i.label = label;
    i.show = show;
    i.step = ItemStep::READ_ONLY;
    i.text = text;
    return i;
}

// Speeds are knots (or the IAS unit) from 40 to 300.
constexpr int32_t SPEED_MIN = 40;
constexpr int32_t SPEED_MAX = 300;

constexpr ItemStore CAL = ItemStore::CAL;
// The CalStore words of the altitude trims are the device's
// (CAL_ALT_TRIM_LO, CAL_ALT_TRIM_HI), the remote magnetometer's yaw the
// magnetometer's (CAL_MOUNT_YAW).

constexpr std::array<InstallerItem, ITEM_COUNT + 1> ITEMS = {{
    // --- INSTALL ---------------------------------------------------------
    choice("UNIT FUNCTION", PARAM_UNIT_FUNCTION, OptionList::UNIT_FUNCTION, ItemEffect::UNIT_FUNCTION), // 0
    choice("FUNCTION LOCK", PARAM_FUNCTION_LOCK, OptionList::NO_YES),                                // 1
    param_number("PITCH TRIM", PARAM_PITCH_TRIM, ItemShow::TRIM, -20, 20),                           // 2
    param_number("ROLL TRIM", PARAM_ROLL_TRIM, ItemShow::TENTHS, -50, 50),                           // 3
    param_number("SLIP TRIM", PARAM_SLIP_TRIM, ItemShow::TENTHS, -50, 50),                           // 4
    param_number("OAT TRIM", PARAM_OAT_TRIM, ItemShow::TRIM, -200, 200),                             // 5
    param_number("IAS TRIM", PARAM_IAS_TRIM, ItemShow::TRIM, -50, 50),                               // 6
    number("ALT TRIM LO", CAL, CAL_ALT_TRIM_LO.value, ItemShow::TRIM, -500, 500, ItemStep::PLAIN,    // 7
           ItemEffect::ALT_TRIM_LO),
    number("ALT TRIM HI", CAL, CAL_ALT_TRIM_HI.value, ItemShow::TRIM, -500, 500, ItemStep::PLAIN,    // 8
           ItemEffect::ALT_TRIM_HI, ItemGrey::ALT_BELOW_HI_TRIM),
    procedure("PITOT ZERO", ProcedureId::PITOT_ZERO, "PRESS TO ZERO"),                               // 9
    choice("AOA FUNC", PARAM_AOA_FUNC, OptionList::DISABLED_ENABLED, ItemEffect::AOA_FUNC),          // 10
    choice("IAS UNITS", PARAM_IAS_UNITS, OptionList::SPEED_UNITS),                                   // 11
    choice("TAS UNITS", PARAM_TAS_UNITS, OptionList::SPEED_UNITS),                                   // 12
    param_number("IAS VSO", PARAM_IAS_VSO, ItemShow::KNOTS, SPEED_MIN, SPEED_MAX),                   // 13
    param_number("IAS VS1", PARAM_IAS_VS1, ItemShow::KNOTS, SPEED_MIN, SPEED_MAX),                   // 14
    param_number("IAS VFE", PARAM_IAS_VFE, ItemShow::KNOTS, SPEED_MIN, SPEED_MAX),                   // 15
    param_number("IAS VNO", PARAM_IAS_VNO, ItemShow::KNOTS, SPEED_MIN, SPEED_MAX),                   // 16
    param_number("IAS VNE", PARAM_IAS_VNE, ItemShow::KNOTS, SPEED_MIN, SPEED_MAX),                   // 17
    number("IAS VMC", ItemStore::PARAM, PARAM_IAS_VMC, ItemShow::SPEED_MARK, SPEED_MIN, SPEED_MAX,   // 18
           ItemStep::SPEED_MARK),
    number("IAS VYSE", ItemStore::PARAM, PARAM_IAS_VYSE, ItemShow::SPEED_MARK, SPEED_MIN, SPEED_MAX, // 19
           ItemStep::SPEED_MARK),
    choice("BARO UNITS", PARAM_BARO_UNITS, OptionList::BARO_UNITS),                                  // 20
    choice("TEMP UNITS", PARAM_TEMP_UNITS, OptionList::TEMP_UNITS),                                  // 21
    choice("GPS NAV SRC", PARAM_GPS_NAV_SRC, OptionList::GPS_NAV_SRC, ItemEffect::GPS_NAV_SRC),      // 22
    choice("SERIAL 1", PARAM_SERIAL_1, OptionList::SERIAL_1, ItemEffect::SERIAL_1),                  // 23
    choice("SERIAL 2", PARAM_SERIAL_2, OptionList::SERIAL_2, ItemEffect::SERIAL_2),                  // 24
    choice("SERIAL 3", PARAM_SERIAL_3, OptionList::SERIAL_3),                                        // 25
    choice("SERIAL 4", PARAM_SERIAL_4, OptionList::SERIAL_4, ItemEffect::SERIAL_4),                  // 26
    with_step(choice("AID MODE", PARAM_AID_MODE, OptionList::AID_MODE, ItemEffect::NONE,             // 27
                     ItemGrey::ZRMAG_ON_SERIAL_4),
              ItemStep::AID_MODE),
    procedure("ZRMAG INSTL", ProcedureId::ZRMAG_INSTL, "INSTALL MENU", ItemGrey::NO_REMOTE_MAG),     // 28
    procedure("ZRMAG CAL", ProcedureId::ZRMAG_CAL, "PRESS TO CAL", ItemGrey::NO_REMOTE_MAG),         // 29
    number("ZRMAG YAW", CAL, CAL_MOUNT_YAW.value, ItemShow::TENTHS, -150, 150, ItemStep::PLAIN,      // 30
           ItemEffect::MOUNT_YAW, ItemGrey::NO_REMOTE_MAG),
    procedure("MAG MONITOR", ProcedureId::MAG_MONITOR, "PRESS TO VIEW", ItemGrey::NO_MAGNETOMETER),  // 31
    procedure("VIBE MONITOR", ProcedureId::VIBE_MONITOR, "PRESS TO VIEW"),                           // 32
    procedure("GYRO CAL", ProcedureId::GYRO_CAL, "PRESS TO CAL"),                                    // 33
    procedure("INT MAG CAL", ProcedureId::INT_MAG_CAL, "PRESS TO CAL", ItemGrey::NO_INTERNAL_MAG),   // 34
    choice("DEMO MODE", PARAM_DEMO_MODE, OptionList::DEMO_MODE, ItemEffect::DEMO_MODE),              // 35
    procedure("RESET ZRLINK", ProcedureId::RESET_ZRLINK, "PRESS TO RST", ItemGrey::LINK_OFF),        // 36
    procedure("TAMBER GTM", ProcedureId::TAMBER_GTM, " PRESS TO SET ", ItemGrey::NO_TAMBER),         // 37
    read_only("SW PART NUM", ItemShow::FIXED, "QLN-2207415-003"),                                    // 38
    read_only("SW VERSION", ItemShow::FIXED, SOFTWARE_VERSION),                                      // 39
    read_only("SW CHECKSUM", ItemShow::CHECKSUM),                                                    // 40
    read_only("BL VERSION", ItemShow::BOOTLOADER),                                                   // 41
    read_only("SW CERT", ItemShow::FIXED, "NONE"),                                                   // 42
    // --- SETUP -----------------------------------------------------------
    choice("UI STYLE", PARAM_UI_STYLE, OptionList::UI_STYLE),                                        // 43
    choice("UI FONT", PARAM_UI_FONT, OptionList::UI_FONT),                                           // 44
    param_number("AUDIO VOL", PARAM_AUDIO_VOL, ItemShow::NUMBER, 0, 10),                             // 45
    choice("AOA ALERT", PARAM_AOA_ALERT, OptionList::DISABLED_ENABLED, ItemEffect::NONE,             // 46
           ItemGrey::AOA_OFF),
    // The two AOA limits: -30..30, the high one at least 2 above the low one.
    number("AOA HIGH LIM", ItemStore::PARAM, PARAM_AOA_HIGH_LIM, ItemShow::NUMBER, -30, 30,          // 47
           ItemStep::PLAIN, ItemEffect::AOA_HIGH_LIM, ItemGrey::AOA_ALERT_OFF),
    number("AOA LOW LIM", ItemStore::PARAM, PARAM_AOA_LOW_LIM, ItemShow::NUMBER, -30, 30,            // 48
           ItemStep::PLAIN, ItemEffect::AOA_LOW_LIM, ItemGrey::AOA_ALERT_OFF),
    choice("G ALERT", PARAM_G_ALERT, OptionList::DISABLED_ENABLED),                                  // 49
    param_number("G POS LIM", PARAM_G_POS_LIM, ItemShow::NUMBER, 2, 8, ItemGrey::G_ALERT_OFF),       // 50
    number("G NEG LIM", ItemStore::PARAM, PARAM_G_NEG_LIM, ItemShow::NUMBER, -8, -1,                 // 51
           ItemStep::REVERSED, ItemEffect::NONE, ItemGrey::G_ALERT_OFF),
    choice("ROLL ALERT", PARAM_ROLL_ALERT, OptionList::DISABLED_ENABLED),                            // 52
    param_number("ROLL LIM", PARAM_ROLL_LIM, ItemShow::NUMBER, 30, 80, ItemGrey::ROLL_ALERT_OFF),    // 53
    choice("TRAK STAB", PARAM_TRAK_STAB, OptionList::DISABLED_ENABLED),                              // 54
    read_only("HOURS", ItemShow::HOURS),                                                             // 55
    InstallerItem{},
}};

} // namespace

const std::array<InstallerItem, ITEM_COUNT + 1>& installer_items() { return ITEMS; }

const InstallerItem& installer_item(int32_t item)
{
    if (item < 0 || item >= ITEM_COUNT)
        return ITEMS[ITEM_COUNT];
    return ITEMS[static_cast<size_t>(item)];
}

const char* option_text(OptionList list, int32_t index)
{
    const OptionListEntry& l = OPTION_LISTS[static_cast<int>(list)];
    if (index < 0 || index >= l.count)
        return nullptr;
    return l.texts[index];
}

int32_t option_count(OptionList list) { return list_count(list); }

bool item_is_attitude(int32_t item)
{
    return (item >= DG_SKIP_INSTALL_FIRST && item <= DG_SKIP_INSTALL_LAST) ||
           (item >= DG_SKIP_SETUP_FIRST && item <= DG_SKIP_SETUP_LAST);
}
