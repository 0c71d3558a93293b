#include "gfx/font.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "device/param_store.h"
#include "gfx/blend.h"

namespace {

constexpr int MISSING_ADVANCE = 7;  // a character the font lacks draws nothing and moves on by this

// Each font's glyph index by character, first match in its character set
// wins, -1 where it has none; made on first use (the font data never
// changes).
struct CharIndex {
    bool ready = false;
    std::array<std::array<int16_t, 256>, FONT_COUNT> glyph{};
};

CharIndex s_char_index;

// Index of ch in the character set of font id; -1 if absent.
int glyph_index(FontId id, char ch) {
    CharIndex& c = s_char_index;
    if (!c.ready) {
        for (FontId f = 0; f < FONT_COUNT; ++f) {
            auto& table = c.glyph[static_cast<size_t>(f)];
            table.fill(-1);
            const char* set = font_get(f)->charset;
            for (int i = 0; set[i] != '\0' && i < INT16_MAX; ++i) {
                int16_t& slot = table[static_cast<uint8_t>(set[i])];
                if (slot < 0) slot = static_cast<int16_t>(i);
            }
        }
        c.ready = true;
    }
    if (ch == '\0') return -1;
    return c.glyph[static_cast<size_t>(id)][static_cast<uint8_t>(ch)];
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
    FontId id = 0;
    int index = -1;   // -1: no glyph anywhere, advance MISSING_ADVANCE
    int dy = 0;
};

GlyphSource glyph_source(FontId id, char ch) {
    const Font* f = font_get(id);
    if (f == nullptr) return {};
    const int i = glyph_index(id, ch);
    if (i >= 0 || id > LCD_LAST || ch == '\0') return {f, id, i, 0};
    for (FontId stand_in : {PROPORTIONAL_TWIN[id], PROPORTIONAL_TEXT[id]}) {
        const Font* s = font_get(stand_in);
        const int j = glyph_index(stand_in, ch);
        if (j >= 0) return {s, stand_in, j, (f->height - s->height) / 2};
    }
    return {f, id, -1, 0};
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

// The colour blended over a clear pixel (what text mostly lands on: the
// cleared overlay) by the weight of each coverage level, remembered for the
// last few colours texts were drawn in.
struct ClearBlends {
    bool used = false;
    Pixel colour = 0;
    std::array<bool, 16> seen{};
    std::array<Pixel, 16> value{};
};
struct ClearBlendCache {
    std::array<ClearBlends, 8> colours{};
    size_t next = 0;  // the one taken for a new colour
};

ClearBlendCache s_clear_blends;

ClearBlends& clear_blends_for(Pixel c) {
    ClearBlendCache& cache = s_clear_blends;
    for (ClearBlends& b : cache.colours)
        if (b.used && b.colour == c) return b;
    ClearBlends& b = cache.colours[cache.next];
    cache.next = (cache.next + 1) % cache.colours.size();
    b = ClearBlends{};
    b.used = true;
    b.colour = c;
    return b;
}

// The blends of one text: the colour over the pixel under it by the
// weight of a coverage level, over a clear pixel from the colour's
// remembered blends, over any other pixel remembered per level for the last
// pixel seen, so that a plain ground costs one blend per level.
struct TextBlends {
    Pixel colour = 0;
    ClearBlends& on_clear;
    std::array<bool, 16> seen{};
    std::array<Pixel, 16> under{};
    std::array<Pixel, 16> result{};

    explicit TextBlends(Pixel c) : colour(c), on_clear(clear_blends_for(c)) {}

    __attribute__((always_inline)) Pixel over(Pixel p, int v) {
        const size_t n = static_cast<size_t>(v);
        if (p == 0) return on_clear.seen[n] ? on_clear.value[n] : first_on_clear(n);
        return seen[n] && under[n] == p ? result[n] : first_over(p, n);
    }

    __attribute__((noinline)) Pixel first_on_clear(size_t n) {
        on_clear.seen[n] = true;
        on_clear.value[n] = colour_blend(0, colour, COVERAGE_WEIGHT[n]);
        return on_clear.value[n];
    }

    __attribute__((noinline)) Pixel first_over(Pixel p, size_t n) {
        seen[n] = true;
        under[n] = p;
        result[n] = colour_blend(p, colour, COVERAGE_WEIGHT[n]);
        return result[n];
    }
};

// Every glyph of every font as the list of its pixels with coverage, row
// by row: a glyph is mostly blank, and its strip is read once, not every
// time it is drawn. Made when text is first drawn; the font data never
// changes. A glyph that does not fit the pool (it holds every pixel of
// every font) is drawn from its strip.
struct GlyphPoint {
    uint8_t row = 0;  // strip row, 0 = the bottom line
    uint8_t col = 0;  // from the glyph's first column
    uint8_t v = 0;    // coverage 1..15
};
constexpr size_t GLYPH_POINTS_MAX = 72000;
constexpr size_t GLYPHS_MAX = 1200;
struct GlyphLists {
    bool ready = false;
    std::array<uint32_t, FONT_COUNT> first{};     // each font's first glyph in start
    std::array<uint32_t, GLYPHS_MAX + 1> start{};  // glyph g's points are start[g] .. start[g + 1] - 1
    std::array<bool, GLYPHS_MAX> listed{};
    std::array<GlyphPoint, GLYPH_POINTS_MAX> points{};
};

GlyphLists s_glyphs;

const GlyphLists& glyph_lists() {
    GlyphLists& g = s_glyphs;
    if (g.ready) return g;
    size_t glyph = 0;
    size_t used = 0;
    for (FontId id = 0; id < FONT_COUNT; ++id) {
        const Font& f = *font_get(id);
        g.first[static_cast<size_t>(id)] = static_cast<uint32_t>(glyph);
        for (int i = 0; f.charset[i] != '\0' && glyph < GLYPHS_MAX; ++i, ++glyph) {
            g.start[glyph] = static_cast<uint32_t>(used);
            const int from = f.offsets[i];
            const int to = f.offsets[i + 1];
            const bool fits_rows = f.height <= 255 && to - from <= 255;
            const size_t before = used;
            bool room = fits_rows;
            for (int r = 0; r < f.height && room; ++r) {
                const uint8_t* row = f.strip + (r * f.pitch) / 2;
                for (int col = from; col < to; ++col) {
                    const uint8_t byte = row[col / 2];
                    const int v = (col & 1) ? (byte & 0x0F) : (byte >> 4);
                    if (v == 0) continue;
                    if (used == GLYPH_POINTS_MAX) {
                        room = false;
                        break;
                    }
                    g.points[used++] = GlyphPoint{static_cast<uint8_t>(r), static_cast<uint8_t>(col - from),
                                                  static_cast<uint8_t>(v)};
                }
            }
            if (!room) used = before;
            g.listed[glyph] = room;
        }
    }
    g.start[glyph] = static_cast<uint32_t>(used);
    g.ready = true;
    return g;
}

// Draws glyph i with its left column at x and its top row at y + 1. The
// position is 64-bit so that a cursor walking off the surface cannot overflow.
void draw_glyph(Pixel* s, int w, int h, FontId id, const Font& f, int i, int64_t x, int64_t y, TextBlends& blends) {
    const int start = f.offsets[i];
    const int end = f.offsets[i + 1];
    // Whole glyph off the surface: nothing to do.
    if (x >= w || x + (end - start) <= 0 || y >= h || y + f.height < 0) return;
    const GlyphLists& lists = glyph_lists();
    const size_t g = lists.first[static_cast<size_t>(id)] + static_cast<size_t>(i);
    if (g < GLYPHS_MAX && lists.listed[g]) {
        const GlyphPoint* p = lists.points.data() + lists.start[g];
        const GlyphPoint* last = lists.points.data() + lists.start[g + 1];
        // Strip row r lands on screen row y + height - r.
        const bool inside = x >= 0 && x + (end - start) <= w && y + 1 >= 0 && y + f.height < h;
        if (inside) {
            Pixel* const base = s + static_cast<std::ptrdiff_t>(w) * (y + f.height) + x;
            for (; p != last; ++p) {
                Pixel& px = base[p->col - static_cast<std::ptrdiff_t>(w) * p->row];
                px = blends.over(px, p->v);
            }
        } else {
            for (; p != last; ++p) {
                const int64_t sy = y + f.height - p->row;
                const int64_t sx = x + p->col;
                if (sy < 0 || sy >= h || sx < 0 || sx >= w) continue;
                Pixel& px = s[static_cast<std::ptrdiff_t>(w) * sy + sx];
                px = blends.over(px, p->v);
            }
        }
        return;
    }
    // The part of the cell inside the surface, found once per glyph; inside
    // it the pixels are read and written without further tests.
    const int col_lo = static_cast<int>(std::max<int64_t>(start, start - x));
    const int col_hi = static_cast<int>(std::min<int64_t>(end, start + (w - x)));
    for (int r = 0; r < f.height; ++r) {
        const int64_t sy = y + f.height - r;
        if (sy < 0 || sy >= h) continue;
        const uint8_t* row = f.strip + (r * f.pitch) / 2;
        Pixel* line = s + static_cast<std::ptrdiff_t>(w) * sy;
        for (int col = col_lo; col < col_hi; ++col) {
            const uint8_t byte = row[col / 2];
            const int v = (col & 1) ? (byte & 0x0F) : (byte >> 4);
            if (v == 0) continue;  // no coverage leaves the pixel as it is
            Pixel& p = line[x + (col - start)];
            p = blends.over(p, v);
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
    TextBlends blends(c);
    for (const char* p = text; *p != '\0'; ++p) {
        const GlyphSource g = glyph_source(font, *p);
        if (g.index >= 0) draw_glyph(s, w, h, g.id, *g.font, g.index, x, y + g.dy, blends);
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
    TextBlends blends(c);
    if (g.index >= 0) draw_glyph(s, w, h, g.id, *g.font, g.index, x, static_cast<int64_t>(y) + g.dy, blends);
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
