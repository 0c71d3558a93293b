#include "nav/traffic_page.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

#include "device/param_store.h"
#include "device/sim_devices.h"
#include "flightdata/demo_data.h"
#include "frame/page_framework.h"
#include "gfx/blend.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "gfx/point_splat.h"
#include "gfx/sprites.h"
#include "gps/track_stabilisation.h"
#include "link/link_status.h"
#include "nav/hsi_arc.h"
#include "nav/set_value_overlays.h"
#include "nav/traffic_cache.h"
#include "util/bit_cast.h"
#include "util/format.h"
#include "util/trig.h"
#include "util/vec_math.h"

static TrafficPageState s_page;

namespace {

constexpr std::array<int32_t, TRAFFIC_RANGE_COUNT> RANGES_NM = {1, 2, 5, 10, 15, 20, 30, 40};
constexpr std::array<float, 3> RING_RADII_PX = {50.0f, 100.0f, 150.0f};
constexpr float PI_F = 3.1415927f;
constexpr float DEG_TO_RAD = PI_F / 180.0f;

// Velocity vectors beyond this distance are drawn only for the selected target.
constexpr float VECTOR_RANGE_NM = 20.0f;
constexpr float VECTOR_START_PX = 10.0f;
constexpr float VECTOR_PX_PER_KT = 1.0f / 6.0f;
// A climb or descent at this rate or more shows the trend arrow.
constexpr int32_t TREND_FPM = 500;
constexpr int32_t HIGHLIGHT_RADIUS = 12;
constexpr int32_t PULSE_LOW = 80;
constexpr int32_t PULSE_HIGH = 208;

constexpr Pixel RING_COLOUR = 0xFF404040;
constexpr Pixel LABEL_COLOUR = 0xFF808080;
constexpr Pixel AIRBORNE_COLOUR = 0xFF00FDFD;
constexpr Pixel GROUND_COLOUR = 0xFFEEC187;
constexpr Pixel VECTOR_COLOUR = 0xFF00AD8D;
constexpr Pixel BAND_FILL = 0xDD000000;
constexpr Pixel BAND_EDGE = 0x99808080;
constexpr Pixel ARC_COLOUR = 0xFFB0B0B0;
constexpr Pixel ARC_COLOUR_VINTAGE = 0xFFD0B04E;
constexpr int32_t STYLE_VINTAGE = 2;

// The heading arc (the heading page's arc scale) turns a quarter of the way
// to the track each frame.
constexpr float ARC_SMOOTHING = 0.25f;

const char* const EMERGENCY_NAMES[] = {"", "GEN", "MED", "FUEL", "COMM", "INTF", "DOWN", "LINK"};
const char* const EMITTER_NAMES[] = {
    "----", "Light", "Small", "Large", "Hi-Vortex", "Heavy", "Hi-Maneuvr", "Rotorcraft",
    "", "Glider", "Balloon", "Parachute", "Ultralight", "", "UAV", "Space",
    "", "Sfc-Emerg", "Sfc-Svc", "Obst-Point", "Obst-Clust", "Obst-Line",
};

bool has(const TrafficRecord& r, uint32_t bit) { return (r.valid_flags & bit) != 0; }

SplatSurface surface(Pixel* p) { return SplatSurface{p, SCREEN_W, SCREEN_H}; }

// The rows above the bottom bar: a target whose symbol would reach under
// the bar is hidden there, so it is not drawn, not shown and not selectable,
// as at the display's edges.
SplatSurface target_surface(Pixel* p) { return SplatSurface{p, SCREEN_W, bottom_bar_top()}; }

SymbolImage symbol(int sprite)
{
    const Sprite& s = sprite_get(sprite);
    return SymbolImage{s.pixels, s.width, s.height};
}

int to_int(float v) { return static_cast<int>(std::lround(v)); }

// A target's offsets from the own aircraft: east and south, nm.
bool screen_offsets(const TrafficRecord& own, const TrafficRecord& target, float* east, float* south)
{
    if (!has(own, TRF_POSITION) || !has(target, TRF_POSITION))
        return false;
    *east = traffic_east_offset_nm(own, target);
    *south = -traffic_north_offset_nm(own, target);
    return true;
}

// Offsets turned to the direction at the top and scaled to the range.
bool screen_position(float e, float s, float range_nm, float up_deg, float* x, float* y)
{
    const float b = -up_deg * DEG_TO_RAD;
    const float c = trig_cos(b);
    const float n = trig_sin(b);
    *x = TRAFFIC_CENTRE_X + TRAFFIC_OUTER_RING_PX * (e * c - s * n) / range_nm;
    *y = TRAFFIC_CENTRE_Y + TRAFFIC_OUTER_RING_PX * (s * c + e * n) / range_nm;
    return std::isfinite(*x) && std::isfinite(*y);
}

void text_centred(Pixel* layer, int size, int x, int y, Pixel c, const char* text)
{
    draw_text_centred(layer, SCREEN_W, SCREEN_H, font_for_size(size), x, y, c, text);
}

float range_of_page() { return static_cast<float>(traffic_range_nm(s_page.range_index)); }

// ---------------------------------------------------------------------------
// Rings, own aircraft, status

void rings_draw(Pixel* background)
{
    for (float r : RING_RADII_PX)
        draw_point_circle(surface(background), RING_COLOUR, TRAFFIC_CENTRE_X, TRAFFIC_CENTRE_Y, r);
    const int32_t range = traffic_range_nm(s_page.range_index);
    static constexpr int LABEL_X[3] = {15, 65, 115};
    static constexpr int LABEL_Y[3] = {190, 180, 170};
    for (int ring = 0; ring < 3; ++ring) {
        char text[8];
        traffic_ring_label(range, ring, text, sizeof text);
        text_centred(background, 10, LABEL_X[ring], LABEL_Y[ring], LABEL_COLOUR, text);
    }
}

void own_aircraft_draw(Pixel* background, int32_t sprite)
{
    const Sprite& own = sprite_get(sprite);
    draw_sprite(background, own, 161 - own.width / 2, 161 - own.height / 2);
    fill_rect(background, SCREEN_W, SCREEN_H, 160, 20, 161, 164 - own.height / 2, COLOUR_GREY_80);
}

// The still background: black, the rings, their labels and the own aircraft
// (link status 2 and 3 show the aircraft, anything else the small marker),
// drawn again only when one of them changes.
void backdrop_draw(Pixel* background, uint8_t status)
{
    const int32_t own = status == 2 || status == 3 ? SPRITE_OWNSHIP_WHITE : SPRITE_BALL_WHITE;
    const TrafficBackdropKey key{s_page.range_index, own, font_for_size(10)};
    if (traffic_backdrop_restore(background, key))
        return;
    gfx_fill_rect(background, 0, 0, SCREEN_W, SCREEN_H, COLOUR_BLACK);
    rings_draw(background);
    own_aircraft_draw(background, own);
    traffic_backdrop_keep(background, key);
}

// What the status line says; false when no targets are drawn.
bool status_draw(Pixel* overlay, uint8_t status)
{
    constexpr int X = 163;
    constexpr int STATUS_Y = 135;
    constexpr int COUNT_Y = 185;
    switch (status) {
    case 0:
        text_centred(overlay, 10, X, STATUS_Y, COLOUR_YELLOW, "NO DATA");
        return false;
    case 1:
        text_centred(overlay, 10, X, STATUS_Y, COLOUR_YELLOW, "NO GPS");
        if (!s_page.select_mode) {
            const uint16_t count = traffic_store().active_count;
            if (count == 0) {
                text_centred(overlay, 10, X, COUNT_Y, COLOUR_GREEN, "NO TRAFFIC");
            } else {
                char text[24];
                format_into(text, sizeof text, "%d AIRCRAFT", static_cast<int32_t>(count));
                text_centred(overlay, 10, X, COUNT_Y, COLOUR_YELLOW, text);
            }
        }
        return false;
    case 2:
        text_centred(overlay, 10, X, STATUS_Y, COLOUR_YELLOW, "NO ALTITUDE");
        return true;
    case 3:
        if (!s_page.heading_ok)
            text_centred(overlay, 10, X, STATUS_Y, COLOUR_YELLOW, "NO GPS HDG");
        return true;
    default:
        text_centred(overlay, 10, X, STATUS_Y, COLOUR_YELLOW, "UNKNOWN TRAFFIC STATUS");
        return false;
    }
}

// ---------------------------------------------------------------------------
// Targets

// traffic_screen_position, with the offsets from the own aircraft (the
// costly part) kept per target while both positions stay.
bool target_place(const TrafficRecord& own, const TrafficRecord& t, float range_nm, float* x, float* y)
{
    TrafficPlaceKey key;
    key.own_known = has(own, TRF_POSITION);
    key.known = has(t, TRF_POSITION);
    key.own_latitude = own.latitude;
    key.own_longitude = own.longitude;
    key.latitude = t.latitude;
    key.longitude = t.longitude;
    bool known = false;
    float east = 0.0f, south = 0.0f;
    if (!traffic_offsets_find(t.index, key, &known, &east, &south)) {
        known = screen_offsets(own, t, &east, &south);
        traffic_offsets_keep(t.index, key, known, east, south);
    }
    return known && screen_position(east, south, range_nm, s_page.track_up_deg, x, y);
}

bool is_selected(const TrafficRecord& t) { return s_page.selected_address != 0 && t.address == s_page.selected_address; }

Pixel target_colour(const TrafficRecord& t)
{
    const bool alert = has(t, TRF_ALERT_STATUS) && t.alert_status == 1;
    const bool emergency = has(t, TRF_EMERGENCY) && t.emergency_code != 0;
    if (alert || emergency)
        return COLOUR_YELLOW;
    return has(t, TRF_AIRBORNE) && t.airborne ? AIRBORNE_COLOUR : GROUND_COLOUR;
}

// Whole degrees the symbol turns from straight up; the hollow arrow points
// along the target's true track or heading, the diamond of a target without
// one stays upright on the ground (turned against the page's direction). A
// magnetic direction is never drawn as a true one: the link turns it into a
// true heading where the magnetic model has a declination.
int32_t symbol_angle(const TrafficRecord& t, float up, bool* directional)
{
    *directional = has(t, TRF_TRACK);
    if (*directional)
        return static_cast<int32_t>(std::lround(static_cast<float>(t.track_deg) - up));
    return static_cast<int32_t>(std::lround(-up));
}

// A symbol centred on the whole pixel (x, y), turned by whole degrees;
// false when it does not fit the surface.
bool symbol_draw(const SplatSurface& s, int32_t sprite, Pixel colour, int32_t x, int32_t y, int32_t degrees)
{
    if (const TurnedSymbol* turned = traffic_turned_symbol(sprite, degrees))
        return turned_symbol_draw_at(s, *turned, x, y, colour);
    return draw_symbol_rotated(s, s, symbol(sprite), colour, static_cast<float>(x), static_cast<float>(y),
                               static_cast<float>(degrees));
}

void trend_draw(Pixel* overlay, const TrafficRecord& t, Pixel colour, int32_t x, int32_t y)
{
    if (!has(t, TRF_VERTICAL_SPEED))
        return;
    if (t.vertical_speed_fpm >= TREND_FPM)
        symbol_draw(target_surface(overlay), SPRITE_TRAFFIC_TREND_ARROW, colour, x, y, 0);
    else if (t.vertical_speed_fpm <= -TREND_FPM)
        symbol_draw(target_surface(overlay), SPRITE_TRAFFIC_TREND_ARROW, colour, x, y, 180);
}

void vector_draw(Pixel* overlay, const TrafficRecord& t, int32_t ix, int32_t iy, int32_t angle)
{
    const float x = static_cast<float>(ix);
    const float y = static_cast<float>(iy);
    if (!(has(t, TRF_AIRBORNE) && t.airborne) || !has(t, TRF_GROUND_SPEED) || t.ground_speed_kt <= 0)
        return;
    if (!is_selected(t) && !(t.distance_nm <= VECTOR_RANGE_NM))
        return;
    const float a = static_cast<float>(angle) * DEG_TO_RAD;
    const float dx = trig_sin(a);
    const float dy = -trig_cos(a);
    const float end = VECTOR_START_PX + static_cast<float>(t.ground_speed_kt) * VECTOR_PX_PER_KT;
    draw_point_line(surface(overlay), x + VECTOR_START_PX * dx, y + VECTOR_START_PX * dy, x + end * dx,
                    y + end * dy, VECTOR_COLOUR);
}

// The altitude tag above the symbol (below for traffic under the own
// aircraft) and "EMRG" on the other side.
void tags_draw(Pixel* overlay, const TrafficRecord& t, Pixel colour, int32_t x, int32_t y, bool rel_known,
               int32_t relative_ft)
{
    const Sprite& arrow = sprite_get(SPRITE_TRAFFIC_CHEVRON);
    const int tx = x + arrow.width / 2;
    const int above = y - arrow.height / 2 - 8;
    const int below = y + arrow.height / 2 + 8;
    bool tag_below = false;
    if (rel_known) {
        char tag[16];
        traffic_altitude_tag(relative_ft, tag, sizeof tag);
        tag_below = tag[0] == '-';
        text_centred(overlay, 10, tx, tag_below ? below : above, colour, tag);
    }
    if (has(t, TRF_EMERGENCY) && t.emergency_code != 0)
        text_centred(overlay, 10, tx, tag_below ? above : below, colour, "EMRG");
}

// Draws one target; false when it is not drawn (out of range, hidden,
// filtered out, or its symbol would cross the display edge).
bool target_draw(Pixel* overlay, TrafficRecord& t, float range_nm)
{
    if (!(t.distance_nm <= range_nm))
        return false;
    const uint32_t own_address = traffic_own_address();
    if (traffic_hides_own() && has(t, TRF_ADDRESS) && own_address != 0 && t.address == own_address)
        return false;
    const TrafficRecord& own = ownship();
    float x = 0.0f, y = 0.0f;
    if (!target_place(own, t, range_nm, &x, &y))
        return false;
    int kind = REL_ALT_NONE;
    const int32_t relative = traffic_relative_altitude(&own, &t, &kind);
    const bool rel_known = kind != REL_ALT_NONE;
    if (!is_selected(t) && !traffic_filter_shows(rel_known, relative))
        return false;

    const Pixel colour = target_colour(t);
    bool directional = true;
    const int32_t angle = symbol_angle(t, s_page.track_up_deg, &directional);
    const int32_t sprite = directional ? SPRITE_TRAFFIC_CHEVRON : SPRITE_TRAFFIC_DIAMOND;
    // A target stands on the nearest whole pixel, its symbol turned by
    // whole degrees: symbol, trend arrow, vector and tags move together.
    const int32_t ix = to_int(x);
    const int32_t iy = to_int(y);
    if (!symbol_draw(target_surface(overlay), sprite, colour, ix, iy, angle))
        return false;
    trend_draw(overlay, t, colour, ix + 12, iy);
    // A target without a direction has no velocity vector either.
    if (directional)
        vector_draw(overlay, t, ix, iy, angle);
    tags_draw(overlay, t, colour, ix, iy, rel_known, relative);
    return true;
}

// The pulsing disc under the selected target, when it was shown in the
// last frame.
void highlight_draw(Pixel* overlay, float range_nm)
{
    const TrafficRecord* sel = s_page.selected_address != 0 ? traffic_find_by_address(s_page.selected_address) : nullptr;
    float x = 0.0f, y = 0.0f;
    if (sel != nullptr && sel->shown &&
        target_place(ownship(), *sel, range_nm, &x, &y)) {
        const uint32_t g = static_cast<uint32_t>(s_page.pulse_level);
        const Pixel grey = 0x99000000u | g << 16 | g << 8 | g;
        fill_circle(overlay, SCREEN_W, SCREEN_H, to_int(x), to_int(y), HIGHLIGHT_RADIUS, grey);
    }
}

// The highlight's pulse runs on every frame.
void pulse_step()
{
    s_page.pulse_level += s_page.pulse_step;
    if (s_page.pulse_level >= PULSE_HIGH)
        s_page.pulse_step = -std::abs(s_page.pulse_step);
    else if (s_page.pulse_level <= PULSE_LOW && s_page.pulse_step < 0)
        s_page.pulse_step = -s_page.pulse_step;
}

void targets_draw(Pixel* overlay, bool drawn)
{
    // The highlight and the targets come only with link status 2 and 3.
    s_page.shown_count = 0;
    if (!drawn) {
        // Nothing drawn, nothing to select.
        for (TrafficRecord* t = traffic_first(); t != nullptr; t = traffic_next(t))
            t->shown = 0;
        return;
    }
    const float range = range_of_page();
    highlight_draw(overlay, range);
    for (TrafficRecord* t = traffic_first(); t != nullptr; t = traffic_next(t)) {
        t->shown = target_draw(overlay, *t, range) ? 1 : 0;
        s_page.shown_count += t->shown;
    }
}

// The status line, the highlight and the targets over it: drawn afresh
// when anything they show changed since the frame before, else copied in as
// kept (the overlay is clear here: the frame starts with it clear).
void status_and_targets_draw(Pixel* overlay, uint8_t status)
{
    const TrafficMenuState& menu = traffic_menu_state();
    TrafficTargetsKey key;
    key.store_changes = traffic_store_changes();
    key.status = status;
    key.heading_ok = s_page.heading_ok;
    key.select_mode = s_page.select_mode;
    key.selected_address = s_page.selected_address;
    key.pulse_level = s_page.selected_address != 0 ? s_page.pulse_level : 0;
    key.range_index = s_page.range_index;
    key.up = bit_cast_of<uint32_t>(s_page.track_up_deg);
    key.font = font_for_size(10);
    key.hide_own = traffic_hides_own();
    key.own_address = traffic_own_address();
    key.above_limit_ft = menu.above_limit_ft;
    key.below_limit_ft = menu.below_limit_ft;
    key.sprite_loads = sprites_load_count();
    if (traffic_targets_restore(overlay, key, &s_page.shown_count))
        return;
    targets_draw(overlay, status_draw(overlay, status));
    traffic_targets_drawn(overlay, key, s_page.shown_count);
}

// ---------------------------------------------------------------------------
// Direction and heading arc

// The direction at the top: the link's ownship track whenever the link
// gives one (the arc prefers the magnetic one), whatever DEMO MODE says; the
// demonstration track stands in only without it. With TRAK STAB the gyro's
// turn since the last ownship report carries the link's track on between
// reports.
void direction_update(float* arc_raw, bool* ok)
{
    const TrafficRecord& own = ownship();
    const bool from_link = has(own, TRF_TRACK);
    float up = 0.0f;
    float arc = 0.0f;
    *ok = false;
    if (from_link) {
        up = static_cast<float>(own.track_deg);
        arc = has(own, TRF_MAG_TRACK) ? static_cast<float>(own.mag_track_deg) : up;
        *ok = true;
    } else if (demo_nav_in_use()) {
        up = arc = demo_track_get();
        *ok = true;
    }

    if (param_get(PARAM_TRAK_STAB) != 0 && from_link) {
        const float stabilised = track_stabilise(STAB_TRAFFIC, up, dev_heading());
        // The arc turns with the targets.
        arc += track_stabilisation().traffic_turn_since_fix;
        up = stabilised;
    } else {
        track_stabilise_stop(STAB_TRAFFIC);
    }
    s_page.track_up_deg = *ok ? wrap360(up) : 0.0f;
    *arc_raw = *ok ? wrap360(arc) : 0.0f;
}

void arc_draw(Pixel* overlay, bool ok)
{
    Pixel colour = param_get(PARAM_UI_STYLE) == STYLE_VINTAGE ? ARC_COLOUR_VINTAGE : ARC_COLOUR;
    if (!ok)
        colour = COLOUR_YELLOW;
    arc_compass_draw(overlay, s_page.arc_direction_deg, colour);
}

void direction_and_arc_draw(Pixel* overlay)
{
    float raw = 0.0f;
    bool ok = false;
    direction_update(&raw, &ok);
    s_page.heading_ok = ok;
    s_page.arc_direction_deg =
        wrap360(s_page.arc_direction_deg + ARC_SMOOTHING * wrap180(raw - s_page.arc_direction_deg));
    arc_draw(overlay, ok);
}

// ---------------------------------------------------------------------------
// Selection band

} // namespace

void traffic_band_distance_text(const TrafficRecord& own, const TrafficRecord& t, char* out, size_t size)
{
    const float d = t.distance_nm;
    // One decimal below 10 nm, decided on the rounded value: 9.96 nm is
    // "10nm", not a "10.0nm" too wide for its place before the altitude.
    const int32_t tenths = d >= 0.0f && d <= 999.0f ? static_cast<int32_t>(std::lround(d * 10.0f)) : -1;
    if (!has(own, TRF_POSITION) || !has(t, TRF_POSITION) || tenths < 0) {
        format_into(out, size, "---nm");
    } else if (tenths < 100) {
        format_into(out, size, "%d.%dnm", tenths / 10, tenths % 10);
    } else {
        format_into(out, size, "%dnm", static_cast<int32_t>(std::lround(d)));
    }
}

namespace {

const char* emitter_name(const TrafficRecord& t)
{
    if (!has(t, TRF_EMITTER_CATEGORY) || t.emitter_category >= std::size(EMITTER_NAMES))
        return "";
    return EMITTER_NAMES[t.emitter_category];
}

const char* emergency_name(const TrafficRecord& t)
{
    if (!has(t, TRF_EMERGENCY) || t.emergency_code >= std::size(EMERGENCY_NAMES))
        return "";
    return EMERGENCY_NAMES[t.emergency_code];
}

void band_details_draw(Pixel* overlay, const TrafficRecord& t)
{
    char callsign[9];
    traffic_callsign_text(t, callsign);
    const char* name = has(t, TRF_CALLSIGN) ? callsign : "--------";
    text_centred(overlay, 10, 161, 13, COLOUR_GREY_30, name);
    text_centred(overlay, 14, 160, 12, COLOUR_CYAN, name);

    const FontId small = font_for_size(10);
    char text[24];
    traffic_band_distance_text(ownship(), t, text, sizeof text);
    draw_text(overlay, SCREEN_W, SCREEN_H, small, 58, 28, COLOUR_WHITE, text);
    const int32_t altitude = traffic_altitude_of(&t);
    if (altitude == TRAFFIC_NO_ALTITUDE)
        format_into(text, sizeof text, "---ft");
    else
        format_into(text, sizeof text, "%dft", altitude);
    draw_text(overlay, SCREEN_W, SCREEN_H, small, 97, 28, COLOUR_WHITE, text);
    if (has(t, TRF_GROUND_SPEED))
        format_into(text, sizeof text, "%dkt", t.ground_speed_kt);
    else
        format_into(text, sizeof text, "---kt");
    draw_text(overlay, SCREEN_W, SCREEN_H, small, 143, 28, COLOUR_WHITE, text);

    if (has(t, TRF_VERTICAL_SPEED) && (t.vertical_speed_fpm >= TREND_FPM || t.vertical_speed_fpm <= -TREND_FPM))
        symbol_draw(surface(overlay), SPRITE_TRAFFIC_TREND_ARROW, COLOUR_CYAN, 100, 11, t.vertical_speed_fpm >= TREND_FPM ? 0 : 180);
    text_centred(overlay, 10, 192, 35, COLOUR_YELLOW, emergency_name(t));
    text_centred(overlay, 10, 243, 35, COLOUR_WHITE, emitter_name(t));
    if (has(t, TRF_ADDRESS_TYPE) && (t.address_type == 2 || t.address_type == 3))
        text_centred(overlay, 10, 225, 16, COLOUR_WHITE, "TIS-B");
}

// The band follows the selected target while it is shown.
void band_draw(Pixel* overlay)
{
    fill_rect(overlay, SCREEN_W, SCREEN_H, 0, 0, SCREEN_W, 44, BAND_FILL);
    fill_rect(overlay, SCREEN_W, SCREEN_H, 0, 44, SCREEN_W, 46, BAND_EDGE);
    const TrafficRecord* sel = s_page.selected_address != 0 ? traffic_find_by_address(s_page.selected_address) : nullptr;
    if (sel != nullptr && sel->shown)
        band_details_draw(overlay, *sel);
    else
        text_centred(overlay, 14, 160, 12, COLOUR_YELLOW, "Select Aircraft");
}

// ---------------------------------------------------------------------------
// Events

// The next shown target from the selected one (older records for a right
// turn), or the first from the newest (oldest) end when nothing is selected
// or the selected target is gone; nothing changes when there is none.
void select_step(bool towards_newer)
{
    const TrafficRecord* sel = s_page.selected_address != 0 ? traffic_find_by_address(s_page.selected_address) : nullptr;
    const TrafficRecord* next = sel != nullptr ? traffic_next_shown(sel, towards_newer) : traffic_first_shown(towards_newer);
    if (next != nullptr)
        s_page.selected_address = next->address;
}

void selection_end()
{
    s_page.select_mode = false;
    s_page.selected_address = 0;
}

void range_step(int32_t by)
{
    s_page.range_index = std::clamp(s_page.range_index + by, 0, TRAFFIC_RANGE_COUNT - 1);
}

} // namespace

int32_t traffic_range_nm(int32_t index) { return RANGES_NM[static_cast<size_t>(std::clamp(index, 0, TRAFFIC_RANGE_COUNT - 1))]; }

void traffic_ring_label(int32_t range_nm, int32_t ring, char* out, int32_t size)
{
    const size_t n = static_cast<size_t>(size);
    if (ring == 0) {
        format_into(out, n, "%d", range_nm);
        return;
    }
    // The middle ring is two thirds of the range, the inner one a third:
    // whole miles as they are, anything else to the nearest tenth, so that
    // at 5 nm the inner ring reads 1.7 and not 1.
    const int32_t thirds = ring == 1 ? 2 : 1;
    const int32_t tenths = (20 * thirds * range_nm + 3) / 6;  // 10 x thirds x R / 3, rounded
    if (tenths % 10 == 0)
        format_into(out, n, "%d", tenths / 10);
    else
        format_into(out, n, "%d.%d", tenths / 10, tenths % 10);
}

bool traffic_screen_position(const TrafficRecord& own, const TrafficRecord& target, float range_nm, float up_deg,
                             float* x, float* y)
{
    float e = 0.0f, s = 0.0f;
    return screen_offsets(own, target, &e, &s) && screen_position(e, s, range_nm, up_deg, x, y);
}

void traffic_altitude_tag(int32_t relative_ft, char* out, int32_t size)
{
    const long hundreds = std::lround(static_cast<double>(relative_ft) / 100.0);
    format_into(out, static_cast<size_t>(size), "%c%02d", hundreds < 0 ? '-' : '+',
                static_cast<int32_t>(hundreds < 0 ? -hundreds : hundreds));
}

void traffic_page_init()
{
    s_page = TrafficPageState{};
    traffic_cache_init();
    traffic_menu_init();
    if (param_get(PARAM_TRAFFIC_SOURCE) != 0)
        param_set(PARAM_TRAFFIC_SOURCE, 0);
}

void traffic_page_draw(Pixel* overlay, Pixel* background)
{
    traffic_menu_follow_store();
    const uint8_t status = link_status();
    backdrop_draw(background, status);
    status_and_targets_draw(overlay, status);
    pulse_step();
    direction_and_arc_draw(overlay);
    if (s_page.select_mode)
        band_draw(overlay);
}

void traffic_legends_draw(Pixel* overlay)
{
    if (brightness_is_open())
        return;
    if (s_page.select_mode) {
        fill_rect(overlay, SCREEN_W, SCREEN_H, 123, 214, 198, 239, COLOUR_BLACK);
        button_legend_draw(overlay, 160, 222, COLOUR_WHITE, "< SELECT >");
        button_legend_draw(overlay, 60, 225, COLOUR_WHITE, "MENU");
        if (link_status() != 1 && s_page.shown_count == 0)
            button_legend_draw(overlay, 163, 185, COLOUR_YELLOW, "NO AIRCRAFT");
    } else if (traffic_menu_is_open()) {
        button_legend_draw(overlay, 60, 225, COLOUR_GREEN, "DONE");
        if (traffic_menu_editing_address())
            button_legend_draw(overlay, 260, 225, COLOUR_WHITE, "OK");
    } else {
        fill_rect(overlay, SCREEN_W, SCREEN_H, 125, 214, 196, 239, COLOUR_BLACK);
        button_legend_draw(overlay, 160, 222, COLOUR_WHITE, "< SCALE >");
        button_legend_draw(overlay, 60, 225, COLOUR_WHITE, "MENU");
        button_legend_draw(overlay, 238, 225, COLOUR_WHITE, "1:1");
    }
}

int32_t traffic_page_handle(int32_t event)
{
    if (traffic_menu_is_open())
        return traffic_menu_handle(event);
    switch (event) {
    case EV_KNOB_RIGHT:
        if (s_page.select_mode)
            select_step(false);
        else
            range_step(-1);
        return EV_NONE;
    case EV_KNOB_LEFT:
        if (s_page.select_mode)
            select_step(true);
        else
            range_step(1);
        return EV_NONE;
    case EV_KNOB_PUSH:
        // Selecting needs positions and altitudes: link status 3.
        if (link_status() == 3 && !s_page.select_mode)
            s_page.select_mode = true;
        else
            selection_end();
        return EV_NONE;
    default:
        return event;
    }
}

void traffic_menu_open()
{
    selection_end();
    traffic_menu_enter();
}

const TrafficPageState& traffic_page_state() { return s_page; }
