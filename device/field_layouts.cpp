#include "device/field_layouts.h"

#include <initializer_list>

#include "device/param_store.h"

static FieldLayouts s_layouts;

namespace {

// Display-mode numbers (PARAM_UNIT_FUNCTION values of the three pages).
constexpr int32_t MODE_ATT = 0;
constexpr int32_t MODE_HDG = 1;
constexpr int32_t MODE_TRF = 4;

using AttitudeLayout = std::array<uint16_t, ATTITUDE_SLOTS>;
using HeadingLayout = std::array<uint16_t, HEADING_SLOTS>;

// Factory layouts. Attitude slots: 0 lower-left gauge, 1 lower-left value,
// 2 airspeed tape, 3 upper-left value, 4 heading tape, 5 upper-right value,
// 6 altitude tape, 7 lower-right value, 8 lower-right gauge. Heading slot 3
// is the main presentation. Layout 3 has no fields.
constexpr std::array<AttitudeLayout, LAYOUTS_PER_MODE> FACTORY_ATTITUDE = {{
    {0, 16, 9, 0, 2, 0, 10, 31, 0},
    {11, 16, 9, 0, 1, 0, 10, 31, 12},
    {11, 24, 9, 25, 1, 17, 10, 31, 12},
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
}};
constexpr std::array<HeadingLayout, LAYOUTS_PER_MODE> FACTORY_HEADING = {{
    {16, 0, 15, 4, 0, 0, 19},
    {26, 27, 24, 5, 25, 30, 28},
    {26, 27, 24, 6, 25, 30, 28},
    {0, 0, 0, 0, 0, 0, 0},
}};

// Highest layout index of each mode: four layouts on the attitude and
// heading pages, two (with and without fields) on the traffic page.
int32_t last_layout(int32_t mode) { return mode == MODE_TRF ? TRAFFIC_NO_FIELDS_LAYOUT : LAYOUTS_PER_MODE - 1; }

int32_t clamp_layout(int32_t mode, int32_t layout)
{
    if (layout < 0 || layout > last_layout(mode))
        return 0;
    return layout;
}

ResumeId current_word(int32_t mode)
{
    if (mode == MODE_HDG)
        return RESUME_VIEW_HEADING;
    if (mode == MODE_TRF)
        return RESUME_VIEW_TRAFFIC;
    return RESUME_VIEW_ATTITUDE;
}

int32_t unit_mode()
{
    uint8_t unit = param_get_byte(PARAM_UNIT_FUNCTION);
    return unit >= 5 ? MODE_ATT : unit;
}

bool layout_ok(int32_t layout) { return layout >= 0 && layout < LAYOUTS_PER_MODE; }

} // namespace

void field_layouts_load()
{
    s_layouts = FieldLayouts{};
    for (int l = 0; l < LAYOUTS_PER_MODE; ++l) {
        for (int s = 0; s < ATTITUDE_SLOTS; ++s)
            s_layouts.attitude[l][s] = static_cast<uint16_t>(layout_get(ATTITUDE_SLOTS * l + s));
        for (int s = 0; s < HEADING_SLOTS; ++s)
            s_layouts.heading[l][s] = static_cast<uint16_t>(layout_get(LAYOUT_WORD_HEADING + HEADING_SLOTS * l + s));
    }
    for (int32_t mode : {MODE_ATT, MODE_HDG, MODE_TRF})
        field_layout_set_current(mode, resume_get(current_word(mode)));
    const int32_t mode = unit_mode();
    field_layout_set_current(mode, param_get(PARAM_USER_VIEW));
}

void field_layouts_reset()
{
    s_layouts.attitude = FACTORY_ATTITUDE;
    s_layouts.heading = FACTORY_HEADING;
    field_layouts_save();
}

void field_layouts_save()
{
    for (int l = 0; l < LAYOUTS_PER_MODE; ++l) {
        for (int s = 0; s < ATTITUDE_SLOTS; ++s)
            layout_set(ATTITUDE_SLOTS * l + s, s_layouts.attitude[l][s]);
        for (int s = 0; s < HEADING_SLOTS; ++s)
            layout_set(LAYOUT_WORD_HEADING + HEADING_SLOTS * l + s, s_layouts.heading[l][s]);
    }
    layout_commit(LAYOUT_COUNT);
}

int field_slot_count(int32_t mode)
{
    if (mode == MODE_ATT)
        return ATTITUDE_SLOTS;
    if (mode == MODE_HDG)
        return HEADING_SLOTS;
    return 0;
}

uint16_t field_layout_slot(int32_t mode, int32_t layout, int slot)
{
    if (!layout_ok(layout) || slot < 0 || slot >= field_slot_count(mode))
        return FIELD_NONE;
    return mode == MODE_ATT ? s_layouts.attitude[layout][slot] : s_layouts.heading[layout][slot];
}

void field_layout_set_slot(int32_t mode, int32_t layout, int slot, uint16_t id)
{
    if (!layout_ok(layout) || slot < 0 || slot >= field_slot_count(mode))
        return;
    if (mode == MODE_ATT)
        s_layouts.attitude[layout][slot] = id;
    else
        s_layouts.heading[layout][slot] = id;
}

uint16_t field_current_slot(int32_t mode, int slot) { return field_layout_slot(mode, field_layout_current(mode), slot); }

void field_current_set_slot(int32_t mode, int slot, uint16_t id)
{
    field_layout_set_slot(mode, field_layout_current(mode), slot, id);
}

int32_t field_layout_current(int32_t mode) { return clamp_layout(mode, resume_get(current_word(mode))); }

void field_layout_set_current(int32_t mode, int32_t layout)
{
    resume_set(current_word(mode), clamp_layout(mode, layout));
}

int32_t field_layout_count(int32_t mode) { return last_layout(mode) + 1; }

bool field_layout_has_fields(int32_t mode, int32_t layout)
{
    if (mode == MODE_TRF)
        return layout != TRAFFIC_NO_FIELDS_LAYOUT;
    return layout != NO_FIELDS_LAYOUT;
}


