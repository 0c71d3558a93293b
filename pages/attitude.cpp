#include "pages/attitude.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "device/param_store.h"
#include "device/sim_devices.h"
#include "fields/field_editor.h"
#include "fields/fields.h"
#include "flightdata/alerts.h"
#include "flightdata/demo_data.h"
#include "frame/page_framework.h"
#include "frame/value_box.h"
#include "gfx/blend.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "gfx/sprites.h"
#include "nav/set_value_overlays.h"
#include "pages/battery_indicator.h"
#include "pages/slip_indicator.h"
#include "setup/installer_menu.h"
#include "util/trig.h"
#include "xpdr/xpdr_control.h"

namespace {

constexpr float DEG_TO_RAD = 0.017453292f;
constexpr float PIXELS_PER_DEGREE = 2.0f;
constexpr float FILL_PITCH_UP = 25.0f;    // the sky never shrinks beyond this nose-up pitch
constexpr float FILL_PITCH_DOWN = -50.0f; // nor the ground beyond this nose-down one

// --- Colour sets ------------------------------------------------------------

constexpr std::array<AttitudeColours, 3> STYLE_COLOURS = {{
    // LEGACY: white lines, soft blue sky, brown ground, yellow symbol.
    {0xFFFFFFFF, 0xFF3878A8, 0xFF603C04, SPRITE_AIRCRAFT_YELLOW, 94, 135, 20},
    // EFIS: grey lines, saturated blue and brown.
    {0xFFB0B0B0, 0xFF0000FF, 0xFF925B06, SPRITE_AIRCRAFT_YELLOW, 94, 135, 20},
    // VINTAGE: grey lines on a slate sky and a black ground, grey symbol.
    {0xFFB0B0B0, 0xFF505060, 0xFF000000, SPRITE_AIRCRAFT_GREY, 106, 135, 18},
}};

// --- Pitch ladder -----------------------------------------------------------

// A line of the aircraft frame: x from x0 to x1 at y pixels below the horizon
// (2 pixels per degree, so -10 is 5 degrees nose-up), or a slanted line.
struct LadderLine {
    float x0, y0, x1, y1;
};

constexpr std::array<LadderLine, 20> LADDER = {{
    {-5, -10, 5, -10},    // 5 up
    {-20, -20, 20, -20},  // 10 up
    {-10, -30, 10, -30},  // 15 up
    {-25, -40, 25, -40},  // 20 up
    {-10, -50, 10, -50},  // 25 up
    {-25, -60, 25, -60},  // 30 up
    {-10, -70, 10, -70},  // 35 up
    {-25, -80, 25, -80},  // 40 up
    {-10, -90, 10, -90},  // 45 up
    {-25, -100, 25, -100}, // 50 up
    {-5, 10, 5, 10},      // 5 down
    {-10, 20, 10, 20},    // 10 down
    {-10, 30, 10, 30},    // 15 down
    {-25, 40, 25, 40},    // 20 down
    {-10, 50, 10, 50},    // 25 down
    {-25, 60, 25, 60},    // 30 down
    {-25, 80, 25, 80},    // 40 down
    {-25, 100, 25, 100},  // 50 down
    // The two slanted lines of the ground below the symbol.
    {-60, 40, 0, 0},
    {60, 40, 0, 0},
}};

// The screen band the ladder is clipped to.
constexpr float LADDER_X_MIN = 0.0f;
constexpr float LADDER_X_MAX = 320.0f;
constexpr float LADDER_Y_MIN = 90.0f;
constexpr float LADDER_Y_MAX = 200.0f;

// A pair of numbers at (-x, y) and (x, y).
struct PitchLabel {
    float x, y;
    int32_t number;
};

constexpr std::array<PitchLabel, 10> LABELS = {{
    {30, -20, 10},
    {35, -40, 20},
    {35, -60, 30},
    {35, -80, 40},
    {35, -100, 50},
    {18, 20, 10},
    {35, 40, 20},
    {35, 60, 30},
    {35, 80, 40},
    {35, 100, 50},
}};

constexpr int LABEL_SIZE = 15;     // the label picture, pixels a side
constexpr float LABEL_CENTRE = 7.0f;
constexpr FontId LABEL_FONT = 6;
// Labels are drawn where a 32-pixel square around them touches this window.
constexpr int LABEL_X_MIN = 75;
constexpr int LABEL_X_MAX = 230;
constexpr int LABEL_Y_MIN = 100;
constexpr int LABEL_Y_MAX = 170;
constexpr int LABEL_TEST_SIZE = 32;

// --- Roll scale -------------------------------------------------------------

struct Tick {
    float x0, y0, x1, y1; // from the inner to the outer end
};

constexpr std::array<Tick, 8> ROLL_TICKS = {{
    {-95, -56, -128, -75}, // 60 left
    {96, -55, 129, -74},   // 60 right
    {-57, -100, -74, -130}, // 30
    {58, -100, 75, -130},
    {-19, -110, -22, -127}, // 10
    {20, -110, 23, -127},
    {-39, -107, -45, -124}, // 20
    {40, -107, 46, -124},
}};

// The scale fades out towards the middle of the screen: full strength 70 rows
// above row 70, nothing at and below it.
constexpr float ROLL_FADE_ROW = 70.0f;

struct Marker {
    float x, y;      // the marker's point
    float scale;     // transform scale field (the picture shrinks by its square)
    float angle_deg; // turn of the triangle
};

constexpr std::array<Marker, 3> ROLL_MARKERS = {{
    {2, -120, 1.2f, 0.0f},
    {-82, -86, 1.4f, -45.0f},
    {86, -82, 1.4f, 45.0f},
}};

// Half the diagonal of the 32 by 32 triangle picture.
constexpr float MARKER_HALF_DIAGONAL = 22.62742f;

// The triangle of the roll markers: 32 by 32 grey levels 0..15, two pixels a
// byte (left in the high nibble), bottom row first, apex down. Made here by
// 4 x 4 supersampling of the outline so that its edges are smooth.
constexpr int MARKER_SIZE = 32;
using Grey4Picture = std::array<uint8_t, MARKER_SIZE * MARKER_SIZE / 2>;

constexpr bool inside_triangle(float x, float y)
{
    // Base from (5, 5) to (27, 5), apex at (16, 28); y downwards.
    const float ax = 5.0f, ay = 5.0f, bx = 27.0f, by = 5.0f, cx = 16.0f, cy = 28.0f;
    const float e0 = (bx - ax) * (y - ay) - (by - ay) * (x - ax);
    const float e1 = (cx - bx) * (y - by) - (cy - by) * (x - bx);
    const float e2 = (ax - cx) * (y - cy) - (ay - cy) * (x - cx);
    return e0 >= 0.0f && e1 >= 0.0f && e2 >= 0.0f;
}

constexpr Grey4Picture make_marker_triangle()
{
    Grey4Picture p{};
    for (int row = 0; row < MARKER_SIZE; ++row) {
        for (int col = 0; col < MARKER_SIZE; ++col) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    if (inside_triangle(col + (sx + 0.5f) / 4.0f, row + (sy + 0.5f) / 4.0f))
                        ++hits;
            const int v = hits * 15 / 16;
            const int stored_row = MARKER_SIZE - 1 - row;
            const int index = stored_row * (MARKER_SIZE / 2) + col / 2;
            p[index] = static_cast<uint8_t>(p[index] | (col % 2 == 0 ? v << 4 : v));
        }
    }
    return p;
}

constexpr Grey4Picture MARKER_TRIANGLE = make_marker_triangle();

// --- Fixed symbols ----------------------------------------------------------

constexpr int ROLL_POINTER_X = 148;
constexpr int ROLL_POINTER_Y = 30;

// The alert banner: picture centred on column 160 with its top on row 80,
// its text centred on (160, 93).
constexpr int BANNER_TOP = 80;
constexpr int BANNER_TEXT_Y = 93;
constexpr FontId BANNER_FONT = 6;

struct AttitudePage {
    // The colours of the last frame with a known style.
    AttitudeColours colours = STYLE_COLOURS[UI_STYLE_LEGACY];
    // The roll-scale triangle expanded to pixels (made on first use).
    std::array<Pixel, MARKER_SIZE * MARKER_SIZE> marker{};
    bool marker_ready = false;
    // The label picture cache: the number last rendered, its picture, and
    // the roll and colour it was made with.
    std::array<Pixel, LABEL_SIZE * LABEL_SIZE> label{};
    int32_t label_number = -1;
    float label_roll = 0.0f;
    Pixel label_colour = 0;
    Transform2x2 label_transform{};
    // What the shading tables were made from: the sprite load, the shading
    // picture and the sky and ground colours.
    bool shade_ready = false;
    uint32_t shade_loads = 0;
    const Pixel* shade_pixels = nullptr;
    Pixel shade_sky = 0;
    Pixel shade_ground = 0;
    const Pixel* shade_bar = nullptr;  // the bottom bar after the shading, or none
};

// The bottom bar of the full-screen view: blended onto the shaded overlay
// before it is merged. Only a bar as wide as the screen and inside it takes
// the merge.
struct ShadedBar {
    const Pixel* pixels = nullptr;
    int top = 0;
    int rows = 0;
    bool covers(int y) const { return pixels != nullptr && y >= top && y < top + rows; }
    const Pixel* row(int y) const { return pixels + SCREEN_W * (y - top); }
};

// Tables of the shading pass, worked out once for the picture, colours and
// bar named in the state record: what a clear overlay pixel becomes after
// the two shading passes (and the bar blended over them), that over the sky
// and over the ground, and per row one bit for each 8 pixels where that is
// not wholly clear.
struct ShadeTables {
    std::array<Pixel, SCREEN_PIXELS> twice{};
    std::array<Pixel, SCREEN_PIXELS> on_sky{};
    std::array<Pixel, SCREEN_PIXELS> on_ground{};
    std::array<uint64_t, SCREEN_H> active{};
};

static_assert(SCREEN_W % 8 == 0 && SCREEN_W / 8 <= 64, "one bit per 8 pixels of a row");

} // namespace

static AttitudePage s_attitude;
static ShadeTables s_shade_tables;

namespace {

bool roll_in_upright_range(float roll) { return roll > -90.0f && roll < 90.0f; }

// A point of the aircraft frame on the screen: rotated with the roll around
// the attitude centre, y moved by the pitch offset first.
void to_screen(const AttitudeView& v, float x, float y, float pitch_px, float* sx, float* sy)
{
    const float yp = y + pitch_px;
    *sx = x * v.roll_cos - yp * v.roll_sin + static_cast<float>(ATTITUDE_CX);
    *sy = x * v.roll_sin + yp * v.roll_cos + static_cast<float>(ATTITUDE_CY);
}

// The horizon segment (-320, 2p) .. (320, 2p) turned by the roll and clipped
// around the centre to x in -160..160 and y in -y_limit..y_limit
// (coordinates still centred). False when nothing of it is inside.
bool horizon_segment(const AttitudeView& v, float pitch_deg, float y_limit, float* x0, float* y0, float* x1,
                     float* y1)
{
    const float yp = PIXELS_PER_DEGREE * pitch_deg;
    *x0 = -320.0f * v.roll_cos - yp * v.roll_sin;
    *y0 = -320.0f * v.roll_sin + yp * v.roll_cos;
    *x1 = 320.0f * v.roll_cos - yp * v.roll_sin;
    *y1 = 320.0f * v.roll_sin + yp * v.roll_cos;
    return clip_line(*x0, *y0, *x1, *y1, -160.0f, 160.0f, y_limit, -y_limit);
}

// The fill works on the segment within 140 rows of the centre; the line is
// drawn from the segment within 160, like its width.
constexpr float FILL_CLIP_Y = 140.0f;
constexpr float LINE_CLIP_Y = 160.0f;

// Strength of the roll scale at a screen row: 1 at 70 rows above row 70.
float roll_fade(float y) { return std::min(1.0f, std::fabs(ROLL_FADE_ROW - y) / ROLL_FADE_ROW); }

const Pixel* marker_picture()
{
    if (!s_attitude.marker_ready) {
        draw_grey4_image(s_attitude.marker.data(), MARKER_SIZE, MARKER_SIZE, MARKER_TRIANGLE.data(), MARKER_SIZE,
                         MARKER_SIZE, 0, 0);
        s_attitude.marker_ready = true;
    }
    return s_attitude.marker.data();
}

void pitch_label_draw(Pixel* overlay, int32_t number, float sx, float sy, const AttitudeView& v)
{
    // Remade for another number, and also for another roll or colour: in a
    // steep dive only one number may be in view, and it must still turn
    // with the ladder.
    if (number != s_attitude.label_number || v.roll_deg != s_attitude.label_roll ||
        v.colours.line != s_attitude.label_colour) {
        s_attitude.label.fill(0);
        char text[12];
        std::snprintf(text, sizeof text, "%d", static_cast<int>(number));
        draw_text(s_attitude.label.data(), LABEL_SIZE, LABEL_SIZE, LABEL_FONT,
                  7 - text_width(LABEL_FONT, text) / 2, -2, v.colours.line, text);
        s_attitude.label_transform = Transform2x2{};
        transform_rotate(&s_attitude.label_transform, -v.roll_deg * DEG_TO_RAD);
        s_attitude.label_number = number;
        s_attitude.label_roll = v.roll_deg;
        s_attitude.label_colour = v.colours.line;
    }
    // Copied, not blended: the picture's clear pixels cut the ladder behind it.
    draw_sprite_transformed(overlay, SCREEN_W, SCREEN_H, s_attitude.label.data(), LABEL_SIZE, LABEL_SIZE, sx, sy,
                            s_attitude.label_transform, 0.0f);
}

void banner_draw(Pixel* overlay, SpriteId picture, const char* text)
{
    const Sprite& s = sprite_get(picture);
    draw_sprite(overlay, s, ATTITUDE_CX - s.width / 2, BANNER_TOP);
    gfx_wait();
    draw_text_centred(overlay, SCREEN_W, SCREEN_H, BANNER_FONT, ATTITUDE_CX, BANNER_TEXT_Y, COLOUR_BLACK, text);
}

// One blend of the block operations: image over under by the image's alpha.
inline Pixel over(Pixel under, Pixel image)
{
    return colour_blend(under, image, static_cast<float>(image >> 24) / 255.0f);
}

const ShadeTables* shade_tables(const Sprite& shading, Pixel sky, Pixel ground, const ShadedBar& bar)
{
    AttitudePage& a = s_attitude;
    if (a.shade_ready && a.shade_loads == sprites_load_count() && a.shade_pixels == shading.pixels &&
        a.shade_sky == sky && a.shade_ground == ground && a.shade_bar == bar.pixels)
        return &s_shade_tables;
    ShadeTables& t = s_shade_tables;
    t.active.fill(0);
    for (int p = 0; p < SCREEN_PIXELS; ++p) {
        Pixel twice = over(over(0, shading.pixels[p]), shading.pixels[p]);
        const int y = p / SCREEN_W;
        if (bar.covers(y))
            twice = over(twice, bar.row(y)[p % SCREEN_W]);
        t.twice[static_cast<size_t>(p)] = twice;
        t.on_sky[static_cast<size_t>(p)] = over(sky, twice);
        t.on_ground[static_cast<size_t>(p)] = over(ground, twice);
        if ((twice >> 24) != 0)
            t.active[static_cast<size_t>(p / SCREEN_W)] |= uint64_t{1} << ((p % SCREEN_W) / 8);
    }
    a.shade_ready = true;
    a.shade_loads = sprites_load_count();
    a.shade_pixels = shading.pixels;
    a.shade_sky = sky;
    a.shade_ground = ground;
    a.shade_bar = bar.pixels;
    return &t;
}

// Pixels [x, x + n) of row y with something on the overlay, the passes one
// after the other with the block operations' row blender.
void merge_run(Pixel* background, Pixel* overlay, const Pixel* shading, const ShadedBar& bar, int y, int x, int n)
{
    const int p = SCREEN_W * y + x;
    const Pixel* images[3];
    int count = 0;
    if (shading != nullptr) {
        images[count++] = shading + p;
        images[count++] = shading + p;
    }
    if (bar.covers(y))
        images[count++] = bar.row(y) + x;
    gfx_merge_row(background + p, overlay + p, images, count, n);
}

#if defined(__SSE2__)
inline bool clear8(const Pixel* p)
{
    const __m128i o = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4)));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(o, _mm_setzero_si128())) == 0xFFFF;
}

// Four clear overlay pixels from p under the shading: the background gets
// the shaded clear pixel, from the tables over plain sky or ground.
inline void merge_clear4(Pixel* background, const ShadeTables& t, Pixel sky, Pixel ground, int p)
{
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(background + p));
    const __m128i is_sky = _mm_cmpeq_epi32(b, _mm_set1_epi32(static_cast<int>(sky)));
    const __m128i is_ground = _mm_cmpeq_epi32(b, _mm_set1_epi32(static_cast<int>(ground)));
    if (_mm_movemask_epi8(_mm_or_si128(is_sky, is_ground)) == 0xFFFF) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&t.on_sky[static_cast<size_t>(p)]));
        const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&t.on_ground[static_cast<size_t>(p)]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(background + p),
                         _mm_or_si128(_mm_and_si128(is_sky, s), _mm_andnot_si128(is_sky, g)));
        return;
    }
    // A clear pixel leaves the background as it is in the first blend.
    for (int i = p; i < p + 4; ++i)
        background[i] = over(background[i], t.twice[static_cast<size_t>(i)]);
}
#else
inline bool clear8(const Pixel* p)
{
    Pixel any = 0;
    for (int i = 0; i < 8; ++i)
        any |= p[i];
    return any == 0;
}

inline void merge_clear4(Pixel* background, const ShadeTables& t, Pixel sky, Pixel ground, int p)
{
    for (int i = p; i < p + 4; ++i) {
        const Pixel b = background[i];
        const size_t k = static_cast<size_t>(i);
        background[i] = b == sky ? t.on_sky[k] : b == ground ? t.on_ground[k] : over(b, t.twice[k]);
    }
}
#endif

// The picture into the background, the shading twice over the overlay
// (when given) and the bar over that (when given), the overlay into the
// background again and the overlay cleared: the same pixels as those
// full-screen passes. The overlay is mostly clear and the shading clear in
// the middle, so most of the screen needs nothing; a clear overlay pixel
// under the shading comes from the tables; the rest goes through the
// passes, a run at a time.
void merge_layers(Pixel* background, Pixel* overlay, const Pixel* shading, const ShadeTables* tables, Pixel sky,
                  Pixel ground, const ShadedBar& bar = ShadedBar{})
{
    for (int y = 0; y < SCREEN_H; ++y) {
        const Pixel* const ov = overlay + SCREEN_W * y;
        const uint64_t active = tables != nullptr ? tables->active[static_cast<size_t>(y)] : 0;
        int run = -1; // first pixel of the run of drawn-on blocks being gathered
        for (int x = 0; x < SCREEN_W; x += 8) {
            if (!clear8(ov + x)) {
                if (run < 0)
                    run = x;
                continue;
            }
            if (run >= 0) {
                merge_run(background, overlay, shading, bar, y, run, x - run);
                run = -1;
            }
            if (((active >> (x / 8)) & 1u) != 0) {
                merge_clear4(background, *tables, sky, ground, SCREEN_W * y + x);
                merge_clear4(background, *tables, sky, ground, SCREEN_W * y + x + 4);
            }
        }
        if (run >= 0)
            merge_run(background, overlay, shading, bar, y, run, SCREEN_W - run);
    }
}

} // namespace

void attitude_init() { s_attitude = AttitudePage{}; }

bool attitude_colours_for_style(int32_t style, AttitudeColours* out)
{
    if (style < 0 || style >= static_cast<int32_t>(STYLE_COLOURS.size()))
        return false;
    *out = STYLE_COLOURS[static_cast<size_t>(style)];
    return true;
}

AttitudeView attitude_view_make(float roll_deg, float pitch_deg, const AttitudeColours& colours)
{
    AttitudeView v;
    v.roll_deg = roll_deg;
    v.pitch_deg = pitch_deg;
    v.pitch_fill_deg = std::clamp(pitch_deg, FILL_PITCH_DOWN, FILL_PITCH_UP);
    v.roll_sin = trig_sin(roll_deg * DEG_TO_RAD);
    v.roll_cos = trig_cos(roll_deg * DEG_TO_RAD);
    v.colours = colours;
    return v;
}

AttitudeView attitude_view_build(int32_t style)
{
    attitude_colours_for_style(style, &s_attitude.colours);
    // Trims: roll in tenths of a degree, pitch in degrees.
    const float roll_trim = static_cast<float>(param_get(PARAM_ROLL_TRIM)) / 10.0f;
    const float pitch_trim = static_cast<float>(param_get(PARAM_PITCH_TRIM));
    float roll = 0.0f;
    float pitch = 0.0f;
    if (demo_mode_in_force() == 1) {
        roll = demo_roll_get() + roll_trim;
        pitch = demo_pitch_get() + pitch_trim;
    } else if (dev_alignment_complete() != 0) {
        // The device counts roll the other way round.
        roll = roll_trim - dev_roll();
        pitch = dev_pitch() + pitch_trim;
    }
    // A damaged attitude shows level rather than nothing.
    if (!std::isfinite(roll) || !std::isfinite(pitch))
        roll = pitch = 0.0f;
    return attitude_view_make(roll, pitch, s_attitude.colours);
}

void horizon_fill_draw(Pixel* background, const AttitudeView& v)
{
    const Pixel sky = v.colours.sky;

    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    horizon_segment(v, v.pitch_fill_deg, FILL_CLIP_Y, &x0, &y0, &x1, &y1);
    const float top = std::min(y0, y1);
    const float bottom = std::max(y0, y1);
    const int u = static_cast<int>(top + 121.0f);
    const int b = static_cast<int>(bottom + 120.0f);
    x0 += static_cast<float>(ATTITUDE_CX);
    x1 += static_cast<float>(ATTITUDE_CX);
    y0 += static_cast<float>(ATTITUDE_CY);
    y1 += static_cast<float>(ATTITUDE_CY);

    const float dx = x1 - x0;
    const float dy = y1 - y0;
    const bool slanted = std::fabs(dy) >= 1.0f;
    const bool upright = roll_in_upright_range(v.roll_deg);

    // The rows wholly above the horizon (upright) or below it (inverted) are
    // sky, the other rows ground to begin with; each row is filled once. A
    // level horizon takes the rows down to one below its own; a slanted one
    // only those beyond its last row, since the walk below fills the rows
    // it crosses: at a steep bank a whole sky row there would paint the
    // ground side sky right across the display.
    int sky_first = 0;
    int sky_end = 0;
    if (upright) {
        const int last = slanted ? static_cast<int>(top + static_cast<float>(ATTITUDE_CY)) - 1 : u + 20;
        if (slanted ? last >= 0 : u + 20 > 0)
            sky_end = std::min(last, SCREEN_H - 1) + 1;
    } else {
        const int first = slanted ? static_cast<int>(bottom + static_cast<float>(ATTITUDE_CY)) + 1 : b + 19;
        if (slanted ? first < SCREEN_H : b - 1 < 219) {
            sky_first = std::max(first, 0);
            sky_end = SCREEN_H;
        }
    }
    gfx_fill_rect(background, 0, 0, SCREEN_W, sky_first, v.colours.ground);
    gfx_fill_rect(background, 0, sky_first, SCREEN_W, sky_end - sky_first, sky);
    gfx_fill_rect(background, 0, sky_end, SCREEN_W, SCREEN_H - sky_end, v.colours.ground);
    gfx_wait();

    // Along the slanted part of the horizon, row by row (or column by
    // column), sky on the side the roll lifts, up to and including the far
    // end of the segment. Rows off the display are left out rather than
    // piled onto its edge row.
    if (!slanted)
        return;
    const bool shallow = static_cast<int>(std::fabs(dx)) > static_cast<int>(std::fabs(dy));
    const int n = static_cast<int>(shallow ? dx : dy);
    const int step = n > 0 ? 1 : -1;
    const float slope = shallow ? dy / dx : dx / dy;
    for (int k = 0;; k += step) {
        const float fk = static_cast<float>(k);
        const int x = static_cast<int>(shallow ? x0 + fk : x0 + fk * slope);
        const int y = static_cast<int>(shallow ? y0 + fk * slope : y0 + fk);
        if (y >= 0 && y < SCREEN_H) {
            if (v.roll_deg < 0.0f) {
                const int last = shallow ? x - 1 : x;
                if (last >= 0)
                    draw_hline(background, SCREEN_W, SCREEN_H, 0, last, y, sky);
            } else if (v.roll_deg > 0.0f && x < SCREEN_W) {
                draw_hline(background, SCREEN_W, SCREEN_H, x, SCREEN_W - 1, y, sky);
            }
        }
        if (k == n)
            break;
    }
}

void roll_scale_draw(Pixel* overlay, const AttitudeView& v)
{
    for (const Tick& t : ROLL_TICKS) {
        float ax = 0.0f, ay = 0.0f, bx = 0.0f, by = 0.0f;
        to_screen(v, t.x0, t.y0, 0.0f, &ax, &ay);
        to_screen(v, t.x1, t.y1, 0.0f, &bx, &by);
        if (!(ay < ROLL_FADE_ROW))
            continue;
        const Pixel c = with_alpha(v.colours.line, static_cast<int32_t>(255.0f * roll_fade(ay)));
        draw_line_aa(overlay, SCREEN_W, SCREEN_H, ax, ay, bx, by, c);
        // Two more beside it, spread at the ends, give the tick its taper.
        draw_line_aa(overlay, SCREEN_W, SCREEN_H, ax - 1.0f, ay - 1.0f, bx - 1.0f, by + 1.0f, c);
        draw_line_aa(overlay, SCREEN_W, SCREEN_H, ax + 1.0f, ay - 1.0f, bx + 1.0f, by + 1.0f, c);
    }

    const Pixel* picture = marker_picture();
    for (const Marker& m : ROLL_MARKERS) {
        const float a = (m.angle_deg + 45.0f) * DEG_TO_RAD;
        const float d = MARKER_HALF_DIAGONAL / m.scale;
        float px = 0.0f, py = 0.0f;
        to_screen(v, m.x - d * trig_cos(a), m.y - d * trig_sin(a), 0.0f, &px, &py);
        if (!(py < ROLL_FADE_ROW))
            continue;
        Transform2x2 t;
        t.s = m.scale;
        transform_rotate(&t, -(v.roll_deg + m.angle_deg) * DEG_TO_RAD);
        draw_sprite_transformed(overlay, SCREEN_W, SCREEN_H, picture, MARKER_SIZE, MARKER_SIZE, px, py, t,
                                roll_fade(py));
    }
}

void horizon_line_draw(Pixel* overlay, const AttitudeView& v)
{
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    if (!horizon_segment(v, v.pitch_deg, LINE_CLIP_Y, &x0, &y0, &x1, &y1))
        return;
    x0 += static_cast<float>(ATTITUDE_CX);
    x1 += static_cast<float>(ATTITUDE_CX);
    // Three rows deep.
    for (int dy = -1; dy <= 1; ++dy) {
        const float oy = static_cast<float>(ATTITUDE_CY + dy);
        draw_line_aa(overlay, SCREEN_W, SCREEN_H, x0, y0 + oy, x1, y1 + oy, v.colours.line);
    }
}

void pitch_ladder_draw(Pixel* overlay, const AttitudeView& v)
{
    const float pitch_px = PIXELS_PER_DEGREE * v.pitch_deg;
    const int n = std::clamp(v.colours.ladder_lines, 0, static_cast<int>(LADDER.size()));
    for (int i = 0; i < n; ++i) {
        const LadderLine& l = LADDER[static_cast<size_t>(i)];
        float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
        to_screen(v, l.x0, l.y0, pitch_px, &x0, &y0);
        to_screen(v, l.x1, l.y1, pitch_px, &x1, &y1);
        if (clip_line(x0, y0, x1, y1, LADDER_X_MIN, LADDER_X_MAX, LADDER_Y_MAX, LADDER_Y_MIN))
            draw_line_aa(overlay, SCREEN_W, SCREEN_H, x0, y0, x1, y1, v.colours.line);
    }
}

void pitch_labels_draw(Pixel* overlay, const AttitudeView& v)
{
    const float pitch_px = PIXELS_PER_DEGREE * v.pitch_deg;
    for (const PitchLabel& l : LABELS) {
        for (float side : {-1.0f, 1.0f}) {
            // The picture's corner, so that its centre lands on the point.
            float sx = 0.0f, sy = 0.0f;
            to_screen(v, side * l.x - LABEL_CENTRE, l.y - LABEL_CENTRE, pitch_px, &sx, &sy);
            if (square_visible(sx, sy, LABEL_X_MIN, LABEL_X_MAX, LABEL_Y_MIN, LABEL_Y_MAX, LABEL_TEST_SIZE))
                pitch_label_draw(overlay, l.number, sx, sy, v);
        }
    }
}

void attitude_draw_view(Pixel* overlay, Pixel* background, const AttitudeView& v)
{
    horizon_fill_draw(background, v);
    roll_scale_draw(overlay, v);
    horizon_line_draw(overlay, v);
    pitch_ladder_draw(overlay, v);
    pitch_labels_draw(overlay, v);
    draw_sprite(overlay, sprite_get(v.colours.aircraft_sprite), v.colours.aircraft_x, v.colours.aircraft_y);
}

void attitude_draw(Pixel* overlay, Pixel* background)
{
    attitude_draw_view(overlay, background, attitude_view_build(param_get(PARAM_UI_STYLE)));
}

void alerts_update(Pixel* overlay)
{
    switch (alerts_step()) {
    case AlertBanner::G_LIMIT_RED:
        banner_draw(overlay, SPRITE_BANNER_RED, "G LIMIT");
        break;
    case AlertBanner::G_LIMIT_AMBER:
        banner_draw(overlay, SPRITE_BANNER_AMBER, "G LIMIT");
        break;
    case AlertBanner::ANGLE_RED:
        banner_draw(overlay, SPRITE_BANNER_RED, "ANGLE");
        break;
    case AlertBanner::ANGLE_AMBER:
        banner_draw(overlay, SPRITE_BANNER_AMBER, "ANGLE");
        break;
    case AlertBanner::ROLL_AMBER:
        banner_draw(overlay, SPRITE_BANNER_AMBER, "ROLL");
        break;
    case AlertBanner::NONE:
        break;
    }
}

void attitude_frame(Pixel* frame, int32_t style, bool no_fields)
{
    Pixel* background = gfx_background_layer();
    Pixel* overlay = gfx_overlay_layer();

    const AttitudeView v = attitude_view_build(param_get(PARAM_UI_STYLE));
    attitude_draw_view(overlay, background, v);
    // The picture into the background; the overlay keeps it for the shading
    // pass, which darkens the edges over the symbols as well. Then the
    // overlay into the background once more and cleared.
    const bool shaded = style == UI_STYLE_LEGACY || style == UI_STYLE_VINTAGE;
    const Sprite& shading = sprite_get(SPRITE_SHADING);
    const bool whole_screen_shading =
        shading.pixels != nullptr && shading.width == SCREEN_W && shading.height == SCREEN_H;
    // Without fields the bottom bar goes onto the shaded overlay before it
    // is merged.
    ShadedBar bar;
    if (no_fields) {
        const Sprite& b = sprite_get(SPRITE_BOTTOM_BAR);
        bar = ShadedBar{b.pixels, bottom_bar_top(), b.height};
        if (b.width != SCREEN_W || bar.top < 0 || bar.top + bar.rows > SCREEN_H)
            bar.pixels = nullptr;
    }
    if (!shaded) {
        merge_layers(background, overlay, nullptr, nullptr, v.colours.sky, v.colours.ground);
    } else if (whole_screen_shading && (!no_fields || bar.pixels != nullptr)) {
        merge_layers(background, overlay, shading.pixels,
                     shade_tables(shading, v.colours.sky, v.colours.ground, bar), v.colours.sky, v.colours.ground,
                     bar);
    } else {
        // The bottom bar goes onto the shaded overlay before it is merged.
        gfx_blend_block(background, overlay, background, SCREEN_W, SCREEN_H, 0, 0, SCREEN_W, SCREEN_H);
        draw_sprite(overlay, shading, 0, 0);
        draw_sprite(overlay, shading, 0, 0);
        if (no_fields)
            bottom_bar_draw(overlay);
        flatten_layers();
    }
    gfx_wait();

    fields_draw(overlay, background);
    if (no_fields) {
        if (param_get_byte(PARAM_SERIAL_2) == 1)
            xpdr_view_draw(overlay);
    } else {
        bottom_bar_draw(overlay);
    }
    status_flag_draw_shown(overlay, STATUS_FLAG_ALIGN | STATUS_FLAG_MAG);

    value_box_clear();
    field_editor_draw();
    installer_menu_draw();
    set_baro_draw();
    heading_bug_draw();
    brightness_draw();
    autopilot_select_draw();
    set_alt_vs_draw();
    dg_adjust_attitude_draw();
    xpdr_entry_draw();
    slip_indicator_draw(overlay);
    value_box_draw(overlay);
    button_legends_draw(overlay);
    installer_soft_keys_draw(overlay);
    xpdr_legends_draw(overlay);
    brightness_legends_draw(overlay);

    draw_sprite(overlay, sprite_get(SPRITE_ROLL_POINTER), ROLL_POINTER_X, ROLL_POINTER_Y);
    if (!no_fields)
        alerts_update(overlay);
    battery_indicator_draw(overlay);

    compose_frame_clearing(frame);
    gfx_wait();
}
