#include "fields/field_editor.h"

#include <algorithm>
#include <initializer_list>

#include "device/field_layouts.h"
#include "device/param_store.h"
#include "device/sim_devices.h"
#include "fields/field_table.h"
#include "flightdata/demo_data.h"
#include "frame/page_framework.h"
#include "frame/value_box.h"
#include "nav/set_value_overlays.h"
#include "setup/installer_menu.h"
#include "util/format.h"
#include "xpdr/xpdr_control.h"

static FieldEditor s_editor;

namespace {

constexpr Pixel SELECT_COLOUR = COLOUR_GREEN;   // slot selection, and NEXT
constexpr Pixel TITLE_GREY = COLOUR_GREY_80;    // "DISPLAY" while an id changes
constexpr Pixel ID_COLOUR = COLOUR_MAGENTA;     // the id being chosen
constexpr int BARO_SLOT = 7;                    // under the altitude box
constexpr int ALTITUDE_SLOT = 6;

constexpr uint32_t id_bit(int id) { return 1u << id; }
constexpr uint32_t ids(std::initializer_list<int> list)
{
    uint32_t m = 0;
    for (int id : list)
        m |= id_bit(id);
    return m;
}

// Fields that show nothing without their source.
constexpr uint32_t GPS_IDS = ids({FIELD_GPS_TRK_TAPE, FIELD_GPS_HSI, FIELD_GPS_ARC, FIELD_GPS_WPT, FIELD_GPS_DIST,
                                  FIELD_GPS_GS, FIELD_GPS_TRK, FIELD_GPS_XTE, FIELD_GPS_DTRK, FIELD_GPS_BRG});
constexpr uint32_t TEMPERATURE_IDS = ids({FIELD_OAT, FIELD_TAS, FIELD_DALT});

bool is_open() { return s_editor.editing || s_editor.value_editing; }

// The BARO ALT box in slot 6 keeps the baro setting under it.
bool baro_forced(int32_t mode)
{
    return mode == MODE_ATTITUDE && field_current_slot(mode, ALTITUDE_SLOT) == FIELD_BARO_ALT;
}

// The next id the slot may hold above (dir 1) or below (dir -1) its own;
// -1 when there is none. The walk stops at the ends: no wrap-around.
int next_allowed(uint32_t allowed, uint16_t id, int dir)
{
    if (dir > 0) {
        for (int i = id + 1; i < FIELD_ID_COUNT; ++i)
            if (allowed & id_bit(i))
                return i;
        return -1;
    }
    for (int i = std::min<int>(id, FIELD_ID_COUNT) - 1; i >= 0; --i)
        if (allowed & id_bit(i))
            return i;
    return -1;
}

void id_step(int dir)
{
    const int32_t mode = display_mode();
    const int slot = s_editor.cursor_slot;
    const int next = next_allowed(field_editor_allowed_ids(mode, slot), field_editor_shown_id(mode, slot), dir);
    if (next < 0)
        return;
    field_current_set_slot(mode, slot, static_cast<uint16_t>(next));
    if (baro_forced(mode))
        field_current_set_slot(mode, BARO_SLOT, FIELD_BARO);
    // Into the store at once: what the frame shows is what is kept, however
    // the editor or the program ends.
    field_layouts_save();
}

void cursor_step(int dir)
{
    const int last = field_slot_count(display_mode()) - 1;
    s_editor.cursor_slot = std::clamp(s_editor.cursor_slot + dir, 0, std::max(last, 0));
    s_editor.changed = true;
    s_editor.cursor_moved = true;
}

bool element_open()
{
    return set_baro_active() || dg_adjust_attitude_active() || dg_adjust_heading_active() || heading_bug_active() ||
           autopilot_select_active() || set_alt_active() || set_vs_active() || brightness_is_open();
}

} // namespace

void field_editor_init() { s_editor = FieldEditor{}; }

uint16_t field_editor_shown_id(int32_t mode, int slot)
{
    if (slot == BARO_SLOT && baro_forced(mode))
        return FIELD_BARO;
    return field_current_slot(mode, slot);
}

FieldIdNeighbours field_editor_id_neighbours(int32_t mode, int slot)
{
    if (slot == BARO_SLOT && baro_forced(mode))
        return {};
    const uint32_t allowed = field_editor_allowed_ids(mode, slot);
    const uint16_t id = field_editor_shown_id(mode, slot);
    return {next_allowed(allowed, id, -1) >= 0, next_allowed(allowed, id, 1) >= 0};
}

void field_editor_open()
{
    s_editor = FieldEditor{};
    s_editor.editing = true;
    const int32_t mode = display_mode();
    s_editor.cursor_slot = mode == MODE_ATTITUDE ? ATTITUDE_TAPE_SLOT : mode == MODE_HEADING ? HEADING_MAIN_SLOT : 0;
}

void field_editor_close()
{
    if (s_editor.editing)
        field_layouts_save();
    s_editor.editing = false;
    s_editor.value_editing = false;
    s_editor.changed = false;
}

int32_t field_editor_handle(int32_t event)
{
    switch (event) {
    case EV_KNOB_RIGHT:
    case EV_KNOB_LEFT: {
        const int dir = event == EV_KNOB_RIGHT ? 1 : -1;
        if (s_editor.value_editing) {
            s_editor.changed = true;
            id_step(dir);
        } else if (s_editor.editing) {
            cursor_step(dir);
        } else {
            return event;
        }
        return EV_NONE;
    }
    case EV_KNOB_PUSH:
        if (s_editor.editing) {
            s_editor.value_editing = !s_editor.value_editing;
            if (!s_editor.value_editing)
                s_editor.cursor_moved = false;
            return EV_NONE;
        }
        return s_editor.value_editing ? EV_NONE : event;
    default:
        return is_open() ? EV_NONE : event;
    }
}

void field_editor_draw()
{
    const int32_t mode = display_mode();
    if (!s_editor.editing || field_slot_count(mode) == 0)
        return;
    if (!s_editor.value_editing) {
        value_box_show_decrease(true);
        value_box_show_increase(true);
        value_box_set_title(s_editor.cursor_moved ? "PUSH TO" : "EDIT FIELDS", 0, SELECT_COLOUR);
        value_box_set_value(s_editor.cursor_moved ? "CHANGE" : "SEL FIELD", VALUE_STYLE_NORMAL, SELECT_COLOUR);
        return;
    }
    // The arrows are the field renderer's: it knows the slot's ids.
    value_box_set_title("DISPLAY", 0, TITLE_GREY);
    value_box_set_value(field_id_info(field_editor_shown_id(mode, s_editor.cursor_slot)).name, VALUE_STYLE_NORMAL, ID_COLOUR);
}

bool field_editor_active() { return is_open(); }
bool field_editor_changed() { return s_editor.changed; }
bool field_editor_editing() { return s_editor.editing; }
int field_editor_cursor_slot() { return s_editor.editing ? s_editor.cursor_slot : -1; }
bool field_editor_value_editing() { return s_editor.value_editing; }
const FieldEditor& field_editor_state() { return s_editor; }

uint32_t field_editor_allowed_ids(int32_t mode, int slot)
{
    const FieldSlot* s = field_slot(mode, slot);
    if (s == nullptr)
        return 0;
    uint32_t allowed = s->allowed;
    if (demo_mode_in_force() != 0)
        return allowed;
    if (param_get(PARAM_SERIAL_1) == 0)
        allowed &= ~GPS_IDS;
    if (!dev_oat_fitted())
        allowed &= ~TEMPERATURE_IDS;
    // The magnetic heading is never offered; AOA only with its function on.
    allowed &= ~id_bit(FIELD_MAG_HDG);
    if (param_get(PARAM_AOA_FUNC) == 0)
        allowed &= ~id_bit(FIELD_AOA);
    return allowed;
}

void field_layout_step()
{
    const int32_t mode = display_mode();
    const int32_t next = (field_layout_current(mode) + 1) % field_layout_count(mode);
    field_layout_set_current(mode, next);
    param_set(PARAM_USER_VIEW, next);
}

ButtonLegends button_legends_view()
{
    ButtonLegends v;
    const int32_t mode = display_mode();
    const bool fields = current_layout_has_fields();
    if (element_open() || installer_menu_active())
        return v;

    auto put = [](ButtonLegend& l, const char* text, Pixel colour, int x, int y) {
        format_into(l.text, sizeof l.text, "%s", text);
        l.colour = colour;
        l.x = x;
        l.y = y;
    };
    if (s_editor.editing && s_editor.changed)
        put(v.left, "DONE", COLOUR_WHITE, 60, 225);
    else if (s_editor.editing && fields)
        put(v.left, "NEXT", SELECT_COLOUR, 60, 225);
    else if (!s_editor.editing && !s_editor.changed && fields)
        put(v.left, "MENU", COLOUR_WHITE, 60, 225);

    if (s_editor.editing)
        return v;
    if (!fields) {
        if (!xpdr_page_is_open())
            put(v.right, "AI", COLOUR_WHITE, 238, 226);
        return v;
    }
    // The layout shown and how many of the mode's layouts have fields: 2:3.
    put(v.right, "", COLOUR_WHITE, 238, 225);
    format_into(v.right.text, sizeof v.right.text, "%d:%d", field_layout_current(mode) + 1,
                field_layout_count(mode) - 1);
    return v;
}

void button_legends_draw(Pixel* overlay)
{
    const int32_t mode = display_mode();
    if (!current_layout_has_fields() || (mode != MODE_ATTITUDE && mode != MODE_HEADING && mode != MODE_TRAFFIC))
        s_editor.value_editing = false;
    const ButtonLegends v = button_legends_view();
    for (const ButtonLegend* l : {&v.left, &v.right})
        if (l->text[0] != '\0')
            button_legend_draw(overlay, l->x, l->y, l->colour, l->text);
}
