// The data fields as tables: every field id with the name the field editor
// shows and the label the field draws, and every slot of the attitude and
// heading pages with its position, the ids it may hold (a 32-bit mask, bit n
// for id n), its place in the drawing order and its place beside the arc.
// Pure data: the field renderer draws from it, the field editor walks it.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "device/field_layouts.h"

// Field ids beside those the layout rules name (device/field_layouts.h).
constexpr uint16_t FIELD_IAS = 9;
constexpr uint16_t FIELD_AOA = 11;
constexpr uint16_t FIELD_V_TREND = 12;
constexpr uint16_t FIELD_G_LOAD_LEFT = 13;
constexpr uint16_t FIELD_G_LOAD_RIGHT = 14;
constexpr uint16_t FIELD_HDG = 15;
constexpr uint16_t FIELD_BUS_VOLTS = 16;
constexpr uint16_t FIELD_SET_ALT = 17;
constexpr uint16_t FIELD_VERT_SPD = 18;
constexpr uint16_t FIELD_GLOAD = 19;
constexpr uint16_t FIELD_MAG_HDG = 20;
constexpr uint16_t FIELD_OAT = 21;
constexpr uint16_t FIELD_TAS = 22;
constexpr uint16_t FIELD_DALT = 23;
constexpr uint16_t FIELD_GPS_WPT = 24;
constexpr uint16_t FIELD_GPS_DIST = 25;
constexpr uint16_t FIELD_GPS_GS = 26;
constexpr uint16_t FIELD_GPS_TRK = 27;
constexpr uint16_t FIELD_GPS_XTE = 28;
constexpr uint16_t FIELD_GPS_DTRK = 29;
constexpr uint16_t FIELD_GPS_BRG = 30;
constexpr int FIELD_ID_COUNT = 32;

enum class FieldKind : uint8_t {
    EMPTY,        // 0: the slot shows nothing
    UNUSED,       // 3, 7, 8: no field; draws nothing
    HEADING_TAPE, // 1, 2: the heading tape of the attitude page
    MAIN_HEADING, // 4, 5, 6: the heading page's main presentation
    LARGE,        // 9 to 14: airspeed scale, altitude box, gauges, trend arc
    VALUE,        // 15 to 31: a labelled value
};

struct FieldIdInfo {
    const char* name = "";   // shown while editing; "" for an unused id
    const char* label = "";  // drawn by the field itself; "" for none
    // A second label: the lower line of the main presentations ("ROSE"),
    // the altitude value's "ALT" off the attitude page, "OAT*F" in Fahrenheit.
    const char* label_2 = "";
    FieldKind kind = FieldKind::UNUSED;
};

// The entry of an id (the unused entry for an id of 32 or more).
const FieldIdInfo& field_id_info(uint16_t id);
const std::array<FieldIdInfo, FIELD_ID_COUNT>& field_id_table();

struct FieldSlot {
    int16_t x = 0;       // the point the field draws around (label centre)
    int16_t y = 0;
    uint32_t allowed = 0; // bit n set: id n may stand in the slot
    int8_t rank = 0;      // drawn as the rank-th slot of the page (1 first)
    // Where the slot moves while the heading page shows the arc (the same
    // place for slots that stay).
    int16_t arc_x = 0;
    int16_t arc_y = 0;
};

// The slots of a display mode (none for the traffic mode).
std::span<const FieldSlot> field_slots(int32_t mode);
// One slot; nullptr outside the mode's slots.
const FieldSlot* field_slot(int32_t mode, int slot);
// The slot drawn n-th (n from 0); -1 outside.
int field_slot_in_drawing_order(int32_t mode, int n);
bool field_id_allowed(int32_t mode, int slot, uint16_t id);
