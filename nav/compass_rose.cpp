#include "nav/compass_rose.h"

#include <array>
#include <cmath>

#include "gfx/blend.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "gfx/sprites.h"
#include "util/trig.h"

namespace {

constexpr float DEG_TO_RAD = 0.017453292519943295f;

constexpr int LABEL_CELL = 16;
constexpr int LABEL_COUNT = 12;
constexpr FontId LABEL_FONT = 6;  // the 18-pixel proportional font
constexpr std::array<const char*, LABEL_COUNT> LABEL_TEXT = {
    "N", "3", "6", "E", "12", "15", "S", "21", "24", "W", "30", "33",
};

// Rose geometry, pixels from the centre.
constexpr float LABEL_RADIUS = 95.0f;
constexpr float MAJOR_INNER = 105.0f;
constexpr float MINOR_INNER = 110.0f;
constexpr float TICK_OUTER = 115.0f;
constexpr float BEARING_RADIUS = 103.0f;
constexpr float BUG_RADIUS = 107.0f;

struct LabelCells {
    std::array<std::array<Pixel, LABEL_CELL * LABEL_CELL>, LABEL_COUNT> cell{};
    Pixel colour = 0;
    bool made = false;
    uint32_t builds = 0;
};

LabelCells s_labels;

int nibble(const uint8_t* image, int w, int h, int x, int y)
{
    const uint8_t b = image[static_cast<size_t>(h - 1 - y) * static_cast<size_t>((w + 1) / 2) + x / 2];
    return (x & 1) ? (b & 0x0F) : (b >> 4);
}

void labels_make(Pixel colour)
{
    for (int i = 0; i < LABEL_COUNT; ++i) {
        auto& cell = s_labels.cell[static_cast<size_t>(i)];
        cell.fill(0);
        const char* text = LABEL_TEXT[static_cast<size_t>(i)];
        draw_text(cell.data(), LABEL_CELL, LABEL_CELL, LABEL_FONT, LABEL_CELL / 2 - text_width(LABEL_FONT, text) / 2,
                  -1, colour, text);
    }
    s_labels.colour = colour;
    s_labels.made = true;
    ++s_labels.builds;
}

void sprite_turned(Pixel* layer, SpriteId id, float cx, float cy, float angle_deg, float scale)
{
    const Sprite& s = sprite_get(id);
    heading_picture_draw(layer, s.pixels, s.width, s.height, cx, cy, angle_deg, scale, 0.0f);
}

}  // namespace

HeadingColours heading_colours(int32_t scheme)
{
    constexpr Pixel VINTAGE_GOLD = 0xFFD0B04E;
    if (scheme == 2)
        return {VINTAGE_GOLD, VINTAGE_GOLD, VINTAGE_GOLD};
    return {COLOUR_GREY_B0, COLOUR_WHITE, COLOUR_MAGENTA};
}

float heading_reduce180(float deg)
{
    if (!std::isfinite(deg))
        return 0.0f;
    float d = std::fmod(deg, 360.0f);
    if (d > 180.0f)
        d -= 360.0f;
    else if (d < -180.0f)
        d += 360.0f;
    return d;
}

int32_t wrap_int180(int32_t n)
{
    // In 64 bits, so that no input overflows on the way.
    const int64_t m = n;
    if (m < -180)
        return static_cast<int32_t>(179 - ((-m - 181) % 360));
    if (m > 180)
        return static_cast<int32_t>(((m - 181) % 360) - 179);
    return n;
}

void heading_polar(float cx, float cy, float r, float a_deg, float* x, float* y)
{
    const float a = a_deg * DEG_TO_RAD;
    *x = cx + r * trig_sin(a);
    *y = cy - r * trig_cos(a);
}

void heading_outline_picture(Pixel* out, const uint8_t* image, int w, int h, Pixel tint)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = static_cast<uint32_t>(nibble(image, w, h, x, y));
            const Pixel grey = 0xFF000000u | (16u * c * 0x010101u);
            out[x + w * y] = colour_scale(tint & grey, static_cast<float>(16u * c) / 255.0f);
        }
}

void heading_tinted_picture(Pixel* out, const uint8_t* image, int w, int h, Pixel tint)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out[x + w * y] = colour_blend(0, tint, static_cast<float>(nibble(image, w, h, x, y)) / 15.0f);
}

void heading_picture_draw(Pixel* layer, const Pixel* picture, int w, int h, float cx, float cy, float angle_deg,
                          float scale, float opacity)
{
    if (picture == nullptr || !(scale > 0.0f))
        return;
    Transform2x2 t;
    // The blit shrinks the picture by the square of the scale field.
    t.s = std::sqrt(1.0f / scale);
    // The transform turns the other way round on the screen.
    transform_rotate(&t, -angle_deg * DEG_TO_RAD);
    draw_sprite_transformed_centred(layer, SCREEN_W, SCREEN_H, picture, w, h, cx, cy, t, opacity);
}

void heading_label_draw(Pixel* layer, int i, Pixel colour, float cx, float cy, float angle_deg, float opacity)
{
    if (i < 0 || i >= LABEL_COUNT)
        return;
    if (!s_labels.made || s_labels.colour != colour)
        labels_make(colour);
    heading_picture_draw(layer, s_labels.cell[static_cast<size_t>(i)].data(), LABEL_CELL, LABEL_CELL, cx, cy,
                         angle_deg, 1.0f, opacity);
}

uint32_t heading_label_builds() { return s_labels.builds; }

void compass_rose_draw(Pixel* overlay, Pixel* background, const HeadingView& v)
{
    const Pixel c = v.colours.rose;
    const float H = v.heading;
    for (int i = 0; i < LABEL_COUNT; ++i) {
        const float r = heading_reduce180(static_cast<float>(30 * i) - H);
        float x = 0.0f, y = 0.0f;
        heading_polar(ROSE_CX, ROSE_CY, LABEL_RADIUS, r, &x, &y);
        heading_label_draw(background, i, c, x, y, r, 0.0f);
    }
    for (int l = 0; l < 360; l += 10) {
        float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
        const float major = static_cast<float>(l) - H;
        heading_polar(ROSE_CX, ROSE_CY, MAJOR_INNER, major, &x0, &y0);
        heading_polar(ROSE_CX, ROSE_CY, TICK_OUTER, major, &x1, &y1);
        draw_line_aa(background, SCREEN_W, SCREEN_H, x0, y0, x1, y1, c);
        const float minor = major + 5.0f;
        heading_polar(ROSE_CX, ROSE_CY, MINOR_INNER, minor, &x0, &y0);
        heading_polar(ROSE_CX, ROSE_CY, TICK_OUTER, minor, &x1, &y1);
        draw_line_aa(background, SCREEN_W, SCREEN_H, x0, y0, x1, y1, c);
    }
    // The fixed marks at 90 and 45 degrees either side of the top.
    for (int y = 120; y <= 121; ++y) {
        draw_hline(background, SCREEN_W, SCREEN_H, 30, 40, y, c);
        draw_hline(background, SCREEN_W, SCREEN_H, 280, 290, y, c);
    }
    draw_line_aa(background, SCREEN_W, SCREEN_H, 70.0f, 29.0f, 75.0f, 34.0f, c);
    draw_line_aa(background, SCREEN_W, SCREEN_H, 247.0f, 34.0f, 252.0f, 29.0f, c);

    // The bearing pointer only with a bearing, and a track for it to stand
    // against.
    if (v.gps_source && (v.demo || (v.bearing_valid && v.track_valid))) {
        const float a = v.bearing - H;
        float x = 0.0f, y = 0.0f;
        heading_polar(ROSE_CX, ROSE_CY, BEARING_RADIUS, a, &x, &y);
        sprite_turned(overlay, SPRITE_TRIANGLE_GREEN, x, y, a, 1.0f);
    }
    if (v.bug_shown) {
        const float a = v.bug - H;
        float x = 0.0f, y = 0.0f;
        heading_polar(ROSE_CX, ROSE_CY, BUG_RADIUS, a, &x, &y);
        sprite_turned(overlay, SPRITE_HEADING_BUG, x, y, a, 1.0f);
    }
}

void heading_true_mark_draw(Pixel* background, int x, int y)
{
    // The small font's capitals stand four rows below its top.
    draw_text(background, SCREEN_W, SCREEN_H, font_for_size(10), x + 3, y - 4, COLOUR_WHITE, "T");
}
