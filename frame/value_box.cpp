#include "frame/value_box.h"

#include <cmath>
#include <cstring>

#include "gfx/blend.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "gfx/sprites.h"

static ValueBox s_box;

namespace {

// Fonts of the box, by id whatever "UI FONT" says.
constexpr FontId FONT_14 = 5;
constexpr FontId FONT_18 = 6; // "{" and "}" are its arrow triangles
constexpr FontId FONT_20 = 7;

constexpr int BOX_TOP = 194;
constexpr int CENTRE_X = 160;
constexpr int EDIT_TOP = 213;
constexpr int CURSOR_H = 20;
constexpr Pixel MESSAGE_FILL = 0xBB444444;
constexpr Pixel CURSOR_TEXT = 0xFF000000;

void copy_text(char* dst, size_t cap, const char* src)
{
    size_t n = 0;
    if (src)
        while (n + 1 < cap && src[n] != '\0') {
            dst[n] = src[n];
            ++n;
        }
    dst[n] = '\0';
}

FontId title_font(int32_t style) { return style == 1 ? FONT_18 : FONT_14; }

FontId value_font(int32_t style)
{
    if (style == VALUE_STYLE_LARGE)
        return FONT_20;
    if (style == VALUE_STYLE_SMALL)
        return FONT_14;
    return FONT_18;
}

bool editing_style(int32_t style)
{
    return style == VALUE_STYLE_EDIT_WIDE || style == VALUE_STYLE_EDIT || style == VALUE_STYLE_EDIT_TIGHT;
}

void draw_cursor_box(Pixel* ov, int x, int w, Pixel c, int32_t cursor_style)
{
    if (cursor_style == CURSOR_FILLED) {
        fill_rect(ov, SCREEN_W, SCREEN_H, x, EDIT_TOP, x + w, EDIT_TOP + CURSOR_H, c);
    } else if (cursor_style == CURSOR_OUTLINE) {
        fill_rect(ov, SCREEN_W, SCREEN_H, x, EDIT_TOP, x + w, EDIT_TOP + 1, c);
        fill_rect(ov, SCREEN_W, SCREEN_H, x, EDIT_TOP + CURSOR_H - 1, x + w, EDIT_TOP + CURSOR_H, c);
        fill_rect(ov, SCREEN_W, SCREEN_H, x, EDIT_TOP, x + 1, EDIT_TOP + CURSOR_H, c);
        fill_rect(ov, SCREEN_W, SCREEN_H, x + w - 1, EDIT_TOP, x + w, EDIT_TOP + CURSOR_H, c);
    }
}

// The value one character at a time, with the editing cursor.
void draw_editing_value(Pixel* ov, const ValueBox& b)
{
    const int n = static_cast<int>(std::strlen(b.value));
    const bool wide = b.value_style == VALUE_STYLE_EDIT_WIDE;
    const FontId font = wide ? FONT_20 : FONT_18;
    const int gap = b.value_style == VALUE_STYLE_EDIT_TIGHT ? 2 : 5;
    const int w = text_width(font, b.value);
    const int cell = char_width(font, '1') + gap; // the fixed cells of style 2

    int x = wide ? CENTRE_X - w / 2 + (gap - gap * n) / 2 : CENTRE_X - w / 2 - gap * (n - 1) / 2;
    if (wide && b.cursor_style != CURSOR_NONE && b.cursor_index >= 0 && b.cursor_index < n)
        draw_cursor_box(ov, CENTRE_X - 3 - w / 2 + (gap - gap * n) / 2 + b.cursor_index * cell, cell,
                        b.title_colour, b.cursor_style);

    for (int i = 0; i < n; ++i) {
        const char ch = b.value[i];
        const bool under_cursor = b.cursor_style != CURSOR_NONE && i == b.cursor_index;
        if (!wide && under_cursor)
            draw_cursor_box(ov, x, char_width(font, ch), b.title_colour, b.cursor_style);
        const Pixel c = (under_cursor && b.cursor_style == CURSOR_FILLED) ? CURSOR_TEXT : b.value_colour;
        x += draw_char(ov, SCREEN_W, SCREEN_H, font, x, EDIT_TOP, c, ch) + gap;
    }
}

void draw_message(Pixel* ov, const ValueBox& b)
{
    int empty = 0;
    for (const auto& line : b.message)
        if (line[0] == '\0')
            ++empty;
    const int r = 60 - 20 * empty;
    fill_rect(ov, SCREEN_W, SCREEN_H, 60, 110 - r, 260, 130, MESSAGE_FILL);
    for (int k = 0; k < 3; ++k)
        if (b.message[k][0] != '\0') // an empty line keeps its place
            draw_text_centred(ov, SCREEN_W, SCREEN_H, FONT_14, CENTRE_X, 130 - r + 20 * k, b.message_colour,
                              b.message[k]);
}

} // namespace

void value_box_init() { s_box = ValueBox{}; }

void value_box_clear()
{
    s_box.title[0] = '\0';
    s_box.value[0] = '\0';
    for (auto& line : s_box.message)
        line[0] = '\0';
}

void value_box_set_title(const char* text, int32_t style, Pixel colour)
{
    if (text && text[0] != '\0')
        copy_text(s_box.title, sizeof s_box.title, text);
    s_box.title_style = style;
    s_box.title_colour = colour;
}

void value_box_set_value(const char* text, int32_t style, Pixel colour)
{
    if (text && text[0] != '\0')
        copy_text(s_box.value, sizeof s_box.value, text);
    s_box.value_style = style;
    s_box.value_colour = colour;
}

void value_box_show_decrease(bool show) { s_box.show_decrease = show; }
void value_box_show_increase(bool show) { s_box.show_increase = show; }
void value_box_set_cursor(int32_t index) { s_box.cursor_index = index; }
void value_box_set_cursor_style(int32_t style) { s_box.cursor_style = style; }

void message_box_set(const char* line1, const char* line2, const char* line3, Pixel colour)
{
    copy_text(s_box.message[0], sizeof s_box.message[0], line1);
    copy_text(s_box.message[1], sizeof s_box.message[1], line2);
    copy_text(s_box.message[2], sizeof s_box.message[2], line3);
    s_box.message_colour = colour;
}

const ValueBox& value_box_get() { return s_box; }

void value_box_draw(Pixel* ov)
{
    const ValueBox& b = s_box;
    const bool has_value = b.value[0] != '\0';
    if (b.title[0] != '\0' || has_value) {
        const Sprite& box = sprite_get(SPRITE_VALUE_BOX);
        draw_sprite(ov, box, CENTRE_X - box.width / 2, BOX_TOP);
        if (b.show_decrease)
            draw_text_centred(ov, SCREEN_W, SCREEN_H, FONT_18, 105, 223, b.value_colour, "{");
        if (b.show_increase)
            draw_text_centred(ov, SCREEN_W, SCREEN_H, FONT_18, 215, 223, b.value_colour, "}");
        draw_text_centred(ov, SCREEN_W, SCREEN_H, title_font(b.title_style), CENTRE_X, has_value ? 204 : 214,
                          b.title_colour, b.title);
        if (has_value) {
            if (editing_style(b.value_style))
                draw_editing_value(ov, b);
            else
                draw_text_centred(ov, SCREEN_W, SCREEN_H, value_font(b.value_style), CENTRE_X, 222, b.value_colour,
                                  b.value);
        }
    }
    if (b.message[0][0] != '\0')
        draw_message(ov, b);
}

void heading_text(char* out, int out_size, float heading_deg, bool valid)
{
    if (!out || out_size < 4) {
        if (out && out_size > 0)
            out[0] = '\0';
        return;
    }
    if (!valid || !std::isfinite(heading_deg)) {
        std::memcpy(out, "---", 4);
        return;
    }
    float h = std::fmod(heading_deg, 360.0f);
    if (h < 0.0f)
        h += 360.0f;
    int n = static_cast<int>(std::lround(h));
    if (n == 0)
        n = 360; // north reads 360
    out[0] = static_cast<char>('0' + n / 100);
    out[1] = static_cast<char>('0' + n / 10 % 10);
    out[2] = static_cast<char>('0' + n % 10);
    out[3] = '\0';
}
