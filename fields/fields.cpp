#include "fields/fields.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "device/field_layouts.h"
#include "device/param_store.h"
#include "device/sim_devices.h"
#include "fields/field_editor.h"
#include "fields/field_table.h"
#include "fields/tapes_gauges.h"
#include "flightdata/autopilot.h"
#include "flightdata/demo_data.h"
#include "flightdata/magnetometer.h"
#include "frame/field_text.h"
#include "frame/page_framework.h"
#include "frame/value_box.h"
#include "gfx/blend.h"
#include "gfx/font.h"
#include "gfx/sprites.h"
#include "gps/gps_nav_store.h"
#include "nav/heading_page.h"
#include "nav/heading_tape.h"
#include "nav/set_value_overlays.h"

namespace {

constexpr Pixel SHADOW_SOLID = COLOUR_GREY_30;
constexpr Pixel SHADOW_SOFT = 0x90000000;   // temperatures, density altitude, baro and the split forms
constexpr Pixel GREY_UNSURE = COLOUR_GREY_80; // a value the device does not vouch for
constexpr Pixel SALT_REACHED = 0xFF00FF00;
constexpr Pixel SALT_AWAY = 0xFFFFFFFF;
constexpr int VALUE_DROP = 18;              // the value sits this far below the label
constexpr int32_t SALT_NEAR_FT = 100;
// Longer waypoint names are cut after five characters; the buffer in waypoint_field has one more
// for the terminator.
constexpr int WPT_CHARS = 5;

// Indexed directly by the style number, so the order of the rows and the range test in
// field_theme_for_style must change together.
constexpr FieldTheme THEMES[3] = {
    {0xFFFFFFFF, 0xFF00FF00, 0xFFD0B04E}, // LEGACY: white labels, green values, gold tapes
    {0xFFB0B0B0, 0xFFFFFFFF, 0xFFFFFFFF}, // EFIS
    {0xFFC0A03E, 0xFFD0B04E, 0xFFFFFFFF}, // VINTAGE
};

struct Fields {
    FieldTheme theme = THEMES[0];
};

} // namespace

static Fields s_fields;

namespace {

// Altitude, temperature, density altitude and true airspeed accept any demonstration mode;
// vertical speed and load factor use demonstration values in mode 1 only.
bool demo_any() { return demo_mode_in_force() != 0; }
bool demo_1() { return demo_mode_in_force() == 1; }

// The label sits a little towards the middle of the display in the upper
// quarters and further out in the lower right one.
int label_shift(int x, int y)
{
    if (x < 160 && y < 120)
        return 2;
    if (x > 160 && y < 120)
        return -2;
    if (x > 160 && y > 120)
        return 5;
    // The lower left quarter gets no shift, and neither does a point exactly on column 160 or row
    // 120, because the tests above are strict.
    return 0;
}

void draw_label(const FieldContext& c, const char* label)
{
    const FontId f = font_for_size(10);
    const int x = c.x + label_shift(c.x, c.y);
    draw_text_centred(c.overlay, SCREEN_W, SCREEN_H, f, x + 1, c.y + 1, SHADOW_SOLID, label);
    draw_text_centred(c.overlay, SCREEN_W, SCREEN_H, f, x, c.y, c.label_colour, label);
}

// The shadow goes down first, one pixel right and usually one down, so that the text covers it.
// With shadow_beside it stays on the text's own row, as the baro field asks.
void draw_value(const FieldContext& c, const char* text, Pixel shadow, Pixel colour, bool shadow_beside = false)
{
    const int y = c.y + VALUE_DROP;
    draw_text_centred(c.overlay, SCREEN_W, SCREEN_H, c.font, c.x + 1, shadow_beside ? y : y + 1, shadow, text);
    draw_text_centred(c.overlay, SCREEN_W, SCREEN_H, c.font, c.x, y, colour, text);
}

// Dashes use the size 20 font even where the value itself would use 14 or 10, and have no shadow.
// They take the context's colour, so a field being edited keeps its edit colour.
void draw_missing(const FieldContext& c, int dx = 5)
{
    draw_text_centred(c.overlay, SCREEN_W, SCREEN_H, font_for_size(20), c.x + dx, c.y + VALUE_DROP, c.colour, "---");
}

void right_shadowed(const FieldContext& c, FontId f, int x, int y, Pixel colour, const char* text)
{
    draw_text_right(c.overlay, SCREEN_W, SCREEN_H, f, x + 1, y + 1, SHADOW_SOFT, text);
    draw_text_right(c.overlay, SCREEN_W, SCREEN_H, f, x, y, colour, text);
}

// Thousands in the large font, the rest in the small one, right-aligned
// side by side.
void draw_split(const FieldContext& c, const FieldSplitText& t, int big_dx, int small_dx, Pixel colour)
{
    // Both parts move by the same t.r, which keeps the gap between them fixed. The two offsets are
    // right edges, so a further digit grows to the left.
    right_shadowed(c, font_for_size(20), c.x + t.r + big_dx, c.y + 7, colour, t.thousands);
    right_shadowed(c, font_for_size(14), c.x + t.r + small_dx, c.y + 7, colour, t.rest);
}

void draw_value_field(const FieldContext& c, uint16_t id, const FieldText* text, Pixel shadow)
{
    draw_label(c, field_id_info(id).label);
    if (text != nullptr)
        draw_value(c, text->text, shadow, c.colour);
    else
        draw_missing(c, id == FIELD_GPS_DIST ? 0 : 5);
}

// A navigation value: the demonstration route while it stands in for the
// GPS, else the navigator's value when valid.
template <typename Get>
bool nav_value(float demo, bool valid, Get get, float* out)
{
    // The caller works out the demo argument before this runs, whether or not it is used, so a
    // getter with side effects must not be passed as demo. The get function, by contrast, is
    // called only for a valid value, and out stays untouched when the result is false.
    if (demo_nav_in_use()) {
        *out = demo;
        return true;
    }
    if (!valid)
        return false;
    *out = get();
    return true;
}

// A GPS direction in whole degrees; a T after it when it is true (no
// variation known: none from the GPS, and no magnetic model at the fix).
FieldText gps_direction_text(float deg)
{
    FieldText t = track_text(deg);
    if (!demo_nav_in_use() && gps_nav_directions_true())
        std::strncat(t.text, "T", sizeof t.text - std::strlen(t.text) - 1);
    return t;
}

void heading_tape_field(FieldContext& c, bool gps)
{
    heading_tape_draw(c.overlay, c.background, gps ? 1 : 0);
    // The bug flag must match the tape just drawn: the track bug for the GPS tape, the heading bug
    // for the other.
    field_flag_bug_visible_set(gps ? ap_track_bug_shown() : ap_heading_bug_shown());
    if (!gps)
        field_flag_dg_display_shown();
}

// The heading page draws the presentation itself; the field tells it which
// bug to show and, while the editor's cursor is on it, names it.
void main_heading_field(FieldContext& c, uint16_t id)
{
    heading_page_select(id);
    field_flag_bug_visible_set(id == FIELD_HDG_ROSE ? ap_heading_bug_shown() : ap_track_bug_shown());
    if (id == FIELD_HDG_ROSE)
        field_flag_dg_display_shown();
    // The cursor alone is enough here; the value need not be in editing. The two label lines stand
    // 13 rows apart.
    if (c.editing && c.edit_slot == c.slot) {
        const FontId f = font_for_size(10);
        const FieldIdInfo& info = field_id_info(id);
        draw_text_centred(c.overlay, SCREEN_W, SCREEN_H, f, c.x, c.y + 5, c.label_colour, info.label);
        draw_text_centred(c.overlay, SCREEN_W, SCREEN_H, f, c.x, c.y + 18, c.label_colour, info.label_2);
    }
}

// The altitude as a value (id 10 off the attitude page).
void altitude_value_field(FieldContext& c)
{
    draw_label(c, field_id_info(FIELD_BARO_ALT).label_2);
    const int32_t alt = demo_any() ? demo_indicated_alt_get() : dev_indicated_alt();
    const bool sure = demo_any() || dev_air_data_valid();
    // An altitude without valid air data is still drawn, in grey, where other fields would show
    // dashes.
    draw_split(c, alt_text(alt), -7, 18, sure ? c.colour : GREY_UNSURE);
}

void selected_alt_field(FieldContext& c)
{
    draw_label(c, field_id_info(FIELD_SET_ALT).label);
    const int32_t sel = selected_alt_ft();
    const int32_t d = current_altitude_ft() - sel;
    // Both ends count as reached: with 5000 selected, 4900 to 5100 ft is green and 4899 is white.
    // The edit colour below overrides either one.
    Pixel colour = d >= -SALT_NEAR_FT && d <= SALT_NEAR_FT ? SALT_REACHED : SALT_AWAY;
    if (c.edit_value && c.edit_slot == c.slot)
        colour = c.edit_colour;
    // Below 10,000 ft salt_text gives r -5, so the right edges fall at c.x - 7 and c.x + 18, the
    // same columns as in the altitude field.
    draw_split(c, salt_text(sel), -2, 23, colour);
}

void vertical_speed_field(FieldContext& c)
{
    draw_label(c, field_id_info(FIELD_VERT_SPD).label);
    float fpm = 0.0f;
    if (demo_1())
        fpm = static_cast<float>(demo_vs_get());
    else if (dev_vs_valid())
        fpm = dev_vs();
    else
        return draw_missing(c);
    // The value is bounded before the cast because converting a float outside the integer's range
    // is undefined. A reading that is not finite shows as 0.
    const VsText v = vs_text(std::isfinite(fpm) ? static_cast<int32_t>(std::fmax(-1.0e6f, std::fmin(fpm, 1.0e6f))) : 0);
    if (!v.split)
        return draw_value(c, v.whole.text, SHADOW_SOLID, c.colour);
    // Split form, for example "+1" and "400" at 1400 ft/min. The thousands are centred 15 columns
    // left of the field and the hundreds 8 right and two rows higher, each over its own shadow.
    const int y = c.y + VALUE_DROP;
    const FontId big = font_for_size(20), small = font_for_size(14);
    draw_text_centred(c.overlay, SCREEN_W, SCREEN_H, big, c.x - 14, y + 1, SHADOW_SOFT, v.parts.thousands);
    draw_text_centred(c.overlay, SCREEN_W, SCREEN_H, big, c.x - 15, y, c.colour, v.parts.thousands);
    draw_text_centred(c.overlay, SCREEN_W, SCREEN_H, small, c.x + 9, c.y + 17, SHADOW_SOFT, v.parts.rest);
    draw_text_centred(c.overlay, SCREEN_W, SCREEN_H, small, c.x + 8, c.y + 16, c.colour, v.parts.rest);
}

void oat_field(FieldContext& c)
{
    // The one setting picks both the label and the unit of the text, so the two cannot disagree.
    // The reading is passed on in Celsius and oat_text converts it.
    const bool f = param_get(PARAM_TEMP_UNITS) == 1;
    const FieldIdInfo& info = field_id_info(FIELD_OAT);
    draw_label(c, f ? info.label_2 : info.label);
    float oat = 0.0f;
    if (demo_any())
        oat = demo_oat_get();
    else if (dev_oat_fitted() && dev_oat_valid())
        oat = dev_oat();
    else
        return draw_missing(c);
    draw_value(c, oat_text(oat, f).text, SHADOW_SOFT, c.colour);
}

void density_alt_field(FieldContext& c)
{
    draw_label(c, field_id_info(FIELD_DALT).label);
    if (!demo_any() && !dev_dalt_valid())
        return draw_missing(c);
    draw_split(c, dalt_text(demo_any() ? demo_density_alt_get() : dev_density_alt()), -7, 18, c.colour);
}

void waypoint_field(FieldContext& c)
{
    char id[WPT_CHARS + 1] = {};
    const char* source = nullptr;
    if (demo_nav_in_use())
        source = demo_waypoint_get();
    else if (gps_nav_waypoint_valid())
        source = gps_nav_waypoint_id();
    // strncpy writes no terminator when the source has five or more characters. The buffer starts
    // zeroed and its sixth byte is never written, so the text still ends.
    if (source != nullptr)
        std::strncpy(id, source, WPT_CHARS);
    draw_label(c, field_id_info(FIELD_GPS_WPT).label);
    if (source == nullptr)
        return draw_missing(c);
    draw_value(c, id, SHADOW_SOLID, c.colour);
}

void baro_field(FieldContext& c)
{
    draw_label(c, field_id_info(FIELD_BARO).label);
    Pixel colour = c.colour;
    // Grey needs all three: no change of the setting, no valid air data and no editing of this
    // slot. During editing c.colour already holds the edit colour.
    if (!baro_changed() && !dev_air_data_valid() && !(c.edit_value && c.edit_slot == c.slot))
        colour = GREY_UNSURE;
    draw_value(c, baro_text(baro_setting_hundredths(), baro_units_hpa()).text, SHADOW_SOFT, colour, true);
}

void small_value_field(FieldContext& c, uint16_t id)
{
    FieldText t;
    bool have = true;
    float v = 0.0f;
    switch (id) {
    case FIELD_HDG: heading_text(t.text, sizeof t.text, dev_heading()); break;
    case FIELD_BUS_VOLTS: t = bus_volts_text(dev_bus_volts()); break;
    case FIELD_GLOAD: t = gload_text(demo_1() ? demo_g_get() : dev_load_factor()); break;
    case FIELD_MAG_HDG:
        have = mag_heading_valid();
        if (have)
            heading_text(t.text, sizeof t.text, mag_heading_deg());
        break;
    case FIELD_TAS:
        have = demo_any() || dev_tas_valid();
        if (have)
            t = speed_text(demo_any() ? demo_tas_get() : dev_tas(), param_get(PARAM_TAS_UNITS) == 1);
        break;
    case FIELD_GPS_DIST:
        // Reading the demonstration's distance or track moves the route on
        // (and the track reads the heading bug), so they are read only when
        // the demonstration is shown.
        have = demo_nav_in_use() ? (v = demo_distance_get(), true)
                                 : nav_value(0.0f, gps_nav_distance_valid(), gps_nav_distance_nm, &v);
        if (have)
            t = distance_text(v);
        break;
    case FIELD_GPS_GS:
        have = nav_value(demo_ground_speed_get(), gps_nav_ground_speed_valid(),
                         [] { return static_cast<float>(gps_nav_ground_speed_kt()); }, &v);
        if (have)
            t = speed_text(v, param_get(PARAM_IAS_UNITS) == 1);
        break;
    case FIELD_GPS_TRK:
        have = demo_nav_in_use() ? (v = demo_track_get(), true)
                                 : nav_value(0.0f, gps_nav_track_valid(), gps_nav_track_deg, &v);
        if (have)
            t = gps_direction_text(v);
        break;
    case FIELD_GPS_XTE:
        have = nav_value(demo_xte_get(), gps_nav_xtk_valid(), gps_nav_xtk_nm, &v);
        if (have)
            t = xte_text(v);
        break;
    case FIELD_GPS_DTRK:
        have = nav_value(demo_desired_track_get(), gps_nav_desired_track_valid(), gps_nav_desired_track_deg, &v);
        if (have)
            t = gps_direction_text(v);
        break;
    case FIELD_GPS_BRG:
        have = nav_value(demo_bearing_get(), gps_nav_bearing_valid(), gps_nav_bearing_deg, &v);
        if (have)
            t = gps_direction_text(v);
        break;
    default: return;
    }
    draw_value_field(c, id, have ? &t : nullptr, SHADOW_SOLID);
}

void slot_frame_draw(const FieldContext& c)
{
    // Centres the sprite on the field's column, moved by dx, with its top 12 rows above c.y.
    auto centred = [&](int sprite, int dx) {
        const Sprite& s = sprite_get(sprite);
        draw_sprite(c.background, s, c.x - s.width / 2 + dx, c.y - 12);
    };
    // The frame depends on the slot, not on the id in it. On the attitude page slots 0 and 8 have
    // frames at fixed places, and 2 and 6 use the tall one.
    if (c.mode == MODE_ATTITUDE) {
        switch (c.slot) {
        case 0: return draw_sprite(c.background, sprite_get(SPRITE_FRAME_LEFT), 53, 75);
        case 8: return draw_sprite(c.background, sprite_get(SPRITE_FRAME_RIGHT), 196, 75);
        case 2: return centred(SPRITE_FRAME_TALL, -5);
        case 6: return centred(SPRITE_FRAME_TALL, 2);
        default: break;
        }
    }
    centred(SPRITE_FRAME_SMALL, 0);
}

} // namespace

void fields_init() { s_fields = Fields{}; }

bool field_theme_for_style(int32_t style, FieldTheme* out)
{
    // Nothing is written for an unknown style, which lets fields_draw ignore the result and go on
    // with the theme it has.
    if (style < 0 || style > 2)
        return false;
    *out = THEMES[style];
    return true;
}

void field_draw(uint16_t id, FieldContext& c)
{
    switch (id) {
    case FIELD_GPS_TRK_TAPE: return heading_tape_field(c, true);
    case FIELD_DG_HDG_TAPE: return heading_tape_field(c, false);
    case FIELD_HDG_ROSE:
    case FIELD_GPS_HSI:
    case FIELD_GPS_ARC: return main_heading_field(c, id);
    case FIELD_IAS: return airspeed_scale_draw(c);
    // The same id has two forms: the box at its fixed place on the attitude page, and an ordinary
    // split value at the slot's place elsewhere.
    case FIELD_BARO_ALT: return c.mode == MODE_ATTITUDE ? altitude_box_draw(c) : altitude_value_field(c);
    case FIELD_AOA: return aoa_gauge_draw(c);
    case FIELD_V_TREND: return vs_trend_draw(c);
    case FIELD_G_LOAD_LEFT: return g_gauge_draw(c, false);
    case FIELD_G_LOAD_RIGHT: return g_gauge_draw(c, true);
    case FIELD_SET_ALT: return selected_alt_field(c);
    case FIELD_VERT_SPD: return vertical_speed_field(c);
    case FIELD_OAT: return oat_field(c);
    case FIELD_DALT: return density_alt_field(c);
    case FIELD_GPS_WPT: return waypoint_field(c);
    case FIELD_BARO: return baro_field(c);
    default: return small_value_field(c, id);
    }
}

void fields_draw(Pixel* overlay, Pixel* background)
{
    // This comes before any field is drawn, since the fields raise flags as they go, and before
    // the mode test, so it also runs on pages without fields.
    field_flags_frame_start();
    FieldContext c;
    c.style = param_get(PARAM_UI_STYLE);
    field_theme_for_style(c.style, &s_fields.theme);
    c.overlay = overlay;
    c.background = background;
    c.label_colour = s_fields.theme.label;
    c.value_colour = s_fields.theme.value;
    c.tape_colour = s_fields.theme.tape;
    c.mode = display_mode();
    c.editing = field_editor_editing();
    c.edit_slot = field_editor_cursor_slot();
    c.edit_value = field_editor_value_editing();

    const bool attitude = c.mode == MODE_ATTITUDE;
    if (!attitude && c.mode != MODE_HEADING)
        return;
    // With the GPS arc in the main slot of the heading page, every slot of the page moves to its
    // arc position, not just the main one.
    const bool arc = !attitude && field_current_slot(c.mode, HEADING_MAIN_SLOT) == FIELD_GPS_ARC;
    const FontId value_font = font_for_size(attitude ? 20 : 14);

    for (int n = 0; n < field_slot_count(c.mode); ++n) {
        const int slot = field_slot_in_drawing_order(c.mode, n);
        const FieldSlot* s = field_slot(c.mode, slot);
        // The baro setting always stands under the altitude box.
        const uint16_t id = field_editor_shown_id(c.mode, slot);
        c.slot = slot;
        const bool editing_this = c.edit_value && c.edit_slot == slot;
        // The edit colour wins over the theme. Otherwise the tape colour applies only to airspeed
        // and altitude on the attitude page.
        if (editing_this)
            c.colour = c.edit_colour;
        else if (!attitude)
            c.colour = c.value_colour;
        else
            c.colour = id == FIELD_IAS || id == FIELD_BARO_ALT ? c.tape_colour : c.value_colour;
        c.x = arc ? s->arc_x : s->x;
        c.y = arc ? s->arc_y : s->y;
        c.font = value_font;
        if (id == FIELD_GPS_WPT)
            c.font = font_for_size(param_get(PARAM_UI_FONT) == 1 ? 10 : 14);
        // The frame marks the cursor even when the value is not being edited, and goes to the
        // background before the field is drawn.
        if (c.editing && c.edit_slot == slot)
            slot_frame_draw(c);
        if (id == FIELD_SET_ALT)
            field_flag_set_alt_shown(ap_active());
        // With the tape slot empty no tape runs to set the bug flag, so it is cleared here.
        if (attitude && slot == ATTITUDE_TAPE_SLOT && id == FIELD_NONE)
            field_flag_bug_visible_set(false);
        // An id outside the table draws no field, but the frame above and the arrows below do not
        // depend on this test.
        if (id < FIELD_ID_COUNT)
            field_draw(id, c);
        if (editing_this) {
            // An arrow towards each side that has another id the slot may
            // hold with this installation.
            const FieldIdNeighbours n = field_editor_id_neighbours(c.mode, slot);
            // This n hides the loop's counter of the same name inside this block; the counter
            // itself is not changed.
            value_box_show_decrease(n.below);
            value_box_show_increase(n.above);
        }
    }
}
