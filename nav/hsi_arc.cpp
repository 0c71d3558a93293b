#include "nav/hsi_arc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "frame/page_framework.h"
#include "gfx/blend.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "gfx/sprites.h"
#include "nav/heading_art.h"
#include "util/trig.h"
#include "util/vec_math.h"

namespace {

constexpr float DEG_TO_RAD = 0.017453292519943295f;

constexpr Pixel DOT_GREY = COLOUR_GREY_80;
constexpr Pixel VINTAGE_GOLD = 0xFFD0B04E;

// HSI geometry around the rose centre, pixels.
constexpr float DOT_SPACING = 30.0f;          // one dot a nautical mile
constexpr float DEVIATION_LIMIT = 70.0f;      // just past the outer dot
constexpr float ARROW_RADIUS = 85.0f;
constexpr float SHAFT_INNER = 45.0f;
constexpr float TAIL_OUTER = 95.0f;
constexpr float BAR_HALF = 45.0f;
constexpr float TO_FROM_RADIUS = 28.0f;
constexpr float TO_FROM_SCALE = 0.5f;

// Arc geometry: the own aircraft at (160, 190), 175 pixels for the range.
constexpr float ARC_CX = 160.0f;
constexpr float ARC_CY = 190.0f;
constexpr float ARC_PX = 175.0f;
constexpr float ARC_LABEL_RADIUS = 160.0f;
constexpr float ARC_TICK_OUTER = 180.0f;
constexpr float ARC_MAJOR_INNER = 170.0f;
constexpr float ARC_MINOR_INNER = 175.0f;
constexpr float ARC_MARK_ROW = 100.0f;         // marks are drawn above this row only
constexpr float ARC_BEARING_RADIUS = 168.0f;
constexpr float ARC_BUG_RADIUS = 172.0f;
constexpr float ARC_PIN_DEG = 50.0f;           // pointers stop 50 degrees either side of the top
constexpr float COURSE_TAIL = 45.0f;           // the course line reaches this far behind the aircraft
constexpr float COURSE_AHEAD = 400.0f;         // and, from a waypoint behind, past the top of the display

constexpr int ID_W = 50;
constexpr int ID_H = 15;

struct HsiArcState {
    int32_t scale_index = ARC_DEFAULT_SCALE_INDEX;
    // Tinted symbols, remade when their tint changes.
    std::array<Pixel, HEADING_DOT_SIZE * HEADING_DOT_SIZE> dot{};
    Pixel dot_tint = 0;
    std::array<Pixel, HEADING_DOT_SIZE * HEADING_DOT_SIZE> waypoint_dot{};
    std::array<Pixel, HEADING_ARROW_SIZE * HEADING_ARROW_SIZE> arrow{};
    Pixel arrow_tint = 0;
    std::array<Pixel, HEADING_ARROW_SIZE * HEADING_ARROW_SIZE> to_from{};
    bool made = false;
    std::array<Pixel, ID_W * ID_H> identifier{};
    uint32_t builds = 0;
};

HsiArcState s_hsi;

void symbols_make(Pixel course)
{
    if (s_hsi.made && s_hsi.arrow_tint == course)
        return;
    heading_tinted_picture(s_hsi.dot.data(), HEADING_DEVIATION_DOT, HEADING_DOT_SIZE, HEADING_DOT_SIZE, DOT_GREY);
    heading_tinted_picture(s_hsi.waypoint_dot.data(), HEADING_DEVIATION_DOT, HEADING_DOT_SIZE, HEADING_DOT_SIZE,
                           VINTAGE_GOLD);
    heading_tinted_picture(s_hsi.arrow.data(), HEADING_COURSE_ARROW, HEADING_ARROW_SIZE, HEADING_ARROW_SIZE, course);
    heading_tinted_picture(s_hsi.to_from.data(), HEADING_COURSE_ARROW, HEADING_ARROW_SIZE, HEADING_ARROW_SIZE,
                           COLOUR_WHITE);
    s_hsi.dot_tint = DOT_GREY;
    s_hsi.arrow_tint = course;
    s_hsi.made = true;
    ++s_hsi.builds;
}

// Three pixels thick: the line and its copies one pixel right, down, left
// and up.
void line_fivefold(Pixel* layer, float x0, float y0, float x1, float y1, Pixel c)
{
    static constexpr float OFFSETS[5][2] = {{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (const auto& o : OFFSETS)
        draw_line_aa(layer, SCREEN_W, SCREEN_H, x0 + o[0], y0 + o[1], x1 + o[0], y1 + o[1], c);
}

void text_centred(Pixel* layer, int size, int x, int y, Pixel c, const char* text)
{
    draw_text_centred(layer, SCREEN_W, SCREEN_H, font_for_size(size), x, y, c, text);
}

// Why there is no track: a fix standing still, a GPS without a fix, or no
// GPS at all.
void no_track_text(Pixel* overlay, const HeadingView& v, int x, int y)
{
    text_centred(overlay, 10, x, y, COLOUR_YELLOW, v.gps_fix ? "NO TRACK" : v.receiving ? "NO GPS" : "NO DATA");
}

const Sprite& own_aircraft(int32_t scheme)
{
    return sprite_get(scheme == 2 ? SPRITE_OWNSHIP_ORANGE : SPRITE_OWNSHIP_WHITE);
}

void sprite_centred(Pixel* layer, const Sprite& s, int cx, int cy)
{
    draw_sprite(layer, s, cx - s.width / 2, cy - s.height / 2);
}

void course_deviation_draw(Pixel* overlay, Pixel* background, const HeadingView& v)
{
    const float theta = v.desired_track - v.heading;
    const float c = trig_cos(theta * DEG_TO_RAD);
    const float s = trig_sin(theta * DEG_TO_RAD);
    // Dots across the course, one a nautical mile.
    for (const float k : {-2.0f, -1.0f, 1.0f, 2.0f})
        heading_picture_draw(background, s_hsi.dot.data(), HEADING_DOT_SIZE, HEADING_DOT_SIZE,
                             ROSE_CX + k * DOT_SPACING * c, ROSE_CY + k * DOT_SPACING * s, 0.0f, 1.0f, 0.0f);

    const Pixel course = v.colours.course;
    float ax = 0.0f, ay = 0.0f, bx = 0.0f, by = 0.0f;
    heading_polar(ROSE_CX, ROSE_CY, ARROW_RADIUS, theta, &ax, &ay);
    heading_picture_draw(overlay, s_hsi.arrow.data(), HEADING_ARROW_SIZE, HEADING_ARROW_SIZE, ax, ay, theta, 1.0f,
                         0.0f);
    heading_polar(ROSE_CX, ROSE_CY, SHAFT_INNER, theta, &bx, &by);
    line_fivefold(overlay, ax, ay, bx, by, course);
    heading_polar(ROSE_CX, ROSE_CY, TAIL_OUTER, theta + 180.0f, &ax, &ay);
    heading_polar(ROSE_CX, ROSE_CY, SHAFT_INNER, theta + 180.0f, &bx, &by);
    line_fivefold(overlay, ax, ay, bx, by, course);

    // The bar: parallel to the course, moved across it by the deviation.
    const float d = hsi_deviation_px(v.xtk_nm);
    line_fivefold(overlay, ROSE_CX + d * c + BAR_HALF * s, ROSE_CY + d * s - BAR_HALF * c,
                  ROSE_CX + d * c - BAR_HALF * s, ROSE_CY + d * s + BAR_HALF * c, course);

    // TO or FROM: the waypoint ahead of or behind the line across the course
    // at the aircraft, a small white arrowhead pointing along or against it.
    const bool to = std::fabs(heading_reduce180(v.bearing - v.desired_track)) <= 90.0f;
    const float a = to ? theta : theta + 180.0f;
    heading_polar(ROSE_CX, ROSE_CY, TO_FROM_RADIUS, a, &ax, &ay);
    heading_picture_draw(overlay, s_hsi.to_from.data(), HEADING_ARROW_SIZE, HEADING_ARROW_SIZE, ax, ay, a,
                         TO_FROM_SCALE, 0.0f);
}

// Arc marks fade out towards the sides.
int32_t arc_alpha(float x)
{
    const float fade = std::clamp(5.0f * std::fabs(x - ARC_CX) - 500.0f, 0.0f, 255.0f);
    return static_cast<int32_t>(255.0f - fade);
}

// A pointer on the arc at r (degrees right of the top, 0..360), held at 50
// degrees either side with an arrow towards the side where it really is.
float arc_pinned(Pixel* overlay, float r, int right_x, int left_x, Pixel colour)
{
    if (r > ARC_PIN_DEG && r <= 180.0f) {
        text_centred(overlay, 14, right_x, 100, colour, ">");
        return ARC_PIN_DEG;
    }
    if (r > 180.0f && r < 360.0f - ARC_PIN_DEG) {
        text_centred(overlay, 14, left_x, 100, colour, "<");
        return 360.0f - ARC_PIN_DEG;
    }
    return r;
}

void arc_waypoint_draw(Pixel* overlay, const HeadingView& v)
{
    float wx = 0.0f, wy = 0.0f;
    const bool ahead = arc_waypoint_point(v, &wx, &wy);
    // The course line along the desired track, passing the aircraft the
    // cross-track error to its side: on the leg to the waypoint from behind
    // the aircraft up to it, on the leg from it (the waypoint behind) from
    // the waypoint on past the aircraft to the edge of the arc.
    const float theta = (v.desired_track - v.heading) * DEG_TO_RAD;
    const float ux = trig_sin(theta), uy = -trig_cos(theta);  // along the course
    const float dx = ARC_PX * v.xtk_nm / v.scale_nm;
    const float px = ARC_CX + dx * trig_cos(theta);            // abeam the aircraft
    const float py = ARC_CY + dx * trig_sin(theta);
    const bool to = std::fabs(heading_reduce180(v.bearing - v.desired_track)) <= 90.0f;
    const float reach = to ? -COURSE_TAIL : COURSE_AHEAD;
    line_fivefold(overlay, wx, wy, px + reach * ux, py + reach * uy, v.colours.course);
    flatten_layers();

    if (!ahead || !(wx > 0.0f && wx < static_cast<float>(SCREEN_W) && wy > 0.0f && wy < static_cast<float>(SCREEN_H)))
        return;
    if (v.scheme == 2) {
        heading_picture_draw(overlay, s_hsi.waypoint_dot.data(), HEADING_DOT_SIZE, HEADING_DOT_SIZE, wx, wy, 0.0f,
                             0.79f, 0.0f);
    } else {
        const Sprite& star = sprite_get(SPRITE_STAR);
        heading_picture_draw(overlay, star.pixels, star.width, star.height, wx, wy, 0.0f, 1.0f, 0.0f);
    }
    // The identifier, drawn twice a pixel apart for a bold look.
    s_hsi.identifier.fill(0);
    char id[6] = {};
    std::snprintf(id, sizeof id, "%.5s", v.waypoint);
    const FontId font = font_for_size(10);
    draw_text(s_hsi.identifier.data(), ID_W, ID_H, font, 0, 0, COLOUR_WHITE, id);
    draw_text(s_hsi.identifier.data(), ID_W, ID_H, font, 1, 1, COLOUR_WHITE, id);
    heading_picture_draw(overlay, s_hsi.identifier.data(), ID_W, ID_H, wx + 42.0f, wy - 1.0f, 0.0f, 1.0f, 0.0f);
}

}  // namespace

void arc_range_reset() { s_hsi.scale_index = ARC_DEFAULT_SCALE_INDEX; }

int32_t arc_scale_index() { return s_hsi.scale_index; }

int32_t arc_range_nm(int32_t index)
{
    const int32_t last = static_cast<int32_t>(ARC_RANGES_NM.size()) - 1;
    return ARC_RANGES_NM[static_cast<size_t>(std::clamp(index, 0, last))];
}

int32_t arc_range_handle(int32_t event)
{
    const int32_t last = static_cast<int32_t>(ARC_RANGES_NM.size()) - 1;
    if (event == EV_KNOB_RIGHT)
        s_hsi.scale_index = std::max(s_hsi.scale_index - 1, 0);
    else if (event == EV_KNOB_LEFT)
        s_hsi.scale_index = std::min(s_hsi.scale_index + 1, last);
    return event;
}

float hsi_deviation_px(float xtk_nm)
{
    if (!std::isfinite(xtk_nm))
        return 0.0f;
    return std::clamp(DOT_SPACING * xtk_nm, -DEVIATION_LIMIT, DEVIATION_LIMIT);
}

bool arc_waypoint_point(const HeadingView& v, float* x, float* y)
{
    // At its distance along its bearing, ahead or behind.
    const float rel = wrap180(v.heading - v.bearing);
    const float l = ARC_PX * v.distance_nm / std::max(v.scale_nm, 1.0f);
    heading_polar(ARC_CX, ARC_CY, l, -rel, x, y);
    return rel > -90.0f && rel < 90.0f;
}

void arc_compass_draw(Pixel* overlay, float heading_deg, Pixel colour)
{
    // Labels first: their cells are copied whole, the marks blend over them.
    for (int i = 0; i < 12; ++i) {
        const float a = wrap180(static_cast<float>(30 * i) - heading_deg);
        float x = 0.0f, y = 0.0f;
        heading_polar(ARC_CX, ARC_CY, ARC_LABEL_RADIUS, a, &x, &y);
        if (!(y < ARC_MARK_ROW))
            continue;
        const int32_t alpha = arc_alpha(x);
        if (alpha > 0)
            heading_label_draw(overlay, i, colour, x, y, a, static_cast<float>(alpha) / 255.0f);
    }
    for (int l = 0; l < 360; l += 5) {
        const float a = static_cast<float>(l) - heading_deg;
        float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
        heading_polar(ARC_CX, ARC_CY, ARC_TICK_OUTER, a, &x0, &y0);
        if (!(y0 < ARC_MARK_ROW))
            continue;
        const int32_t alpha = arc_alpha(x0);
        if (alpha <= 0)
            continue;
        const Pixel tc = with_alpha(colour, static_cast<uint32_t>(alpha));
        const bool major = l % 10 == 0;
        heading_polar(ARC_CX, ARC_CY, major ? ARC_MAJOR_INNER : ARC_MINOR_INNER, a, &x1, &y1);
        draw_line_aa(overlay, SCREEN_W, SCREEN_H, x0, y0, x1, y1, tc);
        if (major)
            draw_line_aa(overlay, SCREEN_W, SCREEN_H, x0 + 1.0f, y0, x1 + 1.0f, y1, tc);
    }
}

uint32_t hsi_arc_picture_builds() { return s_hsi.builds; }

void hsi_draw(Pixel* overlay, Pixel* background, const HeadingView& v)
{
    symbols_make(v.colours.course);
    if (!v.demo && !v.track_valid)
        no_track_text(overlay, v, 163, 107);
    else if (v.demo || v.xtk_valid)
        course_deviation_draw(overlay, background, v);
    else if (!v.xpdr_gps)
        text_centred(overlay, 10, 163, 107, COLOUR_YELLOW, "NO COURSE");

    const Sprite& own = own_aircraft(v.scheme);
    if (v.scheme == 2)
        sprite_centred(overlay, own, 160, 120);
    else
        sprite_centred(overlay, own, 161, 125);
    compass_rose_draw(overlay, background, v);
    draw_line_aa(overlay, SCREEN_W, SCREEN_H, 160.0f, 20.0f, 160.0f, 118.0f - static_cast<float>(own.height / 2),
                 COLOUR_GREY_80);
    text_centred(overlay, 10, 120, 180, COLOUR_WHITE, "VFR");
    text_centred(overlay, 10, 200, 180, COLOUR_WHITE, "1.0nm");
}

void arc_draw(Pixel* overlay, Pixel* background, const HeadingView& v)
{
    (void)background;
    symbols_make(v.colours.course);
    const Sprite& own = own_aircraft(v.scheme);
    draw_line_aa(overlay, SCREEN_W, SCREEN_H, 159.0f, 20.0f, 159.0f, 184.0f - static_cast<float>(own.height / 2),
                 COLOUR_GREY_80);
    arc_compass_draw(overlay, v.heading, v.colours.rose);

    float x = 0.0f, y = 0.0f;
    // The bearing pointer only with a bearing, and a track for it to stand
    // against.
    if (v.demo || (v.bearing_valid && v.track_valid)) {
        const float r = arc_pinned(overlay, wrap360(v.bearing - v.heading), 285, 30, COLOUR_GREEN);
        heading_polar(ARC_CX, ARC_CY, ARC_BEARING_RADIUS, r, &x, &y);
        const Sprite& triangle = sprite_get(SPRITE_TRIANGLE_GREEN);
        heading_picture_draw(overlay, triangle.pixels, triangle.width, triangle.height, x, y, r, 1.1f, 0.0f);
    }
    flatten_layers();

    if (v.bug_shown) {
        const float b = arc_pinned(overlay, wrap360(v.bug - v.heading), 295, 20, COLOUR_MAGENTA);
        heading_polar(ARC_CX, ARC_CY, ARC_BUG_RADIUS, b, &x, &y);
        const Sprite& bug = sprite_get(SPRITE_HEADING_BUG);
        heading_picture_draw(overlay, bug.pixels, bug.width, bug.height, x, y, b, 1.0f, 0.0f);
    }

    if (!v.demo && !v.track_valid)
        no_track_text(overlay, v, 162, 172);
    else if (v.demo || v.bearing_valid)
        arc_waypoint_draw(overlay, v);
    else
        text_centred(overlay, 10, 162, 172, COLOUR_YELLOW, "NO BEARING");

    sprite_centred(overlay, own, 160, 190);
    char range[16];
    std::snprintf(range, sizeof range, "%dnm", static_cast<int>(arc_range_nm(v.scale_index)));
    text_centred(overlay, 10, 230, 198, COLOUR_WHITE, range);
    text_centred(overlay, 10, 100, 198, COLOUR_WHITE, "VFR");
}

void arc_scale_legend_draw(Pixel* overlay)
{
    fill_rect(overlay, SCREEN_W, SCREEN_H, 125, 214, 196, 240, COLOUR_BLACK);
    text_centred(overlay, 10, 160, 222, COLOUR_WHITE, "< SCALE >");
}
