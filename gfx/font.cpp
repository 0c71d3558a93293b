#include "gfx/font.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "device/param_store.h"
#include "gfx/blend.h"

namespace {

constexpr int MISSING_ADVANCE = 7;  // a character the font lacks draws nothing and moves on by this

// Index of ch in the font's character set, first match wins; -1 if absent.
int glyph_index(const Font& f, char ch) {
    if (ch == '\0') return -1;
    for (int i = 0; f.charset[i] != '\0'; ++i)
        if (f.charset[i] == ch) return i;
    return -1;
}

// The LCD fonts (0-4) carry digits and capitals only. A character one of
// them lacks ("<", ">", "^", "v", lower case) is taken from the proportional
// font of the same nominal size, and when that is a digit font too, from the
// proportional text font, so that arrows and mixed-case names read the same
// in both families. The proportional fonts have no stand-in.
constexpr FontId LCD_LAST = 4;
constexpr FontId PROPORTIONAL_TWIN[LCD_LAST + 1] = {5, 7, 6, 8, 9};
constexpr FontId PROPORTIONAL_TEXT[LCD_LAST + 1] = {5, 6, 6, 6, 6};

// Where a character of a font is drawn from: the font, the glyph and the
// rows the stand-in glyph moves down to sit centred in the font's cell.
struct GlyphSource {
    const Font* font = nullptr;
    int index = -1;   // -1: no glyph anywhere, advance MISSING_ADVANCE
    int dy = 0;
};

GlyphSource glyph_source(FontId id, char ch) {
    const Font* f = font_get(id);
    if (f == nullptr) return {};
    const int i = glyph_index(*f, ch);
    if (i >= 0 || id > LCD_LAST || ch == '\0') return {f, i, 0};
    for (FontId stand_in : {PROPORTIONAL_TWIN[id], PROPORTIONAL_TEXT[id]}) {
        const Font* s = font_get(stand_in);
        const int j = glyph_index(*s, ch);
        if (j >= 0) return {s, j, (f->height - s->height) / 2};
    }
    return {f, -1, 0};
}

int advance_of(const GlyphSource& g) {
    return g.index < 0 ? MISSING_ADVANCE : g.font->offsets[g.index + 1] - g.font->offsets[g.index];
}

// Blend weight of a 4-bit coverage value: (v * 16) / 255, so full coverage
// is 240/255 and text never quite replaces what lies under it.
constexpr float COVERAGE_WEIGHT[16] = {
    0.0f / 255.0f,   16.0f / 255.0f,  32.0f / 255.0f,  48.0f / 255.0f,  64.0f / 255.0f,  80.0f / 255.0f,
    96.0f / 255.0f,  112.0f / 255.0f, 128.0f / 255.0f, 144.0f / 255.0f, 160.0f / 255.0f, 176.0f / 255.0f,
    192.0f / 255.0f, 208.0f / 255.0f, 224.0f / 255.0f, 240.0f / 255.0f,
};

// Draws glyph i with its left column at x and its top row at y + 1. The
// position is 64-bit so that a cursor walking off the surface cannot overflow.
void draw_glyph(Pixel* s, int w, int h, const Font& f, int i, int64_t x, int64_t y, Pixel c) {
    const int start = f.offsets[i];
    const int end = f.offsets[i + 1];
    // Whole glyph off the surface: nothing to do.
    if (x >= w || x + (end - start) <= 0 || y >= h || y + f.height < 0) return;
    // The part of the cell inside the surface, found once per glyph; inside
    // it the pixels are read and written without further tests.
    const int col_lo = static_cast<int>(std::max<int64_t>(start, start - x));
    const int col_hi = static_cast<int>(std::min<int64_t>(end, start + (w - x)));
    // Text mostly lands on a plain ground (the cleared overlay, a box fill),
    // so the last blend of each coverage level is remembered and reused
    // when the same pixel value lies under it again.
    Pixel seen_under[16];
    Pixel seen_result[16];
    bool seen[16] = {};
    for (int r = 0; r < f.height; ++r) {
        // Strip row r (0 = bottom line) lands on screen row y + height - r.
        const int64_t sy = y + f.height - r;
        if (sy < 0 || sy >= h) continue;
        const uint8_t* row = f.strip + (r * f.pitch) / 2;
        Pixel* line = s + static_cast<std::ptrdiff_t>(w) * sy;
        for (int col = col_lo; col < col_hi; ++col) {
            const uint8_t byte = row[col / 2];
            const int v = (col & 1) ? (byte & 0x0F) : (byte >> 4);
            if (v == 0) continue;  // no coverage leaves the pixel as it is
            Pixel& p = line[x + (col - start)];
            if (!seen[v] || seen_under[v] != p) {
                seen[v] = true;
                seen_under[v] = p;
                seen_result[v] = colour_blend(p, c, COVERAGE_WEIGHT[v]);
            }
            p = seen_result[v];
        }
    }
}

int64_t text_width64(FontId font, const char* text) {
    int64_t width = 0;
    if (text == nullptr) return 0;
    for (const char* p = text; *p != '\0'; ++p) width += advance_of(glyph_source(font, *p));
    return width;
}

void draw_text64(Pixel* s, int w, int h, FontId font, int64_t x, int64_t y, Pixel c, const char* text) {
    if (text == nullptr) return;
    for (const char* p = text; *p != '\0'; ++p) {
        const GlyphSource g = glyph_source(font, *p);
        if (g.index >= 0) draw_glyph(s, w, h, *g.font, g.index, x, y + g.dy, c);
        x += advance_of(g);
    }
}

}  // namespace

void draw_text(Pixel* s, int w, int h, FontId font, int x, int y, Pixel c, const char* text) {
    draw_text64(s, w, h, font, x, y, c, text);
}

void draw_text_centred(Pixel* s, int w, int h, FontId font, int x, int y, Pixel c, const char* text) {
    const Font* f = font_get(font);
    const int64_t width = text_width64(font, text);
    const int height = f ? f->height : 0;
    draw_text64(s, w, h, font, x - width / 2, static_cast<int64_t>(y) - height / 2, c, text);
}

void draw_text_right(Pixel* s, int w, int h, FontId font, int x, int y, Pixel c, const char* text) {
    draw_text64(s, w, h, font, x - text_width64(font, text), y, c, text);
}

int draw_char(Pixel* s, int w, int h, FontId font, int x, int y, Pixel c, char ch) {
    const GlyphSource g = glyph_source(font, ch);
    if (g.index >= 0) draw_glyph(s, w, h, *g.font, g.index, x, static_cast<int64_t>(y) + g.dy, c);
    return advance_of(g);
}

int text_width(FontId font, const char* text) {
    // A text long enough to overflow would not fit any display; saturate.
    const int64_t width = text_width64(font, text);
    return width > INT32_MAX ? INT32_MAX : static_cast<int>(width);
}

int char_width(FontId font, char ch) { return advance_of(glyph_source(font, ch)); }

FontId font_for_size(int size) {
    // Nominal sizes to fonts: LCD family (UI FONT = 1) and proportional family.
    struct SizeRow {
        int size;
        FontId lcd;
        FontId proportional;
    };
    static constexpr SizeRow rows[] = {
        {10, 0, 5}, {14, 2, 6}, {17, 2, 7}, {20, 3, 8}, {25, 4, 9},
    };
    const bool lcd = param_get(PARAM_UI_FONT) == 1;
    for (const SizeRow& r : rows)
        if (r.size == size) return lcd ? r.lcd : r.proportional;
    return 0;
}
