#include "gfx/draw.h"

#include <gtest/gtest.h>

#include <random>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "gfx/blend.h"

namespace {

constexpr Pixel BG = 0xFF000000;
constexpr Pixel INK = 0xFFFFFFFF;
constexpr Pixel GUARD = 0x5A5A5A5A;

// A surface with guard words before and after it, to catch any write that
// lands outside.
struct Guarded {
    int w, h;
    std::vector<Pixel> mem;
    static constexpr int PAD = 4096;
    Guarded(int w_ = SCREEN_W, int h_ = SCREEN_H) : w(w_), h(h_), mem(static_cast<size_t>(w_ * h_ + 2 * PAD), GUARD) {
        for (int i = 0; i < w * h; ++i) px()[i] = BG;
    }
    Pixel* px() { return mem.data() + PAD; }
    Pixel at(int x, int y) { return px()[x + w * y]; }
    bool guards_intact() const {
        for (int i = 0; i < PAD; ++i)
            if (mem[static_cast<size_t>(i)] != GUARD || mem[mem.size() - 1 - static_cast<size_t>(i)] != GUARD)
                return false;
        return true;
    }
    int count(Pixel c) {
        int n = 0;
        for (int i = 0; i < w * h; ++i) n += px()[i] == c;
        return n;
    }
    bool untouched() { return count(BG) == w * h; }
};

TEST(HLine, ClampsToTheDisplayWhateverTheCoordinates) {
    struct Case {
        int x0, x1, y;
        int row, first, last;  // expected span; first > last: nothing drawn
    };
    static const Case cases[] = {
        {-10, 400, -3, 0, 0, 319},     // above and wider than the display: the whole top row
        {200, 100, 50, 50, 1, 0},      // reversed: nothing
        {5, 5, 1000, 239, 5, 5},       // below the display: bottom row, one pixel
        {-50, -1, 10, 10, 0, 0},       // entirely left: clamped onto column 0
        {INT_MIN, INT_MAX, INT_MIN, 0, 0, 319},
    };
    for (const Case& c : cases) {
        Guarded s;
        draw_hline(s.px(), s.w, s.h, c.x0, c.x1, c.y, INK);
        const int expected = c.first <= c.last ? c.last - c.first + 1 : 0;
        EXPECT_EQ(s.count(INK), expected) << c.x0 << " " << c.x1 << " " << c.y;
        for (int x = c.first; x <= c.last; ++x) EXPECT_EQ(s.at(x, c.row), INK);
    }
}

TEST(HLine, NeverWritesOutsideASmallerSurface) {
    // The clamps are to 320 by 240; a smaller surface is clipped as well.
    Guarded s(40, 30);
    draw_hline(s.px(), s.w, s.h, 0, 319, 239, INK);
    draw_hline(s.px(), s.w, s.h, 0, 319, 5, INK);
    EXPECT_TRUE(s.guards_intact());
    EXPECT_EQ(s.count(INK), 40);
}

TEST(FillRect, RightAndBottomAreExclusiveAndCornersAreOrdered) {
    Guarded s;
    fill_rect(s.px(), s.w, s.h, 10, 10, 10, 50, INK);
    EXPECT_TRUE(s.untouched());
    fill_rect(s.px(), s.w, s.h, 20, 20, 10, 10, INK);
    EXPECT_EQ(s.count(INK), 100);
    EXPECT_EQ(s.at(10, 10), INK);
    EXPECT_EQ(s.at(19, 19), INK);
    EXPECT_EQ(s.at(20, 19), BG);
    EXPECT_EQ(s.at(19, 20), BG);
}

TEST(FillRect, HugeRectangleFillsOnlyTheSurface) {
    Guarded s(50, 40);
    fill_rect(s.px(), s.w, s.h, INT_MIN, INT_MAX, INT_MAX, INT_MIN, INK);
    EXPECT_EQ(s.count(INK), 50 * 40);
    EXPECT_TRUE(s.guards_intact());
}

TEST(FillCircle, PixelCounts) {
    struct Case {
        int r, count;
    };
    static const Case cases[] = {
        {0, 1},    // the centre pixel
        {1, 5},    // a plus sign
        {2, 13},   // i*i + j*j <= 4
        {5, 81},
        {-1, 0},   // no disc
    };
    for (const Case& c : cases) {
        Guarded s;
        fill_circle(s.px(), s.w, s.h, 100, 100, c.r, INK);
        EXPECT_EQ(s.count(INK), c.count) << "r " << c.r;
    }
    Guarded plus;
    fill_circle(plus.px(), plus.w, plus.h, 100, 100, 1, INK);
    for (auto [x, y] : {std::pair{100, 100}, {99, 100}, {101, 100}, {100, 99}, {100, 101}})
        EXPECT_EQ(plus.at(x, y), INK);
}

TEST(FillCircle, ClippedAtEveryEdgeAndSafeWithHugeValues) {
    // A disc straddling a corner keeps exactly its inside pixels: the quarter
    // of a radius-5 disc (with its axes) at the corner, row by row.
    Guarded corner(60, 40);
    fill_circle(corner.px(), corner.w, corner.h, 0, 0, 5, INK);
    EXPECT_EQ(corner.count(INK), 6 + 5 + 5 + 5 + 4 + 1);
    EXPECT_TRUE(corner.guards_intact());
    for (int r : {INT_MAX, 100000000}) {
        Guarded s(60, 40);
        fill_circle(s.px(), s.w, s.h, 30, 20, r, INK);
        EXPECT_EQ(s.count(INK), 60 * 40);
        EXPECT_TRUE(s.guards_intact());
    }
    Guarded far(60, 40);
    fill_circle(far.px(), far.w, far.h, INT_MAX, INT_MIN, 1000, INK);
    EXPECT_TRUE(far.untouched());
    EXPECT_TRUE(far.guards_intact());
}

TEST(LineAA, HorizontalLineIsTwoSolidRowsWhateverTheFraction) {
    for (float y : {100.5f, 100.0f, 100.99f}) {
        Guarded s;
        draw_line_aa(s.px(), s.w, s.h, 10.0f, y, 50.0f, y, INK);
        for (int x = 10; x <= 50; ++x) {
            EXPECT_EQ(s.at(x, 99), INK) << x << " " << y;
            EXPECT_EQ(s.at(x, 100), INK) << x << " " << y;
        }
        EXPECT_EQ(s.count(INK), 2 * 41) << y;
        EXPECT_EQ(s.at(9, 100), BG);
        EXPECT_EQ(s.at(51, 100), BG);
        EXPECT_EQ(s.at(30, 101), BG);
    }
}

TEST(LineAA, VerticalLineIsTwoSolidColumns) {
    Guarded s;
    draw_line_aa(s.px(), s.w, s.h, 30.5f, 60.0f, 30.5f, 20.0f, INK);  // drawn upwards
    for (int y = 20; y <= 60; ++y) {
        EXPECT_EQ(s.at(29, y), INK) << y;
        EXPECT_EQ(s.at(30, y), INK) << y;
    }
    EXPECT_EQ(s.count(INK), 2 * 41);
}

TEST(LineAA, EndPositionsAreWeightedByCoverage) {
    // Start at x = 10.25: three quarters of column 10; end at 50.75: three
    // quarters of column 51. White on black shows the weight in each channel.
    Guarded s;
    draw_line_aa(s.px(), s.w, s.h, 10.25f, 100.0f, 50.75f, 100.0f, INK);
    const Pixel three_quarters = colour_blend(BG, INK, 0.75f);
    for (int y : {99, 100}) {
        EXPECT_EQ(s.at(10, y), three_quarters);
        EXPECT_EQ(s.at(51, y), three_quarters);
        EXPECT_EQ(s.at(11, y), INK);
        EXPECT_EQ(s.at(50, y), INK);
    }
    EXPECT_EQ(s.at(9, 100), BG);
    EXPECT_EQ(s.at(52, 100), BG);
}

TEST(LineAA, CrossSectionAddsUpToTwoPixels) {
    // Along a slanted line every interior column carries two pixels' worth of
    // colour: one solid, the other shared between its two neighbours.
    static const float slopes[] = {0.3f, -0.7f, 0.05f, 1.0f};
    for (float g : slopes) {
        Guarded s;
        draw_line_aa(s.px(), s.w, s.h, 20.0f, 120.0f - 100.0f * g, 220.0f, 120.0f + 100.0f * g, INK);
        for (int x = 22; x <= 218; ++x) {
            int sum = 0, solid = 0;
            for (int y = 0; y < s.h; ++y) {
                const Pixel p = s.at(x, y);
                sum += static_cast<int>(p & 0xFF);
                solid += p == INK;
            }
            EXPECT_NEAR(sum, 2 * 255, 2) << "slope " << g << " column " << x;
            EXPECT_GE(solid, 1);
        }
    }
}

TEST(LineAA, NothingOutsideTheSurfaceWhateverTheEndPoints) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    enum Draws { NO, YES, ANY };  // whether any pixel of the surface is expected to change
    struct Case {
        float x0, y0, x1, y1;
        Draws draws;
    };
    static const Case cases[] = {
        {-50, -50, -10, -20, NO},     // above-left
        {400, 10, 500, 200, NO},      // right
        {10, 300, 300, 260, NO},      // below
        {-100, 100, -100, 200, NO},   // vertical, left
        {nan, 10, 100, 100, NO},
        {10, 10, inf, 100, NO},
        {-inf, -inf, inf, inf, NO},
        {-1e30f, 120, 1e30f, 120, YES},     // a huge horizontal line crosses the screen
        {160, -1e30f, 161, 1e30f, YES},     // and a huge vertical one
        {-1e9f, -1e9f, 1e9f, 1e9f, YES},    // a huge diagonal through the screen
        {3e38f, 3e38f, -3e38f, -3e38f, ANY},  // too coarse to place, but safe
        {5, 5, 5, 5, YES},                  // a point
    };
    for (const Case& c : cases) {
        Guarded s(SCREEN_W, SCREEN_H);
        draw_line_aa(s.px(), s.w, s.h, c.x0, c.y0, c.x1, c.y1, INK);
        EXPECT_TRUE(s.guards_intact()) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
        if (c.draws != ANY) {
            EXPECT_EQ(!s.untouched(), c.draws == YES) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
        }
    }
    // Across every edge of a small surface.
    Guarded small(17, 9);
    for (int i = 0; i < 200; ++i) {
        const float a = static_cast<float>(i) * 0.37f;
        draw_line_aa(small.px(), small.w, small.h, -20.0f + a, -15.0f, 40.0f - a, 30.0f, INK);
        draw_line_aa(small.px(), small.w, small.h, -5.0f, a - 20.0f, 25.0f, 20.0f - a, INK);
    }
    EXPECT_TRUE(small.guards_intact());
}

// The line drawn four steps at a time against one step at a time, over a
// ground of every kind of pixel: shallow and steep, both directions, short
// and longer than the surface, ends inside and far outside, along the
// edges, in colours of every alpha, on the display and a smaller surface.
TEST(LineAA, FasterFormDrawsWhatTheStepsDraw) {
    std::mt19937 rng(31337);
    auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    for (int i = 0; i < 3000; ++i) {
        const int w = i % 3 == 0 ? 37 : SCREEN_W, h = i % 3 == 0 ? 29 : SCREEN_H;
        std::vector<Pixel> fast(static_cast<size_t>(w) * h), plain;
        for (Pixel& p : fast) p = static_cast<Pixel>(rng());
        plain = fast;
        const float reach = i % 7 == 0 ? 2000.0f : 60.0f;
        float x0 = uni(-reach, w + reach), y0 = uni(-reach, h + reach);
        float x1 = uni(-reach, w + reach), y1 = uni(-reach, h + reach);
        if (i % 11 == 0) y1 = y0 + uni(-0.5f, 0.5f);  // nearly level
        if (i % 13 == 0) x1 = x0;                     // upright
        if (i % 17 == 0) x0 = 0.0f, x1 = static_cast<float>(w - 1), y0 = y1 = uni(-1.5f, 2.5f);  // along the top edge
        const Pixel colour = static_cast<Pixel>(rng());
        draw_line_aa(fast.data(), w, h, x0, y0, x1, y1, colour);
        draw_line_aa_reference(plain.data(), w, h, x0, y0, x1, y1, colour);
        ASSERT_EQ(fast, plain) << "case " << i << ": " << x0 << "," << y0 << " to " << x1 << "," << y1;
    }
}

TEST(ClipLine, LiangBarsky) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x0, y0, x1, y1;
        bool visible;
        float ex0, ey0, ex1, ey1;  // expected end points
    };
    // Window 0 <= x <= 100, 10 <= y <= 50.
    static const Case cases[] = {
        {10, 20, 90, 40, true, 10, 20, 90, 40},      // inside: unchanged
        {-50, 30, 150, 30, true, 0, 30, 100, 30},    // through both sides
        {50, 0, 50, 60, true, 50, 10, 50, 50},       // through top and bottom
        {-10, 0, 10, 20, true, 0, 10, 10, 20},       // across a corner's neighbourhood
        {110, 20, 90, 20, true, 100, 20, 90, 20},    // reversed direction
        {-10, 5, 120, 5, false, -10, 5, 120, 5},     // parallel, above: unchanged
        {-30, 0, 0, 60, false, -30, 0, 0, 60},       // passes outside the corner
        {nan, 20, 50, 20, false, nan, 20, 50, 20},   // NaN: nothing
    };
    for (const Case& c : cases) {
        float x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
        // Argument order: xmin, xmax, ymax, ymin.
        EXPECT_EQ(clip_line(x0, y0, x1, y1, 0.0f, 100.0f, 50.0f, 10.0f), c.visible) << c.x0 << "," << c.y0;
        if (c.visible) {
            EXPECT_FLOAT_EQ(x0, c.ex0);
            EXPECT_FLOAT_EQ(y0, c.ey0);
            EXPECT_FLOAT_EQ(x1, c.ex1);
            EXPECT_FLOAT_EQ(y1, c.ey1);
        } else if (!std::isnan(c.x0)) {
            EXPECT_EQ(x0, c.x0);
            EXPECT_EQ(y1, c.y1);
        }
    }
}

TEST(ClipLine, HugeEndPointsLandInsideTheWindow) {
    float x0 = -3e38f, y0 = -3e38f, x1 = 3e38f, y1 = 3e38f;
    ASSERT_TRUE(clip_line(x0, y0, x1, y1, 0.0f, 319.0f, 239.0f, 0.0f));
    for (float v : {x0, x1}) EXPECT_TRUE(v >= 0.0f && v <= 319.0f) << v;
    for (float v : {y0, y1}) EXPECT_TRUE(v >= 0.0f && v <= 239.0f) << v;
}

TEST(SquareVisible, TouchesTheWindow) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float cx, cy;
        int size;
        bool visible;
    };
    // Window 0..319 by 0..239.
    static const Case cases[] = {
        {160, 120, 10, true},
        {-5, 120, 10, true},      // left = -10, -10 + 10 >= 0 touches
        {-6, 120, 10, false},     // left = -11
        {324, 120, 10, true},     // left = 319
        {325, 120, 10, false},    // left = 320
        {160, -5, 10, true},
        {160, 245, 11, false},    // half = 5: top = 240
        {-5.9f, 120, 10, true},   // trunc(-10.9) = -10
        {nan, 120, 10, false},
        {1e30f, 120, 10, false},
        {-1e30f, -1e30f, 10, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(square_visible(c.cx, c.cy, 0, 319, 0, 239, c.size), c.visible) << c.cx << "," << c.cy;
}

}  // namespace
