// The numbered stores of 32-bit words that stand for the instrument's
// non-volatile memory: installer settings (ParamStore), calibration results
// (CalStore), the user's data-field layout (FieldLayoutStore), and what the
// unit resumes with (ResumeStore: the layout each display mode showed, what
// the transponder had). The host keeps them between runs in the settings
// file; without one they start from the defaults.
#pragma once

#include <cstdint>

// Installer settings, 200 words. Every index of the store has a name, so a
// caller cannot pass a plain number: an index is a compile-time matter.
// Indices without a row here are unused and read 0, except the three
// reserved words that the defaults fill with fixed values nothing reads.
enum ParamId : uint8_t {
    PARAM_RESERVED_0 = 0,       // default 21, unread
    PARAM_RESERVED_1 = 1,       // default 69, unread
    PARAM_USER_VIEW = 2,        // data-field view chosen for the current display mode
    PARAM_HDG_BUG = 3,          // heading bug, degrees
    PARAM_SELECTED_ALT = 5,     // selected altitude, feet
    PARAM_DEMO_MODE = 6,        // "DEMO MODE": 0 off, 1 and 2 the demonstrations
    PARAM_SERIAL_2 = 7,         // "SERIAL 2": 0 none, 1 Tamber transponder, 2..4 others
    PARAM_IAS_VMC = 8,          // "IAS VMC", knots
    PARAM_TRAFFIC_SOURCE = 9,   // traffic direction source: 0 link, 1 GPS input
    PARAM_TRAFFIC_FILTER = 10,  // traffic altitude filter mode 0..4
    PARAM_IAS_VYSE = 11,        // "IAS VYSE", knots
    PARAM_UNIT_FUNCTION = 12,   // "UNIT FUNCTION": 0 attitude, 1 heading, 4 traffic
    PARAM_FUNCTION_LOCK = 13,   // "FUNCTION LOCK": 1 locks the display mode
    PARAM_PITCH_TRIM = 14,      // "PITCH TRIM"
    PARAM_ROLL_TRIM = 15,       // "ROLL TRIM"
    PARAM_SLIP_TRIM = 16,       // "SLIP TRIM"
    PARAM_OAT_TRIM = 17,        // "OAT TRIM"
    PARAM_IAS_TRIM = 18,        // "IAS TRIM"
    PARAM_IAS_VSO = 19,         // "IAS VSO", knots
    PARAM_IAS_VS1 = 20,         // "IAS VS1", knots
    PARAM_IAS_VFE = 21,         // "IAS VFE", knots
    PARAM_IAS_VNO = 22,         // "IAS VNO", knots
    PARAM_IAS_VNE = 23,         // "IAS VNE", knots
    PARAM_IAS_UNITS = 25,       // "IAS UNITS": 0 knots
    PARAM_BARO_UNITS = 26,      // "BARO UNITS": 0 inches of mercury
    PARAM_TEMP_UNITS = 27,      // "TEMP UNITS": 0 Celsius
    PARAM_SERIAL_1 = 28,        // "SERIAL 1": device on serial port 1 (0..4), the GPS source
    PARAM_UI_STYLE = 29,        // "UI STYLE": 0 LEGACY, 1 EFIS, 2 VINTAGE
    PARAM_UI_FONT = 30,         // "UI FONT": 1 LCD-style fonts, else proportional
    PARAM_AUDIO_VOL = 31,       // "AUDIO VOL" 0..10
    PARAM_AOA_ALERT = 32,       // "AOA ALERT" on/off
    PARAM_AOA_HIGH_LIM = 33,    // "AOA HIGH LIM"
    PARAM_AOA_LOW_LIM = 34,     // "AOA LOW LIM"
    PARAM_G_ALERT = 35,         // "G ALERT" on/off
    PARAM_G_POS_LIM = 36,       // "G POS LIM", g
    PARAM_G_NEG_LIM = 37,       // "G NEG LIM", g (negative: its low byte reads 254 at -2)
    PARAM_ROLL_ALERT = 38,      // "ROLL ALERT" on/off
    PARAM_ROLL_LIM = 39,        // "ROLL LIM", degrees
    PARAM_TRAK_STAB = 40,       // "TRAK STAB" on/off
    PARAM_OWN_ADDRESS = 42,     // own aircraft's 24-bit address
    PARAM_AID_MODE = 43,        // "AID MODE": 0 NONE, 1 MAG1, 2 MAG2, 3 ZRMAG
    PARAM_SERIAL_3 = 56,        // "SERIAL 3": 0 none, 1 the ZR-Link module
    PARAM_AOA_FUNC = 57,        // "AOA FUNC" on/off
    PARAM_SERIAL_4 = 59,        // "SERIAL 4": 0 none, 1 the ZR-Mag remote magnetometer
    PARAM_RESERVED_65 = 65,     // default 533, unread
    PARAM_GPS_NAV_SRC = 77,     // "GPS NAV SRC": 0 none, 1 serial 1, 2 serial 2
    PARAM_TAS_UNITS = 78,       // "TAS UNITS"
    PARAM_AP_STEERING_MODE = 79,// committed autopilot steering mode 0..4
    PARAM_LAST = 199,           // the highest index of the store
};

constexpr int PARAM_COUNT = 200;
constexpr int CAL_COUNT = 200;
constexpr int LAYOUT_COUNT = 64;
constexpr int RESUME_COUNT = 16;

// What the unit resumes with at the next start, beside the installer's
// settings: no menu edits these words. All 0 at start (nothing kept yet).
enum ResumeId : uint8_t {
    RESUME_VIEW_ATTITUDE = 0,    // current layout of the attitude page, 0..3
    RESUME_VIEW_HEADING = 1,     // of the heading page, 0..3
    RESUME_VIEW_TRAFFIC = 2,     // of the traffic page, 0..1
    RESUME_XPDR_KEPT = 3,        // which of the transponder's words hold a value (XPDR_KEPT_...)
    RESUME_XPDR_SQUAWK = 4,      // the code, its four digits as a decimal number (7700)
    RESUME_XPDR_MODE = 5,        // 0 standby, 1 on, 2 altitude reporting
    RESUME_XPDR_FLIGHT_ID_1 = 6, // characters 1..4 of the identification, the first in the low byte
    RESUME_XPDR_FLIGHT_ID_2 = 7, // characters 5..8
    RESUME_LAST = RESUME_COUNT - 1,
};
constexpr int32_t XPDR_KEPT_SQUAWK = 1 << 0;
constexpr int32_t XPDR_KEPT_MODE = 1 << 1;
constexpr int32_t XPDR_KEPT_FLIGHT_ID = 1 << 2;

// A CalStore or FieldLayoutStore index that is checked when the program is
// compiled: `constexpr CalIndex CAL_X{22};` does not compile when the number
// lies outside the store. Declare indices as such constexpr constants; that is
// where the check happens. (A plain consteval constructor would check every
// temporary too, but clang 14 crashes on two of them in one function.)
void store_index_out_of_range(); // not constexpr: reaching it stops a constant evaluation
template <int N>
struct StoreIndex {
    int value;
    constexpr explicit StoreIndex(int i) : value(i)
    {
        if (i < 0 || i >= N)
            store_index_out_of_range();
    }
};
using CalIndex = StoreIndex<CAL_COUNT>;
using LayoutIndex = StoreIndex<LAYOUT_COUNT>;

// ParamStore.
void param_load_defaults();          // clear all 200 words, then store the defaults
int32_t param_get(ParamId id);
uint8_t param_get_byte(ParamId id);  // low byte, unsigned (256 reads as 0)
void param_set(ParamId id, int32_t value);
void param_set_byte(ParamId id, uint8_t value); // stored zero-extended
void param_commit();                 // nothing to make permanent on the desktop

// CalStore: 200 words, all 0 at start; the meaning of each index belongs to
// the magnetometer processing and the calibration procedures. The plain int
// forms are for computed indices; an index outside the store reads 0 and a
// write to one is dropped.
int32_t cal_get(int index);
uint8_t cal_get_byte(int index);
void cal_set(int index, int32_t value);
void cal_set_byte(int index, uint8_t value);
inline int32_t cal_get(CalIndex i) { return cal_get(i.value); }
inline uint8_t cal_get_byte(CalIndex i) { return cal_get_byte(i.value); }
inline void cal_set(CalIndex i, int32_t value) { cal_set(i.value, value); }
inline void cal_set_byte(CalIndex i, uint8_t value) { cal_set_byte(i.value, value); }

// FieldLayoutStore: 64 words (0..35 three views of nine slots, 36..63 four
// groups of seven slots) and a byte mirror holding each word's low byte.
// Out-of-range indices behave as for the CalStore.
int32_t layout_get(int index);
uint8_t layout_get_byte(int index);  // the mirror byte
void layout_set(int index, int32_t value); // word and mirror
void layout_commit(int32_t count);   // nothing to make permanent on the desktop
inline int32_t layout_get(LayoutIndex i) { return layout_get(i.value); }
inline uint8_t layout_get_byte(LayoutIndex i) { return layout_get_byte(i.value); }
inline void layout_set(LayoutIndex i, int32_t value) { layout_set(i.value, value); }

// ResumeStore: 16 words, 0 at start; an index outside the store reads 0 and
// a write to one is dropped.
int32_t resume_get(ResumeId id);
void resume_set(ResumeId id, int32_t value);

// Change counters, one per store: every write that changes a stored value
// (a default load included) adds one, a write of the value already there
// does not. A menu or the host keeps the number it last saw and compares:
// a different number means something in that store changed, without the
// writer knowing who shows it. They wrap after 2^32 changes; compare for
// inequality only.
uint32_t param_generation();
uint32_t cal_generation();
uint32_t layout_generation();
uint32_t resume_generation();

// Returns all the stores to their zero start (the state before
// param_load_defaults), change counters at 0. The program relies on the
// zero start of the process; tests call this to begin from it again.
void stores_clear();
