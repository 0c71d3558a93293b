#include "fields/tapes_gauges.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "device/param_store.h"
#include "device/sim_devices.h"
#include "flightdata/alerts.h"
#include "flightdata/demo_data.h"
#include "frame/field_text.h"
#include "gfx/blend.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "gfx/sprites.h"
#include "nav/set_value_overlays.h"

namespace {

constexpr Pixel SHADOW = COLOUR_GREY_30;
constexpr Pixel RED = 0xFFFF0000, RED_VINTAGE = 0xFFA00000;
constexpr Pixel YELLOW = 0xFFFFFF00, YELLOW_VINTAGE = 0xFFA0A000;
constexpr Pixel GREEN_BAND = 0xFF00A000;
constexpr Pixel GREY_BAND = 0xFF404040;
constexpr Pixel FLAP_WHITE = 0xFFFFFFFF, FLAP_VINTAGE = 0xFFB0B0B0;
constexpr Pixel BLUE = 0xFF0000FF, BLUE_VINTAGE = 0xFF0000A0;
constexpr Pixel GAUGE_GREY = 0xFF808080, GAUGE_VINTAGE = 0xFFD0B04E;
constexpr Pixel G_NORMAL = 0xFFD0B04E;
constexpr int32_t STYLE_VINTAGE = 2;

constexpr FontId LABEL_FONT_SMALL = 5; // the gauge labels use font 5 in both families
constexpr int32_t IAS_MIN_SHOWN = 35;  // below this the airspeed reads 0
// Above this the readout shows dashes, unless a demonstration runs. The limit counts in the unit
// shown, knots or miles per hour.
constexpr int32_t IAS_MAX_SHOWN = 400;
constexpr float GAUGE_RADIUS = 75.0f;  // the G gauge and the trend arc

// Airspeed, altitude, load factor and vertical speed take demonstration values in mode 1 only; the
// angle of attack takes them in any mode.
bool demo_1() { return demo_mode_in_force() == 1; }
bool any_demo() { return demo_mode_in_force() != 0; }
bool vintage(const FieldContext& c) { return c.style == STYLE_VINTAGE; }

void text_shadowed_centred(Pixel* layer, FontId f, int x, int y, Pixel c, const char* t)
{
    draw_text_centred(layer, SCREEN_W, SCREEN_H, f, x + 1, y + 1, SHADOW, t);
    draw_text_centred(layer, SCREEN_W, SCREEN_H, f, x, y, c, t);
}

void text_shadowed_right(Pixel* layer, FontId f, int x, int y, Pixel c, const char* t)
{
    draw_text_right(layer, SCREEN_W, SCREEN_H, f, x + 1, y + 1, SHADOW, t);
    draw_text_right(layer, SCREEN_W, SCREEN_H, f, x, y, c, t);
}

void sprite_at(Pixel* layer, int id, int x, int y) { draw_sprite(layer, sprite_get(id), x, y); }

// Rounds to the nearest whole number, halves away from zero. The G gauge uses plain casts instead,
// which truncate.
int iround(float x) { return static_cast<int>(std::lround(x)); }

// Finite or 0, so that a damaged reading draws as nothing rather than
// walking a pointer off the display.
float finite_or_zero(float x) { return std::isfinite(x) ? x : 0.0f; }

// The bounds are applied before the cast, so the float always fits the integer. A reading that is
// not finite becomes 0, which lies inside the bounds both callers give.
int32_t clamp_to_int(float x, float lo, float hi) { return static_cast<int32_t>(std::clamp(finite_or_zero(x), lo, hi)); }

} // namespace

static TapesGauges s_tg;

void airspeed_scale_init()
{
    // Clears the whole record, so the remembered altitude thousands and the box width start afresh
    // as well.
    s_tg = TapesGauges{};
    // Row k is the arc's point at d = k - 75 rows from its centre row.
    for (int k = 0; k < AIRSPEED_ROWS; ++k) {
        const float d = static_cast<float>(k - 75);
        // Columns on the left side of two circles of radius 107 and 104 around column 160. Row 75
        // gives 53 and 56, row 0 about 83.7 and 87.9. The smaller root needs d within 104, so the
        // table can have at most 180 rows.
        s_tg.arc107[k] = 160.0f - std::sqrt(107.0f * 107.0f - d * d);
        s_tg.arc104[k] = 160.0f - std::sqrt(104.0f * 104.0f - d * d);
    }
}

void vs_trend_reset() { s_tg.vs_shown = 0; }

const TapesGauges& tapes_gauges_state() { return s_tg; }

// The stored width outlives the frame in which the box was drawn, so it counts only together with
// the flag that the box is shown.
bool alt_box_wide_shown() { return alt_tape_shown() && s_tg.alt_box_wide; }

// --- Airspeed scale ---------------------------------------------------------

AirspeedLimits airspeed_limits_read()
{
    AirspeedLimits l;
    // Each limit is capped by the one before it, so the bands cannot cross whatever the settings
    // hold. With vne 150 and vno 160, vno becomes 150 and the yellow band vanishes. The vmc and
    // vyse marks stand outside this chain and are taken as they are.
    l.vne = param_get(PARAM_IAS_VNE);
    l.vno = std::min(param_get(PARAM_IAS_VNO), l.vne);
    l.vfe = std::min(param_get(PARAM_IAS_VFE), l.vno);
    l.vs1 = std::min(param_get(PARAM_IAS_VS1), l.vfe);
    l.vso = std::min(param_get(PARAM_IAS_VSO), l.vs1);
    l.vmc = param_get(PARAM_IAS_VMC);
    l.vyse = param_get(PARAM_IAS_VYSE);
    return l;
}

AirspeedLimits airspeed_limits_mph(const AirspeedLimits& knots)
{
    auto mph = [](int32_t kt) { return clamp_to_int(static_cast<float>(kt) * KNOTS_TO_MPH, -1.0e6f, 1.0e6f); };
    AirspeedLimits l;
    l.vso = mph(knots.vso);
    l.vs1 = mph(knots.vs1);
    l.vfe = mph(knots.vfe);
    l.vno = mph(knots.vno);
    l.vne = mph(knots.vne);
    l.vmc = mph(knots.vmc);
    l.vyse = mph(knots.vyse);
    return l;
}

AirspeedBand airspeed_band(int32_t v, const AirspeedLimits& lim, bool flying, int32_t airspeed)
{
    // The tests run from the lowest band up, so each one needs only its upper end. With vs1 50, 51
    // is still in the stall band and 52 is green. The stall band is red only in flight with a
    // nonzero airspeed.
    if (v < lim.vs1 + 2)
        return flying && airspeed != 0 ? AirspeedBand::STALL_RED : AirspeedBand::STALL_GREY;
    if (v < lim.vno + 2)
        return AirspeedBand::GREEN;
    if (v < lim.vne + 2)
        return AirspeedBand::YELLOW;
    return AirspeedBand::RED;
}

// Only the lower end has the offset of 2: with vso 40 and vfe 85 the flap rows run from 42 to 85,
// both included.
bool airspeed_flap_row(int32_t v, const AirspeedLimits& lim) { return v >= lim.vso + 2 && v <= lim.vfe; }

void airspeed_scale_draw(const FieldContext& c)
{
    field_flag_ias_tape_shown();
    Pixel* ov = c.overlay;
    const bool mph = param_get(PARAM_IAS_UNITS) == 1;
    const FontId small = font_for_size(10);
    text_shadowed_centred(ov, small, 32, 115, c.label_colour, "IAS");
    draw_text_centred(ov, SCREEN_W, SCREEN_H, small, 30, 158, c.label_colour, mph ? "mph" : "kts");
    sprite_at(ov, SPRITE_READOUT_BOX, 2, 121);

    const bool valid = demo_1() || dev_ias_valid();
    float raw = demo_1() ? demo_airspeed_get() : dev_ias();
    if (mph)
        raw *= KNOTS_TO_MPH;
    int32_t ias = clamp_to_int(raw, -1000.0f, 1000.0f);
    if (ias < IAS_MIN_SHOWN)
        ias = 0;
    // The bands and marks in the unit the speed is shown in.
    const AirspeedLimits lim = mph ? airspeed_limits_mph(airspeed_limits_read()) : airspeed_limits_read();
    s_tg.ias_shown = ias;
    s_tg.ias_flying = ias > lim.vso;

    const bool v3 = vintage(c);
    const Pixel red = v3 ? RED_VINTAGE : RED;
    const Pixel yellow = v3 ? YELLOW_VINTAGE : YELLOW;
    auto band_colour = [&](AirspeedBand b) {
        switch (b) {
        case AirspeedBand::STALL_GREY: return GREY_BAND;
        case AirspeedBand::GREEN: return GREEN_BAND;
        case AirspeedBand::YELLOW: return yellow;
        default: return red;
        }
    };

    for (int k = 0; k < AIRSPEED_ROWS; ++k) {
        const int y = 217 - k;
        if (y <= 80)
            break; // the rows above fade out completely
        const int32_t v = ias - 80 + k;
        const int32_t alpha = std::clamp(8 * y - 600, 0, 255);
        const float x0 = s_tg.arc107[k];
        const float x1 = s_tg.arc104[k];
        const float ly = static_cast<float>(y) + 2.5f;
        // The two extra marks are longer and take the row's place.
        if (lim.vmc != 0 && std::abs(v - lim.vmc) < 2) {
            draw_line_aa(ov, SCREEN_W, SCREEN_H, x0, ly, x1 + 10.5f, ly + 2.0f, with_alpha(red, alpha));
            continue;
        }
        if (lim.vyse != 0 && std::abs(v - lim.vyse) < 2) {
            draw_line_aa(ov, SCREEN_W, SCREEN_H, x0, ly, x1 + 10.5f, ly + 2.0f,
                         with_alpha(v3 ? BLUE_VINTAGE : BLUE, alpha));
            continue;
        }
        const Pixel colour = band_colour(airspeed_band(v, lim, s_tg.ias_flying, ias));
        draw_line_aa(ov, SCREEN_W, SCREEN_H, x0, ly, x1 + 2.5f, ly, with_alpha(colour, alpha));
        if (airspeed_flap_row(v, lim))
            draw_line_aa(ov, SCREEN_W, SCREEN_H, x0 + 5.0f, ly, x1 + 5.5f, ly,
                         with_alpha(v3 ? FLAP_VINTAGE : FLAP_WHITE, alpha));
    }

    // The readout takes the colour of the band just above the pointer.
    Pixel readout = COLOUR_WHITE;
    switch (airspeed_band(ias - 80 + (217 - 135), lim, s_tg.ias_flying, ias)) {
    case AirspeedBand::STALL_RED:
    case AirspeedBand::RED: readout = ias != 0 ? red : COLOUR_WHITE; break;
    case AirspeedBand::YELLOW: readout = yellow; break;
    default: break;
    }

    const FontId big = font_for_size(25);
    if ((valid && ias >= IAS_MIN_SHOWN && ias <= IAS_MAX_SHOWN) || any_demo()) {
        char text[12];
        std::snprintf(text, sizeof text, "%d", static_cast<int>(ias));
        text_shadowed_right(ov, big, ias >= 100 ? 51 : 46, 124, readout, text);
        draw_hline(ov, SCREEN_W, SCREEN_H, 53, 61, 138, 0xFFDFDFDF);
        draw_hline(ov, SCREEN_W, SCREEN_H, 54, 61, 139, 0xFFDFDFDF);
        draw_hline(ov, SCREEN_W, SCREEN_H, 54, 61, 140, 0xFF404040);
        draw_hline(ov, SCREEN_W, SCREEN_H, 55, 62, 141, 0xFF303030);
    } else {
        draw_text_right(ov, SCREEN_W, SCREEN_H, big, 45, 122, COLOUR_WHITE, "---");
    }
}

// --- Altitude box -------------------------------------------------------------

namespace {

// Both boxes are drawn at ALT_BOX_X. The text runs from one column clear of
// the body's left edge (right of the pointer notch) to the hundreds' right
// edge.
constexpr int ALT_BOX_X = 247, ALT_BOX_Y = 122;
constexpr int ALT_TEXT_LEFT_NARROW = 263, ALT_TEXT_LEFT_WIDE = 255;
constexpr int ALT_TEXT_RIGHT = 317;
constexpr int ALT_TEXT_TOP = 124;
constexpr int ALT_TEXT_GAP = 2; // between the thousands and the hundreds
constexpr int32_t ALT_SHOWN_MAX = 999999;

// Font sizes of the thousands and of the rest, largest first. Two large
// digits and three of the usual small ones are wider than the inside of the
// wide box, so its five digits take a smaller small font.
struct AltFontPair {
    int thousands, rest;
};
constexpr AltFontPair ALT_FONT_PAIRS[] = {{25, 20}, {25, 14}, {20, 14}, {17, 14}, {14, 14}};

struct AltitudeText {
    FieldSplitText split; // thousands without their sign
    bool negative = false;
    FontId thousands_font = 0;
    FontId rest_font = 0; // also the minus sign's
    int thousands_right = 0;
};

AltitudeText altitude_text_fit(int32_t alt, bool wide)
{
    alt = std::clamp(alt, -ALT_SHOWN_MAX, ALT_SHOWN_MAX);
    AltitudeText t;
    t.negative = alt < 0;
    t.split = alt_text(std::abs(alt));
    const int left = wide ? ALT_TEXT_LEFT_WIDE : ALT_TEXT_LEFT_NARROW;
    for (const AltFontPair& p : ALT_FONT_PAIRS) {
        t.thousands_font = font_for_size(p.thousands);
        t.rest_font = font_for_size(p.rest);
        t.thousands_right = ALT_TEXT_RIGHT - text_width(t.rest_font, t.split.rest) - ALT_TEXT_GAP;
        const int sign = t.negative ? text_width(t.rest_font, "-") : 0;
        if (t.thousands_right - text_width(t.thousands_font, t.split.thousands) - sign >= left)
            break;
    }
    return t;
}

} // namespace

bool altitude_box_wide(int32_t alt) { return alt < 0 || std::clamp(alt, 0, ALT_SHOWN_MAX) >= 10000; }

void altitude_readout_draw(Pixel* overlay, int32_t alt)
{
    const bool wide = altitude_box_wide(alt);
    sprite_at(overlay, wide ? SPRITE_ALT_BOX_WIDE : SPRITE_ALT_BOX_NARROW, ALT_BOX_X, ALT_BOX_Y);
    const AltitudeText t = altitude_text_fit(alt, wide);
    const int thousands_left = t.thousands_right - text_width(t.thousands_font, t.split.thousands);
    if (t.negative)
        text_shadowed_right(overlay, t.rest_font, thousands_left, ALT_TEXT_TOP, COLOUR_WHITE, "-");
    text_shadowed_right(overlay, t.thousands_font, t.thousands_right, ALT_TEXT_TOP, COLOUR_WHITE, t.split.thousands);
    text_shadowed_right(overlay, t.rest_font, ALT_TEXT_RIGHT, ALT_TEXT_TOP, COLOUR_WHITE, t.split.rest);
}

void altitude_box_draw(const FieldContext& c)
{
    field_flag_alt_tape_shown();
    text_shadowed_centred(c.overlay, font_for_size(10), 290, 114, c.label_colour, "ALT");
    if (!demo_1() && !dev_air_data_valid()) {
        s_tg.alt_box_wide = false;
        sprite_at(c.overlay, SPRITE_ALT_BOX_NARROW, ALT_BOX_X, ALT_BOX_Y);
        draw_text(c.overlay, SCREEN_W, SCREEN_H, font_for_size(25), 277, 122, COLOUR_WHITE, "---");
        return;
    }
    // The box is chosen from the altitude it shows, so that its text always
    // has the room it needs.
    const int32_t alt = demo_1() ? demo_indicated_alt_get() : dev_indicated_alt();
    s_tg.alt_box_wide = altitude_box_wide(alt);
    altitude_readout_draw(c.overlay, alt);
}

// --- Angle of attack ----------------------------------------------------------

namespace {

struct AoaSegment {
    int x, y;             // the lit picture's corner
    int line_y, x0, x1;   // the unlit mark
};

// Ordered from the bottom of the gauge to the top. Entry i - 1 goes with the sprite numbered i - 1
// after the first, so the order must match that of the sprites.
constexpr AoaSegment AOA_SEGMENTS[10] = {
    {78, 193, 192, 91, 95}, {72, 185, 184, 86, 91}, {69, 172, 176, 82, 88}, {67, 163, 166, 77, 84},
    {65, 151, 154, 74, 82}, {64, 138, 142, 73, 82}, {65, 123, 128, 73, 83}, {66, 109, 114, 76, 87},
    {72, 93, 99, 82, 95},   {78, 77, 85, 90, 104},
};

} // namespace

void aoa_gauge_draw(const FieldContext& c)
{
    // Without the installer's AOA FUNC the instrument has no angle of attack
    // to show: a layout that keeps the gauge's id shows nothing there.
    if (param_get(PARAM_AOA_FUNC) == 0)
        return;
    draw_text_centred(c.background, SCREEN_W, SCREEN_H, LABEL_FONT_SMALL, 97, 206, SHADOW, "AoA");
    draw_text_centred(c.background, SCREEN_W, SCREEN_H, LABEL_FONT_SMALL, 96, 205, c.label_colour, "AoA");
    if (!dev_aoa_valid() && !any_demo())
        return;
    const float aoa = std::clamp(finite_or_zero(any_demo() ? demo_aoa_get() : dev_aoa()), -30.0f, 30.0f);
    const float f = aoa_fraction(aoa);
    const Pixel unlit = vintage(c) ? GAUGE_VINTAGE : GAUGE_GREY;
    for (int i = 1; i <= 10; ++i) {
        const AoaSegment& s = AOA_SEGMENTS[i - 1];
        if (f >= static_cast<float>(i) / 10.0f)
            sprite_at(c.overlay, SPRITE_AOA_SEGMENT_1 + i - 1, s.x, s.y);
        else
            draw_hline(c.overlay, SCREEN_W, SCREEN_H, s.x0, s.x1, s.line_y, unlit);
    }
}

// --- G gauge ------------------------------------------------------------------

float g_pointer_offset(float g)
{
    g = std::clamp(finite_or_zero(g), -8.0f, 8.0f);
    // The pointer rests in the middle at 1 g, and each side is scaled to its own limit. With
    // limits of 4 and -2, 2.5 g gives n 0.5 and an offset of -23.5 rows, which is up; -0.5 g gives
    // +23.5.
    const float s = g - 1.0f;
    const float p = static_cast<float>(param_get(PARAM_G_POS_LIM)) - 1.0f;
    const float n_lim = static_cast<float>(param_get(PARAM_G_NEG_LIM)) - 1.0f;
    float n = 0.0f;
    // A limit too close to 1 g leaves the pointer in the middle, which also keeps the divisions
    // below away from zero.
    if (p > 0.5f && n_lim < -0.5f) {
        if (s > 0.0f)
            n = s / p;
        else if (s < 0.0f)
            n = -s / n_lim;
        n = std::clamp(n, -1.0f, 1.0f);
    }
    return std::clamp(-47.0f * n, -56.0f, 56.0f);
}

namespace {

// Tick k (0..6) of the G gauge runs from a_k to b_k columns out of its base.
constexpr int G_TICK_A[7] = {0, 1, 2, 4, 6, 10, 15};
constexpr int G_TICK_B[7] = {9, 10, 12, 17, 22, 28, 35};

} // namespace

void g_gauge_draw(const FieldContext& c, bool right)
{
    const float g = demo_1() ? demo_g_get() : dev_load_factor();
    const float o = g_pointer_offset(g);
    // Red at a limit, yellow from 80 % of it: the G shown, whether or not
    // its alert has been acknowledged.
    Pixel colour = G_NORMAL;
    int pointer = SPRITE_BALL_WHITE;
    const int32_t stage = g_alert_stage(finite_or_zero(g));
    if (stage >= 3) {
        colour = RED;
        pointer = SPRITE_BALL_RED;
    } else if (stage >= 1) {
        colour = YELLOW;
        pointer = SPRITE_BALL_AMBER;
    }
    Pixel* ov = c.overlay;
    const int lx = right ? 222 : 99;
    draw_text_centred(ov, SCREEN_W, SCREEN_H, LABEL_FONT_SMALL, lx + 1, 206, SHADOW, "GL");
    draw_text_centred(ov, SCREEN_W, SCREEN_H, LABEL_FONT_SMALL, lx, 205, c.label_colour, "GL");

    const float reach = std::sqrt(GAUGE_RADIUS * GAUGE_RADIUS - o * o);
    const int u = right && alt_box_wide_shown() ? -9 : 0;
    for (int k = 0; k <= 6; ++k) {
        for (int y : {140 - 8 * k, 140 + 8 * k}) {
            if (right)
                draw_hline(ov, SCREEN_W, SCREEN_H, u + 255 - G_TICK_B[k], u + 255 - G_TICK_A[k], y, colour);
            else
                draw_hline(ov, SCREEN_W, SCREEN_H, 65 + G_TICK_A[k], 65 + G_TICK_B[k], y, colour);
        }
    }
    const int py = static_cast<int>(140.0f + o - 7.0f);
    if (right) {
        draw_hline(ov, SCREEN_W, SCREEN_H, u + 240, u + 255, 139, colour);
        draw_hline(ov, SCREEN_W, SCREEN_H, u + 239, u + 256, 140, colour);
        draw_hline(ov, SCREEN_W, SCREEN_H, u + 240, u + 255, 141, colour);
        sprite_at(ov, pointer, static_cast<int>(170.0f + static_cast<float>(u) + reach - 8.0f), py);
    } else {
        draw_hline(ov, SCREEN_W, SCREEN_H, 62, 78, 139, colour);
        draw_hline(ov, SCREEN_W, SCREEN_H, 61, 79, 140, colour);
        draw_hline(ov, SCREEN_W, SCREEN_H, 62, 78, 141, colour);
        sprite_at(ov, pointer, static_cast<int>(149.0f - reach - 8.0f), py);
    }
}

// --- Vertical-speed trend -----------------------------------------------------

void vs_trend_draw(const FieldContext& c)
{
    // With the narrow altitude box the whole trend stands ten columns further right.
    const int b = alt_box_wide_shown() ? 0 : 10;
    const bool valid = demo_1() || dev_vs_valid();
    const float vs = finite_or_zero(demo_1() ? static_cast<float>(demo_vs_get()) : dev_vs());
    s_tg.vs_shown = clamp_to_int(vs, -100000.0f, 100000.0f);
    Pixel* ov = c.overlay;
    draw_text_centred(ov, SCREEN_W, SCREEN_H, LABEL_FONT_SMALL, 220, 206, SHADOW, "VT");
    draw_text_centred(ov, SCREEN_W, SCREEN_H, LABEL_FONT_SMALL, 219, 205, c.label_colour, "VT");

    const Pixel scale = vintage(c) ? GAUGE_VINTAGE : GAUGE_GREY;
    for (int k = -50; k <= 50; k += 10) {
        const float reach = std::sqrt(GAUGE_RADIUS * GAUGE_RADIUS - static_cast<float>(k * k));
        // Ten rows are 200 ft/min at the 0.05 rows per ft/min used below, so the scale ends at
        // 1000 ft/min either way.
        draw_hline(ov, SCREEN_W, SCREEN_H, b + static_cast<int>(160.0f + reach), b + static_cast<int>(170.0f + reach),
                   140 + k, scale);
    }
    draw_hline(ov, SCREEN_W, SCREEN_H, b + 231, b + 245, 139, scale);
    draw_hline(ov, SCREEN_W, SCREEN_H, b + 230, b + 246, 140, scale);
    draw_hline(ov, SCREEN_W, SCREEN_H, b + 231, b + 245, 141, scale);

    if (set_alt_coupled()) {
        // The autopilot's target, pinned at the ends of the arc with an arrow.
        float t = -0.05f * static_cast<float>(vs_target_fpm());
        // 3125 is 75 squared less 50 squared, so the arrow stands at the column where the arc
        // ends.
        const int ax = iround(165.0f + std::sqrt(3125.0f)) + b - 15;
        const FontId f = font_for_size(14);
        if (t < -50.0f || t > 50.0f) {
            const bool up = t < 0.0f;
            const int ay = up ? 91 : 193;
            const char* arrow = up ? "^" : "v";
            draw_text_centred(ov, SCREEN_W, SCREEN_H, f, ax, ay, COLOUR_BLACK, arrow);
            draw_text_centred(ov, SCREEN_W, SCREEN_H, f, ax, ay - 1, COLOUR_MAGENTA, arrow);
            // The target must be held to the arc before the root below: beyond 75 rows, or 1500
            // ft/min, the root would be of a negative number.
            t = std::clamp(t, -50.0f, 50.0f);
        }
        const Sprite& bug = sprite_get(SPRITE_TRIANGLE_MAGENTA);
        // The bug's right edge follows the arc, so its width is subtracted when it is drawn.
        const int right_edge = iround(165.0f + std::sqrt(GAUGE_RADIUS * GAUGE_RADIUS - t * t)) + b;
        draw_sprite(ov, bug, right_edge - bug.width, iround(t) + 140 - bug.height / 2);
    }

    if (valid) {
        // A climb is negative because rows count downwards: 500 ft/min gives -25 rows, and 1500 is
        // held at -50. Only this pointer depends on the reading being valid; the scale and the
        // target do not.
        const float p = std::clamp(-0.05f * vs, -50.0f, 50.0f);
        const Sprite& ptr = sprite_get(SPRITE_WHITE_BAR);
        draw_sprite(ov, ptr, iround(165.0f + std::sqrt(GAUGE_RADIUS * GAUGE_RADIUS - p * p)) + b - 15,
                    iround(p) + 142 - ptr.height / 2);
    }
}
