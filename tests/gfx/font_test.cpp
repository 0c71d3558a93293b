#include "gfx/font.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "device/param_store.h"
#include "gfx/blend.h"
#include "tests/support/golden.h"

namespace {

constexpr Pixel BG = 0xFF000000;
constexpr Pixel INK = 0xFFFFFFFF;

struct Surface {
    int w, h;
    std::vector<Pixel> px;
    Surface(int w_, int h_, Pixel fill = BG) : w(w_), h(h_), px(static_cast<size_t>(w_ * h_), fill) {}
    Pixel at(int x, int y) const { return px[static_cast<size_t>(x + w * y)]; }
    Pixel* data() { return px.data(); }
};

// The 4-bit coverage of strip column c, row r (0 = bottom line).
int strip_value(const Font& f, int c, int r) {
    const uint8_t byte = f.strip[c / 2 + (r * f.pitch) / 2];
    return (c & 1) ? (byte & 0x0F) : (byte >> 4);
}

// Every font's height, pitch, character set and advance widths, as the
// instrument's pages are laid out for them. Widths are listed character by
// character in the order of the character set.
struct FontRow {
    FontId id;
    int height, pitch;
    const char* charset;
    std::vector<int> widths;
};

std::vector<int> repeat(int n, int w) { return std::vector<int>(static_cast<size_t>(n), w); }

std::vector<int> concat(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<FontRow>& font_rows() {
    static const std::vector<FontRow> rows = {
        {0, 13, 300, "0123456789:.-ABCDEFGHIJKLMNOPQRSTUVWXYZ%nm",
         {8, 4, 8, 7, 7, 8, 7, 8, 7, 8, 2, 3, 7, 8, 7, 8, 7, 8, 7, 8, 7, 5, 7,
          7, 8, 8, 7, 7, 8, 7, 8, 7, 8, 7, 8, 8, 7, 7, 8, 8, 6, 10}},
        {1, 17, 140, "0123456789+-.", repeat(13, 8)},
        // 8 except C 7, E 9, X 7.
        {2, 17, 312, "0123456789+-.ABCDEFGHIJKLMNOPQRSTUVWXYZ",
         concat(repeat(13, 8), {8, 8, 7, 8, 9, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 7, 8, 8})},
        {3, 21, 212, "0123456789+-.", concat(repeat(12, 12), {5})},
        {4, 29, 324, "0123456789+,-./dkn:cf", {15, 15, 16, 14, 15, 15, 15, 15, 16, 14, 15, 6, 11, 6, 10, 12, 8, 14, 8, 14, 10}},
        {5, 14, 588,
         "!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~",
         {4, 5, 7, 6, 10, 8, 3, 3, 4, 5, 6, 3, 4, 4, 3,      // ! .. /
          6, 6, 6, 6, 7, 6, 6, 7, 6, 6,                     // digits
          4, 4, 6, 7, 6, 7, 11,                             // : .. @
          9, 8, 8, 8, 8, 7, 9, 8, 3, 6, 8, 7, 10, 7, 9, 8, 9, 8, 7, 7, 8, 8, 10, 8, 7, 8,  // A .. Z
          3, 3, 3, 7, 7, 4,                                 // [ .. `
          6, 6, 7, 7, 6, 4, 7, 7, 2, 4, 6, 3, 11, 6, 7, 7, 7, 4, 6, 5, 6, 7, 8, 6, 6, 6,  // a .. z
          5, 2, 5, 6}},                                     // { | } ~
        {6, 18, 756,
         "!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{}|~",
         {5, 7, 8, 8, 14, 10, 3, 5, 5, 5, 9, 4, 5, 3, 5,
          8, 7, 9, 7, 9, 8, 8, 8, 8, 8,
          5, 5, 8, 9, 8, 9, 14,
          11, 11, 10, 11, 10, 8, 11, 10, 4, 9, 11, 8, 12, 11, 11, 10, 11, 10, 10, 9, 10, 10, 14, 10, 9, 10,
          4, 4, 5, 8, 9, 4,
          8, 9, 8, 9, 8, 5, 9, 9, 3, 5, 8, 3, 13, 9, 9, 9, 9, 6, 7, 6, 8, 8, 12, 8, 8, 7,
          9, 8, 1, 2}},  // the arrows { and }, then the blanks | and ~
        {7, 20, 224, "0123456789+,-.tdkn:cf", concat(repeat(10, 11), {10, 4, 7, 4, 6, 8, 6, 10, 6, 9, 9})},
        {8, 23, 256, "0123456789+,-./dkn:cf", concat(repeat(11, 12), {5, 8, 5, 7, 9, 7, 11, 6, 11, 9})},
        {9, 29, 324, "0123456789+,-./dkn:cf", {15, 15, 16, 14, 15, 15, 15, 15, 16, 14, 15, 6, 11, 6, 10, 12, 8, 14, 8, 14, 10}},
    };
    return rows;
}

TEST(FontTable, MatchesTheLayoutOfEveryFont) {
    ASSERT_EQ(font_rows().size(), static_cast<size_t>(FONT_COUNT));
    for (const FontRow& row : font_rows()) {
        SCOPED_TRACE("font " + std::to_string(row.id));
        const Font* f = font_get(row.id);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->height, row.height);
        EXPECT_EQ(f->pitch, row.pitch);
        EXPECT_EQ(f->reserved, 0);
        ASSERT_STREQ(f->charset, row.charset);
        const int n = static_cast<int>(std::strlen(row.charset));
        ASSERT_EQ(static_cast<int>(row.widths.size()), n);
        EXPECT_EQ(f->offsets[0], 0);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(f->offsets[i + 1] - f->offsets[i], row.widths[static_cast<size_t>(i)])
                << "'" << row.charset[i] << "'";
            EXPECT_EQ(char_width(row.id, row.charset[i]), row.widths[static_cast<size_t>(i)]);
        }
        EXPECT_LE(f->offsets[n], f->pitch);
        // Columns after the last glyph belong to no glyph and stay empty.
        for (int c = f->offsets[n]; c < f->pitch; ++c)
            for (int r = 0; r < f->height; ++r) ASSERT_EQ(strip_value(*f, c, r), 0) << "column " << c;
        // Every visible character has some ink; only font 6's blanks have none.
        for (int i = 0; i < n; ++i) {
            int ink = 0;
            for (int c = f->offsets[i]; c < f->offsets[i + 1]; ++c)
                for (int r = 0; r < f->height; ++r) ink += strip_value(*f, c, r);
            const bool blank = row.id == 6 && (row.charset[i] == '|' || row.charset[i] == '~');
            EXPECT_EQ(ink == 0, blank) << "'" << row.charset[i] << "'";
        }
    }
    EXPECT_EQ(font_get(6)->offsets[94], 752);
    EXPECT_EQ(font_get(-1), nullptr);
    EXPECT_EQ(font_get(FONT_COUNT), nullptr);
}

// Rows (from the top of the cell) that hold any ink of character ch.
std::pair<int, int> ink_rows(FontId id, char ch) {
    const Font& f = *font_get(id);
    const int i = static_cast<int>(std::strchr(f.charset, ch) - f.charset);
    int top = f.height, bottom = -1;
    for (int c = f.offsets[i]; c < f.offsets[i + 1]; ++c)
        for (int r = 0; r < f.height; ++r)
            if (strip_value(f, c, r) != 0) {
                const int row = f.height - 1 - r;
                top = std::min(top, row);
                bottom = std::max(bottom, row);
            }
    return {top, bottom};
}

TEST(FontTable, SpecialGlyphsSitWhereTheyBelong) {
    // The value-box arrows of font 6 span the second to the sixteenth row.
    for (char arrow : {'{', '}'}) {
        EXPECT_EQ(ink_rows(6, arrow), std::make_pair(1, 15)) << arrow;
    }
    // The degree ring stays in the upper half of the digit fonts' cells.
    for (FontId id : {4, 7, 8, 9}) {
        EXPECT_LT(ink_rows(id, 'd').second, font_get(id)->height / 2) << "font " << id;
    }
    // The stacked unit signs reach into both halves of the cell.
    for (FontId id : {4, 7, 8, 9}) {
        for (char unit : {'k', 'n'}) {
            const auto [top, bottom] = ink_rows(id, unit);
            const int half = font_get(id)->height / 2;
            EXPECT_LT(top, half / 2) << "font " << id << " " << unit;
            EXPECT_GT(bottom, half + half / 2) << "font " << id << " " << unit;
        }
    }
    const auto [top, bottom] = ink_rows(7, 't');
    EXPECT_LT(top, 5);
    EXPECT_GT(bottom, 14);
}

// A stop or comma of the proportional family keeps its last column free, so
// it never runs into the next digit: in three columns the dot used to fill
// the cell and "+1.5" read as "+15".
TEST(FontTable, StopsLeaveAColumnBeforeTheNextGlyph) {
    for (FontId id = 5; id <= 9; ++id)
        for (char stop : {'.', ','}) {
            const Font& f = *font_get(id);
            const char* at = std::strchr(f.charset, stop);
            ASSERT_NE(at, nullptr);
            const int last = f.offsets[at - f.charset + 1] - 1;
            for (int r = 0; r < f.height; ++r)
                EXPECT_EQ(strip_value(f, last, r), 0) << "font " << id << " '" << stop << "' row " << r;
        }
}

TEST(TextWidth, SumsAdvancesWithSevenForMissingCharacters) {
    struct Case {
        FontId font;
        const char* text;
        int width;
    };
    static const Case cases[] = {
        {0, "12:34", 28},       // 4 + 8 + 2 + 7 + 7
        {0, "", 0},
        {8, "a", 7},            // no lower case in the proportional digit font
        {8, "1a2", 12 + 7 + 12},
        {3, "1a2", 12 + 8 + 12}, // the LCD digit font takes "a" from font 6
        {0, "<Ab>", 6 + 8 + 6 + 6}, // "<", "b" and ">" from font 5
        {6, "{ALT}", 9 + 11 + 8 + 9 + 8},
        {FONT_COUNT, "ab", 14},  // no such font: every character is missing
    };
    for (const Case& c : cases) EXPECT_EQ(text_width(c.font, c.text), c.width) << c.font << " " << c.text;
    EXPECT_EQ(text_width(5, nullptr), 0);
    EXPECT_EQ(char_width(8, 'a'), 7);
    EXPECT_EQ(char_width(3, 'a'), 8);
    EXPECT_EQ(char_width(0, ' '), 7); // no font has a blank
    EXPECT_EQ(char_width(6, '|'), 1);
}

TEST(DrawText, GlyphPixelsBlendTheStripCoverage) {
    // Each strip value v blends the colour with weight (v * 16) / 255 at
    // (x + column, y + height - row): bottom row first, high nibble first.
    // The ground alternates between three values, so that a glyph pixel's
    // result always depends on what lies under that very pixel.
    const FontId id = 6;
    const Font& f = *font_get(id);
    const char* text = "Wg8";
    static const Pixel grounds[3] = {0xFF204060, 0x00000000, 0x80FF00FF};
    auto under = [](int x, int y) { return grounds[(x + 2 * y) % 3]; };
    const Pixel colour = 0xFFFFC000;
    Surface s(80, 40);
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) s.px[static_cast<size_t>(x + s.w * y)] = under(x, y);
    draw_text(s.data(), s.w, s.h, id, 10, 5, colour, text);
    int x = 10, strongest = 0;
    for (const char* p = text; *p; ++p) {
        const int i = static_cast<int>(std::strchr(f.charset, *p) - f.charset);
        for (int c = f.offsets[i]; c < f.offsets[i + 1]; ++c)
            for (int r = 0; r < f.height; ++r) {
                const int v = strip_value(f, c, r);
                strongest = std::max(strongest, v);
                const int sx = x + c - f.offsets[i], sy = 5 + f.height - r;
                const Pixel ground = under(sx, sy);
                const Pixel expected = v ? colour_blend(ground, colour, static_cast<float>(v * 16) / 255.0f) : ground;
                ASSERT_EQ(s.at(sx, sy), expected) << *p << " " << c << " " << r;
            }
        x += f.offsets[i + 1] - f.offsets[i];
    }
    EXPECT_EQ(strongest, 15);
    // Nothing beyond the glyph cells: the row above (y) and the columns after.
    for (int cx = 0; cx < s.w; ++cx) EXPECT_EQ(s.at(cx, 5), under(cx, 5));
    for (int cy = 0; cy < s.h; ++cy) EXPECT_EQ(s.at(x, cy), under(x, cy));
}

TEST(DrawText, MissingCharacterDrawsNothingAndAdvancesSeven) {
    Surface with(100, 40), without(100, 40);
    draw_text(with.data(), with.w, with.h, 8, 5, 5, INK, "1a2");
    draw_text(without.data(), without.w, without.h, 8, 5, 5, INK, "1");
    draw_text(without.data(), without.w, without.h, 8, 5 + 12 + 7, 5, INK, "2");
    EXPECT_EQ(with.px, without.px);
    Surface blank(30, 30);
    EXPECT_EQ(draw_char(blank.data(), blank.w, blank.h, 8, 5, 5, INK, 'q'), 7);
    EXPECT_EQ(draw_char(blank.data(), blank.w, blank.h, 8, 5, 5, INK, '8'), 12);
    EXPECT_EQ(draw_char(blank.data(), blank.w, blank.h, 99, 5, 5, INK, '8'), 7);
    Surface space(30, 30);
    EXPECT_EQ(draw_char(space.data(), space.w, space.h, 2, 5, 5, INK, ' '), 7);
    EXPECT_EQ(space.px, Surface(30, 30).px);
}

// An LCD font lacks arrows and lower case: each such character is the glyph
// of the proportional font of the same size (a digit font of that size
// passing it on to the text font), centred in the LCD cell, while the LCD
// font's own glyphs stay its own.
TEST(DrawText, LcdFontsTakeMissingGlyphsFromTheProportionalFamily) {
    struct Case {
        FontId lcd;
        const char* text;
        FontId stand_in;  // where the first character's glyph comes from
        int dy;           // rows it moves down: half the height difference
    };
    static const Case cases[] = {
        {0, "<", 5, 0},   // 13 rows against 14
        {0, "v", 5, 0},
        {2, "^", 6, 0},   // 17 against 18: the VS-target arrows
        {2, "e", 6, 0},
        {1, ">", 6, 0},   // font 7 is digits only: the text font 6
        {3, "d", 8, -1},  // the degree sign of the size-20 digit font, 21 against 23
        {3, "S", 6, 1},   // 21 against 18
        {4, "x", 6, 5},   // 29 against 18
    };
    for (const Case& c : cases) {
        Surface got(60, 50), want(60, 50);
        const int adv = draw_char(got.data(), got.w, got.h, c.lcd, 10, 10, INK, c.text[0]);
        const int want_adv = draw_char(want.data(), want.w, want.h, c.stand_in, 10, 10 + c.dy, INK, c.text[0]);
        EXPECT_EQ(adv, want_adv) << c.lcd << " " << c.text;
        EXPECT_EQ(got.px, want.px) << c.lcd << " " << c.text;
        EXPECT_EQ(char_width(c.lcd, c.text[0]), want_adv);
    }
    // A mixed text: the LCD "S" and "A" with lower case from font 5 between.
    Surface mixed(200, 30), parts(200, 30);
    draw_text(mixed.data(), mixed.w, mixed.h, 0, 4, 4, INK, "Sel A");
    int x = 4 + draw_char(parts.data(), parts.w, parts.h, 0, 4, 4, INK, 'S');
    x += draw_char(parts.data(), parts.w, parts.h, 5, x, 4, INK, 'e');
    x += draw_char(parts.data(), parts.w, parts.h, 5, x, 4, INK, 'l');
    x += 7; // the blank
    draw_char(parts.data(), parts.w, parts.h, 0, x, 4, INK, 'A');
    EXPECT_EQ(mixed.px, parts.px);
    EXPECT_EQ(text_width(0, "Sel A"), x - 4 + char_width(0, 'A'));
}

TEST(DrawText, CentredAndRightAlignedPositions) {
    // "1.1" in font 3 is 12 + 5 + 12 = 29 wide: centred at 160 it starts at
    // 146; the font is 21 high, so its y is 100 - 10.
    ASSERT_EQ(text_width(3, "1.1"), 29);
    struct Case {
        void (*draw)(Pixel*, int, int, FontId, int, int, Pixel, const char*);
        int x, y;  // where draw_text puts the same text
    };
    const Case cases[] = {
        {draw_text_centred, 146, 90},
        {draw_text_right, 160 - 29, 100},
    };
    for (const Case& c : cases) {
        Surface a(320, 240), b(320, 240);
        c.draw(a.data(), a.w, a.h, 3, 160, 100, INK, "1.1");
        draw_text(b.data(), b.w, b.h, 3, c.x, c.y, INK, "1.1");
        EXPECT_EQ(a.px, b.px) << c.x;
        EXPECT_NE(a.px, Surface(320, 240).px);
    }
}

TEST(DrawText, ClippedPixelByPixelAtEveryEdge) {
    // The same text on a small surface and on a large one around it: the
    // small one must hold exactly its window of the large one, wherever the
    // text straddles an edge or a corner.
    constexpr int W = 40, H = 24, M = 40;  // small surface and the margin around it
    struct Case {
        int x, y;
    };
    static const Case cases[] = {
        {-15, 4}, {25, 4}, {5, -12}, {5, 14}, {-15, -12}, {25, 14}, {-60, 4}, {5, 30},
    };
    for (FontId id : {0, 6, 9}) {
        for (const Case& c : cases) {
            std::vector<Pixel> small(static_cast<size_t>(W * H + 2 * 64), 0x5A5A5A5A);
            Pixel* sp = small.data() + 64;
            for (int i = 0; i < W * H; ++i) sp[i] = BG;
            Surface big(W + 2 * M, H + 2 * M);
            draw_text(sp, W, H, id, c.x, c.y, INK, "8W@:");
            draw_text(big.data(), big.w, big.h, id, c.x + M, c.y + M, INK, "8W@:");
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    ASSERT_EQ(sp[x + W * y], big.at(x + M, y + M)) << "font " << id << " at " << c.x << "," << c.y;
            for (int i = 0; i < 64; ++i) {
                ASSERT_EQ(small[static_cast<size_t>(i)], 0x5A5A5A5Au);
                ASSERT_EQ(small[small.size() - 1 - static_cast<size_t>(i)], 0x5A5A5A5Au);
            }
        }
    }
    // Extreme positions draw nothing and do not overflow.
    Surface s(W, H);
    for (int x : {INT_MIN, INT_MAX - 3, -1000000})
        for (int y : {INT_MIN, INT_MAX, 5}) {
            draw_text(s.data(), s.w, s.h, 6, x, y, INK, "WWWW");
            draw_text_centred(s.data(), s.w, s.h, 6, x, y, INK, "WWWW");
            draw_text_right(s.data(), s.w, s.h, 6, x, y, INK, "WWWW");
        }
    EXPECT_EQ(s.px, Surface(W, H).px);
}

TEST(FontForSize, BothFamilies) {
    struct Case {
        int size, lcd, proportional;
    };
    static const Case cases[] = {
        {10, 0, 5}, {14, 2, 6}, {17, 2, 7}, {20, 3, 8}, {25, 4, 9},
        {12, 0, 0}, {0, 0, 0}, {-14, 0, 0}, {250, 0, 0},  // any other size: font 0
    };
    struct Family {
        int32_t ui_font;
        bool lcd;
    };
    static const Family families[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
    param_load_defaults();
    for (const Family& fam : families) {
        param_set(PARAM_UI_FONT, fam.ui_font);
        for (const Case& c : cases)
            EXPECT_EQ(font_for_size(c.size), fam.lcd ? c.lcd : c.proportional)
                << "UI FONT " << fam.ui_font << " size " << c.size;
    }
    param_load_defaults();
    EXPECT_EQ(font_for_size(14), 6);  // the default family is the proportional one
}

// All ten fonts, every glyph, white on black: the reference a reviewer looks
// at, and a guard against any change of the glyph data or of the drawing.
TEST(FontSheet, AllTenFonts) {
    constexpr int W = 320, H = 476;
    Surface s(W, H);
    int y = 2;
    for (FontId id = 0; id < FONT_COUNT; ++id) {
        const Font& f = *font_get(id);
        int x = 2;
        for (const char* p = f.charset; *p; ++p) {
            const int adv = char_width(id, *p);
            if (x + adv > W - 2) {
                x = 2;
                y += f.height + 1;
            }
            draw_char(s.data(), s.w, s.h, id, x, y, INK, *p);
            x += adv + 1;  // one column apart, so every advance shows
        }
        y += f.height + 4;
    }
    // Lines of text as the pages set them.
    struct Line {
        FontId font;
        const char* text;
    };
    static const Line lines[] = {
        {5, "GPS WPT KOSH 12.5nm  NO DATA  Traffic"},
        {6, "{ SET BARO 29.92 }  UI FONT  Heading"},
        {0, "NO GPS 12:34 5.2nm  TRK 270"},
        {2, "ALT -120 HDG 045"},
        {9, "120k 8.5n -15dc"},
        {4, "12.5n 7df 29.92"},
    };
    for (const Line& l : lines) {
        draw_text(s.data(), s.w, s.h, l.font, 2, y, INK, l.text);
        y += font_get(l.font)->height + 2;
    }
    ASSERT_LE(y, H);
    expect_matches_golden("fonts_all_glyphs", s.data(), W, H);
}

}  // namespace
