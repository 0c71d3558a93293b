#include "gfx/point_splat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

TEST(SplatBlend, CoverageRule) {
    struct Case {
        Pixel pixel;
        uint32_t weight;
        Pixel colour;
        Pixel expected;
        const char* why;
    };
    static const Case cases[] = {
        {0x12345678, 65536, 0xFF00FF00, 0xFF00FF00, "full weight, opaque colour: the colour"},
        {0x12345678, 65536, 0x3000FF00, 0x172B7562, "colour alpha 0x30 scales the weight: k = 48"},
        {0x12345678, 0, 0xFF00FF00, 0x12345678, "no weight leaves the pixel"},
        {0x00000000, 32768, 0xFFFFFFFF, 0x3F7F7F7F, "half: k = 127, alpha 127 * 127 / 255"},
        {0xFFFFFFFF, 32768, 0xFF000000, 0xC0808080, "toward a darker colour truncates toward zero"},
        {0x00000000, 0x1010000, 0xFF0000FF, 0xFF0000FF, "weight is masked to 24 bits first"},
        {0x00000000, 255, 0xFFFFFFFF, 0x00000000, "weight too small for one step: k = 0"},
    };
    for (const Case& c : cases) EXPECT_EQ(blend_coverage(c.pixel, c.weight, c.colour), c.expected) << c.why;
}

TEST(SplatBlend, AlphaByteRule) {
    struct Case {
        uint32_t a;
        Pixel colour, under, expected;
        const char* why;
    };
    static const Case cases[] = {
        {0, 0xFFFF0000, 0x80123456, 0x80123456, "a = 0: under"},
        {255, 0x00FF0000, 0x80123456, 0xFFFF0000, "a = 255: the colour, opaque"},
        {128, 0xFF00FF00, 0x00FFFFFF, 0x8000FF00, "over transparent: colour with alpha a, not darkened"},
        {128, 0xFFFFFFFF, 0xFF000000, 0xC0808080, "over opaque black: halfway, alpha 255 - 63"},
        {128, 0xFF000000, 0xFFFFFFFF, 0xC07F7F7F, "toward darker truncates toward zero"},
    };
    for (const Case& c : cases) EXPECT_EQ(blend_alpha_byte(c.a, c.colour, c.under), c.expected) << c.why;
}

struct Canvas {
    int w, h;
    std::vector<Pixel> px;
    Canvas(int w_, int h_) : w(w_), h(h_), px(static_cast<size_t>(w_) * h_ + w_, 0) {}  // one guard row
    SplatSurface surface() { return SplatSurface{px.data(), w, h}; }
    Pixel get(int x, int y) const { return px[x + w * y]; }
    int touched() const {
        int n = 0;
        for (int i = 0; i < w * h; ++i) n += px[i] != 0;
        return n;
    }
    bool guard_clear() const {
        for (int i = w * h; i < w * h + w; ++i)
            if (px[i] != 0) return false;
        return true;
    }
};

TEST(PlotPoint, SplitsTheWeightBilinearly) {
    Canvas c(20, 20);
    plot_point(c.surface(), 5.0f, 7.0f, 0xFFFFFFFF);  // integer: all weight on one pixel
    EXPECT_EQ(c.get(5, 7), 0xFFFFFFFFu);
    EXPECT_EQ(c.touched(), 1);

    Canvas q(20, 20);
    plot_point(q.surface(), 10.5f, 3.5f, 0xFFFFFFFF);  // a quarter each: k = 63
    const Pixel quarter = blend_coverage(0, 16384, 0xFFFFFFFF);
    for (int y : {3, 4})
        for (int x : {10, 11}) EXPECT_EQ(q.get(x, y), quarter) << x << "," << y;
    EXPECT_EQ(q.touched(), 4);

    Canvas n(20, 20);
    plot_point(n.surface(), -0.25f, 2.0f, 0xFFFFFFFF);  // negative: ix = -1, fx = 0.75
    EXPECT_EQ(n.get(0, 2), blend_coverage(0, 49152, 0xFFFFFFFF));
    EXPECT_EQ(n.touched(), 1);

    Canvas e(20, 20);  // at the far corner only the pixel inside is written
    plot_point(e.surface(), 19.5f, 19.5f, 0xFFFFFFFF);
    plot_point(e.surface(), 1e20f, NAN, 0xFFFFFFFF);
    EXPECT_EQ(e.get(19, 19), quarter);
    EXPECT_EQ(e.touched(), 1);
    EXPECT_TRUE(e.guard_clear());
}

TEST(PointCircle, RingOfPointsAtTheRadius) {
    Canvas c(64, 64);
    draw_point_circle(c.surface(), 0xFFFFFFFF, 32.0f, 32.0f, 10.0f);
    int touched = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            if (c.get(x, y) == 0) continue;
            ++touched;
            const float d = std::hypot(x - 32.0f, y - 32.0f);
            EXPECT_TRUE(d > 8.5f && d < 11.5f) << x << "," << y;
        }
    EXPECT_GT(touched, 60);
    // Both halves, down to the left end (t = 3.10, the 63rd step) and the top and bottom.
    EXPECT_NE(c.get(22, 31), 0u);
    EXPECT_NE(c.get(22, 32), 0u);
    EXPECT_NE(c.get(42, 32), 0u);
    EXPECT_NE(c.get(32, 22), 0u);
    EXPECT_NE(c.get(32, 42), 0u);

    Canvas none(64, 64);
    draw_point_circle(none.surface(), 0xFFFFFFFF, 32.0f, 32.0f, 0.0f);
    draw_point_circle(none.surface(), 0xFFFFFFFF, 32.0f, 32.0f, -3.0f);
    draw_point_circle(none.surface(), 0xFFFFFFFF, 32.0f, 32.0f, NAN);
    EXPECT_EQ(none.touched(), 0);

    Canvas big(64, 64);  // mostly off the surface: only what lies on it
    draw_point_circle(big.surface(), 0xFFFFFFFF, 32.0f, 32.0f, 40.0f);
    EXPECT_TRUE(big.guard_clear());
}

TEST(PointLine, StepsUntilTheEndOrTheEdge) {
    struct Case {
        float x0, y0, x1, y1;
        int first_x, last_x, row;  // touched columns on one row
    };
    static const Case cases[] = {
        {10, 10, 20, 10, 10, 20, 10},    // to the right, end point included
        {20, 10, 10, 10, 10, 20, 10},    // to the left
        {5, 5, -10, 5, 0, 5, 5},         // stops when x becomes negative
        {300, 7, 1000, 7, 300, 319, 7},  // stops at the right edge
    };
    for (const Case& c : cases) {
        Canvas cv(320, 20);
        EXPECT_FALSE(draw_point_line(cv.surface(), c.x0, c.y0, c.x1, c.y1, 0xFFFFFFFF));
        int first = -1, last = -1;
        for (int x = 0; x < 320; ++x)
            if (cv.get(x, c.row) != 0) {
                if (first < 0) first = x;
                last = x;
            }
        EXPECT_EQ(first, c.first_x) << c.x0 << "->" << c.x1;
        EXPECT_EQ(last, c.last_x) << c.x0 << "->" << c.x1;
        EXPECT_TRUE(cv.guard_clear());
    }
    // Off the surface from the start, or not a number: nothing, and it ends.
    Canvas cv(320, 20);
    draw_point_line(cv.surface(), 10, -5, 10, -50, 0xFFFFFFFF);
    draw_point_line(cv.surface(), NAN, 3, 10, 3, 0xFFFFFFFF);
    draw_point_line(cv.surface(), -INFINITY, 3, 10, 3, 0xFFFFFFFF);
    EXPECT_EQ(cv.touched(), 0);
    // Diagonal: the points follow the line.
    Canvas d(64, 64);
    draw_point_line(d.surface(), 0, 0, 30, 30, 0xFFFFFFFF);
    EXPECT_NE(d.get(15, 15), 0u);
    EXPECT_EQ(d.get(15, 5), 0u);
}

// 16 by 16 opaque symbol with a transparent border: the shape of a traffic symbol.
std::vector<Pixel> square_symbol() {
    std::vector<Pixel> s(256, 0);
    for (int y = 2; y < 14; ++y)
        for (int x = 2; x < 14; ++x) s[x + 16 * y] = 0xFFFFFFFF;
    return s;
}

TEST(SampleAlpha, BilinearOverTheAlphaBytes) {
    const Pixel pic[] = {0xFF000000, 0x00FFFFFF, 0x80000000, 0x40000000};  // 2 by 2
    const SymbolImage sym{pic, 2, 2};
    EXPECT_EQ(sample_alpha(sym, 0.0f, 0.0f), 255u);
    EXPECT_EQ(sample_alpha(sym, 1.0f, 1.0f), 64u);
    EXPECT_EQ(sample_alpha(sym, 0.5f, 0.0f), (32768u * 255u) >> 16);
    EXPECT_EQ(sample_alpha(sym, 0.0f, 0.5f), (32768u * 255u + 32768u * 128u) >> 16);
    EXPECT_EQ(sample_alpha(sym, -0.5f, 0.0f), (32768u * 255u) >> 16);  // the pixel left of it counts 0
    EXPECT_EQ(sample_alpha(sym, 5.0f, 5.0f), 0u);
}

TEST(SymbolRotated, FitTestAndCoveredRectangle) {
    const std::vector<Pixel> pix = square_symbol();
    const SymbolImage sym{pix.data(), 16, 16};
    Canvas dst(320, 240);
    std::vector<Pixel> under_px(320 * 240, 0xFF123456);
    const SplatSurface under{under_px.data(), 320, 240};

    EXPECT_FALSE(draw_symbol_rotated(dst.surface(), under, sym, 0xFFFFFFFF, 7.0f, 100.0f, 0.0f));  // W/2 = 8 > 7
    EXPECT_FALSE(draw_symbol_rotated(dst.surface(), under, sym, 0xFFFFFFFF, 100.0f, 232.0f, 0.0f));  // y + 8 >= 240
    EXPECT_FALSE(draw_symbol_rotated(dst.surface(), under, sym, 0xFFFFFFFF, NAN, 100.0f, 0.0f));
    EXPECT_EQ(dst.touched(), 0);

    ASSERT_TRUE(draw_symbol_rotated(dst.surface(), under, sym, 0xFFFFFFFF, 100.0f, 100.0f, 0.0f));
    // The 17 by 17 pixels 92..108 are written (from under where the symbol
    // is transparent), nothing else.
    for (int y = 85; y < 115; ++y)
        for (int x = 85; x < 115; ++x) {
            const bool inside = x >= 92 && x <= 108 && y >= 92 && y <= 108;
            EXPECT_EQ(dst.get(x, y) != 0, inside) << x << "," << y;
        }
    EXPECT_EQ(dst.touched(), 17 * 17);
    EXPECT_EQ(dst.get(92, 92), 0xFF123456u);   // symbol transparent there: under
    EXPECT_EQ(dst.get(100, 100), 0xFFFFFFFFu);  // opaque middle: the colour
}

TEST(SymbolRotated, TurnsClockwise) {
    // An arrow-like mark: opaque only in the top middle of the symbol.
    std::vector<Pixel> pix(256, 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 6; x < 10; ++x) pix[x + 16 * y] = 0xFF000000;
    const SymbolImage sym{pix.data(), 16, 16};
    Canvas dst(64, 64);
    ASSERT_TRUE(draw_symbol_rotated(dst.surface(), dst.surface(), sym, 0xFFFFFFFF, 32.0f, 32.0f, 90.0f));
    // Turned a quarter clockwise the mark points right.
    EXPECT_GE(dst.get(38, 32) >> 24, 0xF0u);
    EXPECT_EQ(dst.get(38, 32) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(dst.get(26, 32), 0u);
    EXPECT_EQ(dst.get(32, 26), 0u);
}

// The extra column and row may reach one past the edge the fit test allowed
// (16 by 16 turned 3 degrees at x = 311.5 reaches column 320): those pixels
// are skipped, so nothing lands in the next row's first column or below the
// surface.
TEST(SymbolRotated, SkipsPixelsBeyondTheEdge) {
    std::vector<Pixel> pix(256, 0xFFFFFFFF);
    const SymbolImage sym{pix.data(), 16, 16};
    Canvas dst(320, 240);
    std::vector<Pixel> under_px(320 * 240 + 320, 0xFF123456);
    const SplatSurface under{under_px.data(), 320, 240};
    ASSERT_TRUE(draw_symbol_rotated(dst.surface(), under, sym, 0xFFFFFFFF, 311.5f, 100.0f, 3.0f));
    for (int y = 0; y < 240; ++y) EXPECT_EQ(dst.get(0, y), 0u) << y;
    EXPECT_NE(dst.get(319, 100), 0u);
    ASSERT_TRUE(draw_symbol_rotated(dst.surface(), under, sym, 0xFFFFFFFF, 100.0f, 231.5f, 3.0f));
    EXPECT_TRUE(dst.guard_clear());
    EXPECT_NE(dst.get(100, 239), 0u);
}

// A fixed scatter of pixels: every channel value, alpha 0 and 255 among them.
std::vector<Pixel> scatter(size_t n, uint32_t seed) {
    std::vector<Pixel> px(n);
    uint32_t v = seed;
    for (size_t i = 0; i < n; ++i) {
        v = v * 1664525u + 1013904223u;
        px[i] = v;
        if (i % 7 == 0) px[i] &= 0x00FFFFFFu;  // transparent under
        if (i % 11 == 0) px[i] |= 0xFF000000u;  // opaque under
    }
    return px;
}

using SymbolDraw = bool (*)(const SplatSurface&, const SplatSurface&, const SymbolImage&, Pixel, float, float, float);
struct SymbolForm {
    SymbolDraw draw;
    const char* name;
};
// Both faster forms: the one this processor uses and the portable one.
const SymbolForm FAST_FORMS[] = {{draw_symbol_rotated, "fast"}, {draw_symbol_rotated_portable, "portable"}};

// The faster symbol path draws exactly what the plain per-pixel one does:
// every angle in steps of 7 degrees, fractional positions, a hollow symbol
// with soft edges, on the same surface and over another one, and a symbol
// touching the display's edges.
TEST(SymbolRotated, FastPathMatchesTheReference) {
    std::vector<Pixel> pix(16 * 12, 0);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool edge = x == 0 || y == 0 || x == 15 || y == 11 || x == y;
            pix[x + 16 * y] = edge ? static_cast<Pixel>((37u * static_cast<unsigned>(x + y) % 256u) << 24) : 0u;
        }
    const SymbolImage sym{pix.data(), 16, 12};
    struct Place {
        float x, y;
    };
    static const Place places[] = {{100.0f, 100.0f}, {57.37f, 41.81f}, {10.2f, 120.5f}, {309.6f, 228.9f}};
    for (const SymbolForm& form : FAST_FORMS)
        for (const Place& at : places)
            for (int deg = -360; deg <= 360; deg += 7) {
                std::vector<Pixel> under_px(320 * 240);
                for (size_t i = 0; i < under_px.size(); ++i) under_px[i] = i % 3 == 0 ? 0u : 0x80402010u + i;
                const SplatSurface under{under_px.data(), 320, 240};
                Canvas fast(320, 240), plain(320, 240);
                const bool a = form.draw(fast.surface(), under, sym, 0xFF00FDFD, at.x, at.y, deg + 0.3f);
                const bool b =
                    draw_symbol_rotated_reference(plain.surface(), under, sym, 0xFF00FDFD, at.x, at.y, deg + 0.3f);
                ASSERT_EQ(a, b) << form.name << " " << deg;
                ASSERT_EQ(fast.px, plain.px) << form.name << " over another surface, " << deg << " degrees at " << at.x;
                std::vector<Pixel> same_fast = under_px, same_plain = under_px;
                const SplatSurface sf{same_fast.data(), 320, 240}, sp{same_plain.data(), 320, 240};
                form.draw(sf, sf, sym, 0xC0FF8000, at.x, at.y, static_cast<float>(deg));
                draw_symbol_rotated_reference(sp, sp, sym, 0xC0FF8000, at.x, at.y, static_cast<float>(deg));
                ASSERT_EQ(same_fast, same_plain) << form.name << " on its own surface, " << deg << " degrees at " << at.x;
            }
}

// Every coverage byte over every kind of pixel: a 40 by 40 symbol of one
// alpha, unturned at a whole position, gives its inner pixels exactly that
// alpha, blended over a scatter of under pixels in a colour of each alpha.
TEST(SymbolRotated, FastBlendMatchesTheReferenceForEveryAlpha) {
    for (const SymbolForm& form : FAST_FORMS)
        for (uint32_t a = 0; a < 256; ++a) {
            const std::vector<Pixel> pix(40 * 40, a << 24);
            const SymbolImage sym{pix.data(), 40, 40};
            std::vector<Pixel> fast = scatter(64 * 48, a), plain = fast;
            const SplatSurface sf{fast.data(), 64, 48}, sp{plain.data(), 64, 48};
            const Pixel colour = (255 - a) << 24 | ((a * 0x010101u) ^ 0x5A3C96u);
            form.draw(sf, sf, sym, colour, 30.0f, 24.0f, 0.0f);
            draw_symbol_rotated_reference(sp, sp, sym, colour, 30.0f, 24.0f, 0.0f);
            ASSERT_EQ(fast, plain) << form.name << " alpha " << a;
        }
}

// A symbol turned and placed once and drawn twice (as a target that stays
// where it is over two frames) gives what the plain form draws twice, at
// every turn, inside, at the edges and where it does not fit; the kept
// alpha belongs to its place, not to the colour.
TEST(TurnedSymbol, DrawsWhatTheReferenceDraws) {
    std::vector<Pixel> pix(16 * 16, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (x == 0 || y == 15 || x == y || x + y == 15) pix[x + 16 * y] = (40u + 13u * static_cast<unsigned>(x)) << 24;
    const SymbolImage sym{pix.data(), 16, 16};
    struct Place {
        float x, y;
    };
    static const Place places[] = {{160.0f, 120.0f}, {77.61f, 200.13f}, {11.4f, 11.7f}, {308.3f, 228.2f}, {5.0f, 5.0f}};
    for (const Place& at : places)
        for (int deg = -180; deg <= 180; deg += 9) {
            std::vector<Pixel> kept = scatter(320 * 240, static_cast<uint32_t>(deg + 400)), plain = kept;
            const SplatSurface sk{kept.data(), 320, 240}, sp{plain.data(), 320, 240};
            TurnedSymbol t;
            ASSERT_TRUE(symbol_turn(320, 240, sym, at.x, at.y, static_cast<float>(deg), &t));
            for (Pixel colour : {0xFF00FDFDu, 0x80FFFF00u}) {
                const bool a = turned_symbol_draw(sk, t, colour);
                const bool b = draw_symbol_rotated_reference(sp, sp, sym, colour, at.x, at.y, static_cast<float>(deg));
                ASSERT_EQ(a, b) << deg << " degrees at " << at.x;
            }
            ASSERT_EQ(kept, plain) << deg << " degrees at " << at.x;
        }

    // Too large to keep: refused, the caller draws it directly.
    const std::vector<Pixel> big(30 * 30, 0xFF000000u);
    std::vector<Pixel> px(320 * 240, 0);
    TurnedSymbol t;
    EXPECT_FALSE(symbol_turn(320, 240, SymbolImage{big.data(), 30, 30}, 100.0f, 100.0f, 45.0f, &t));
    // Placed on one surface, not drawn on one of another size.
    ASSERT_TRUE(symbol_turn(320, 240, sym, 100.0f, 100.0f, 30.0f, &t));
    const SplatSurface narrower{px.data(), 200, 240};
    EXPECT_FALSE(turned_symbol_draw(narrower, t, 0xFFFFFFFFu));
    EXPECT_EQ(std::count(px.begin(), px.end(), 0u), 320 * 240);
}

// A symbol turned once at a whole pixel in the middle of the display and
// moved to another whole pixel draws what the plain form draws there, at
// every whole degree: inside, at each edge where the turned box only just
// fits (its extra column or row reaching one past the edge) and one pixel
// beyond, where neither draws anything.
TEST(TurnedSymbol, MovedToAnotherWholePixelDrawsWhatTheReferenceDraws) {
    std::vector<Pixel> pix(16 * 16, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (x == 0 || y == 15 || x == y || x + y == 15 || x == 15) pix[x + 16 * y] = (40u + 13u * static_cast<unsigned>(x)) << 24;
    const SymbolImage sym{pix.data(), 16, 16};
    struct Place {
        int32_t x, y;
    };
    // 8 is the nearest whole pixel to the left and top edges an upright
    // 16 x 16 symbol fits at, 311 and 231 to the right and bottom; a turned
    // box is up to 23 pixels wide, so 12 and 307 / 227 fit every turn.
    static const Place places[] = {{160, 120}, {77, 200}, {8, 8},    {7, 100},  {311, 231}, {312, 100},
                                   {100, 232}, {12, 12},  {307, 227}, {11, 228}, {308, 11}};
    for (int deg = -180; deg < 180; ++deg) {
        TurnedSymbol t;
        ASSERT_TRUE(symbol_turn(320, 240, sym, 160.0f, 120.0f, static_cast<float>(deg), &t));
        for (const Place& at : places) {
            std::vector<Pixel> moved = scatter(320 * 240, static_cast<uint32_t>(deg + 400)), plain = moved;
            const SplatSurface sm{moved.data(), 320, 240}, sp{plain.data(), 320, 240};
            const bool a = turned_symbol_draw_at(sm, t, at.x, at.y, 0xFF00FDFDu);
            const bool b = draw_symbol_rotated_reference(sp, sp, sym, 0xFF00FDFDu, static_cast<float>(at.x),
                                                         static_cast<float>(at.y), static_cast<float>(deg));
            ASSERT_EQ(a, b) << deg << " degrees at " << at.x << ", " << at.y;
            ASSERT_EQ(moved, plain) << deg << " degrees at " << at.x << ", " << at.y;
        }
    }
    // Turned at a point between pixels it belongs to that point alone.
    TurnedSymbol between;
    ASSERT_TRUE(symbol_turn(320, 240, sym, 160.5f, 120.0f, 30.0f, &between));
    std::vector<Pixel> px(320 * 240, 0);
    EXPECT_FALSE(turned_symbol_draw_at(SplatSurface{px.data(), 320, 240}, between, 100, 100, 0xFFFFFFFFu));
    EXPECT_EQ(std::count(px.begin(), px.end(), 0u), 320 * 240);
}

// The points of the faster plot (all four pixels blended at once inside
// the surface) against the plain one pixel at a time: every coverage
// (colour alpha, a point at a whole position puts it all on one pixel)
// with every under channel value and colour channels 0 to 255 in steps of
// 17 (with 0 and 255 every difference of the two occurs); then points,
// lines and circles anywhere, off the edges too, over scattered pixels.
TEST(PlotPoint, FastFormMatchesTheReference) {
    for (uint32_t k = 0; k < 256; ++k)
        for (uint32_t s = 0; s < 256; s += 17) {
            std::vector<Pixel> fast(258 * 2), plain;
            for (uint32_t x = 0; x < 258; ++x) fast[x] = fast[x + 258] = (x << 24) | (x ^ 0x5Au) << 16 | (255 - x) << 8 | x;
            plain = fast;
            const Pixel colour = k << 24 | s << 16 | (255 - s) << 8 | (s ^ 0xA5u);
            const SplatSurface sf{fast.data(), 258, 2}, sp{plain.data(), 258, 2};
            for (int x = 0; x < 256; ++x) {
                plot_point(sf, static_cast<float>(x), 0.0f, colour);
                plot_point_reference(sp, static_cast<float>(x), 0.0f, colour);
            }
            ASSERT_EQ(fast, plain) << "coverage " << k << ", colour channel " << s;
        }

    uint32_t v = 99;
    auto next = [&v](float lo, float hi) {
        v = v * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(v >> 8) / 16777216.0f;
    };
    std::vector<Pixel> fast = scatter(320 * 240, 7), plain = fast;
    const SplatSurface sf{fast.data(), 320, 240}, sp{plain.data(), 320, 240};
    for (int n = 0; n < 20000; ++n) {
        const Pixel colour = static_cast<Pixel>(next(0.0f, 4294967040.0f));
        const float x = next(-3.0f, 323.0f), y = next(-3.0f, 243.0f);
        plot_point(sf, x, y, colour);
        plot_point_reference(sp, x, y, colour);
    }
    ASSERT_EQ(fast, plain) << "points";
    for (int n = 0; n < 300; ++n) {
        const Pixel colour = static_cast<Pixel>(next(0.0f, 4294967040.0f));
        const float x0 = next(-20.0f, 340.0f), y0 = next(-20.0f, 260.0f);
        const float x1 = next(-20.0f, 340.0f), y1 = next(-20.0f, 260.0f);
        draw_point_line(sf, x0, y0, x1, y1, colour);
        draw_point_line_reference(sp, x0, y0, x1, y1, colour);
        const float r = next(-5.0f, 200.0f);
        draw_point_circle(sf, colour, x0, y0, r);
        draw_point_circle_reference(sp, colour, x0, y0, r);
    }
    ASSERT_EQ(fast, plain) << "lines and circles";
}

}  // namespace
