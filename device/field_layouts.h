// The data-field layouts: for each display mode four layouts that assign a
// field id to each slot (nine slots on the attitude page, seven on the
// heading page), and the current layout of each mode. Layout 3 of the
// attitude and heading modes (layout 1 of the traffic mode) has no fields.
#pragma once

#include <array>
#include <cstdint>

constexpr int LAYOUTS_PER_MODE = 4;
constexpr int ATTITUDE_SLOTS = 9;
constexpr int HEADING_SLOTS = 7;
constexpr int NO_FIELDS_LAYOUT = 3;          // attitude and heading
constexpr int TRAFFIC_NO_FIELDS_LAYOUT = 1;

// Field ids the layout rules refer to.
constexpr uint16_t FIELD_NONE = 0;
constexpr uint16_t FIELD_GPS_TRK_TAPE = 1;
constexpr uint16_t FIELD_DG_HDG_TAPE = 2;
constexpr uint16_t FIELD_HDG_ROSE = 4;
constexpr uint16_t FIELD_GPS_HSI = 5;
constexpr uint16_t FIELD_GPS_ARC = 6;
constexpr uint16_t FIELD_BARO_ALT = 10;
constexpr uint16_t FIELD_BARO = 31;

constexpr int ATTITUDE_TAPE_SLOT = 4;   // heading tape
constexpr int HEADING_MAIN_SLOT = 3;    // main heading presentation

// Storage words: attitude layout L slot s at 9L + s, heading at 36 + 7L + s.
constexpr int LAYOUT_WORD_HEADING = 36;
static_assert(LAYOUT_WORD_HEADING == LAYOUTS_PER_MODE * ATTITUDE_SLOTS);
static_assert(LAYOUT_WORD_HEADING + LAYOUTS_PER_MODE * HEADING_SLOTS == 64);

struct FieldLayouts {
    std::array<std::array<uint16_t, ATTITUDE_SLOTS>, LAYOUTS_PER_MODE> attitude{};
    std::array<std::array<uint16_t, HEADING_SLOTS>, LAYOUTS_PER_MODE> heading{};
};

// Start-up: reads the 64 store words. The current layout of each display
// mode is the one it showed when the unit was last on (ResumeStore); the
// shown mode's is PARAM_USER_VIEW, as before that was kept per mode.
void field_layouts_load();
// The factory layouts, saved.
void field_layouts_reset();
// All 64 ids into the store, then commit.
void field_layouts_save();

// Slots of a display mode (0 for the traffic mode).
int field_slot_count(int32_t mode);
// The id in a slot of a layout (0 outside the tables).
uint16_t field_layout_slot(int32_t mode, int32_t layout, int slot);
void field_layout_set_slot(int32_t mode, int32_t layout, int slot, uint16_t id);
// The same on the current layout of the mode.
uint16_t field_current_slot(int32_t mode, int slot);
void field_current_set_slot(int32_t mode, int slot, uint16_t id);

// Current layout index per display mode (attitude and heading 0..3,
// traffic 0..1; other modes read as attitude), kept in the ResumeStore.
int32_t field_layout_current(int32_t mode);
void field_layout_set_current(int32_t mode, int32_t layout);
// Layouts of a display mode, the no-fields one included: 4 (attitude,
// heading and any other value), 2 (traffic).
int32_t field_layout_count(int32_t mode);
// False for the no-fields layout of the mode; decided on the index alone.
bool field_layout_has_fields(int32_t mode, int32_t layout);

