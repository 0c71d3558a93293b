// The bezel picture in windows of any size: placement, clicks mapped back,
// exact pixels at whole scales, smooth ones between, and a part of the window
// drawn alone giving the same pixels as the whole window drawn.
#include "host/window/window_scale.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A picture with a distinct colour in every pixel.
std::vector<Pixel> test_image() {
    std::vector<Pixel> img(WINDOW_W * WINDOW_H);
    for (int y = 0; y < WINDOW_H; ++y)
        for (int x = 0; x < WINDOW_W; ++x)
            img[x + WINDOW_W * y] = 0xFF000000u | static_cast<Pixel>(x % 256) << 16 | static_cast<Pixel>(y % 256) << 8 |
                                    static_cast<Pixel>((x / 256) * 16 + y / 256);
    return img;
}

TEST(WindowScale, FitsTheBezelIntoAnyWindow) {
    const struct Row {
        int w, h;
        PixelRect picture;
        int whole;
    } rows[] = {
        {480, 625, {0, 0, 480, 625}, 1},
        {960, 1250, {0, 0, 960, 1250}, 2},
        {1920, 2500, {0, 0, 1920, 2500}, 4},
        {1000, 1250, {20, 0, 960, 1250}, 2},   // wider: bars left and right
        {960, 1400, {0, 75, 960, 1250}, 2},    // taller: bars above and below
        {700, 900, {4, 0, 691, 900}, 0},       // not whole: smooth
        {240, 312, {0, 0, 239, 312}, 0},       // half size, the smallest the window allows
    };
    for (const Row& r : rows) {
        const ScaledView v = scaled_view_fit(r.w, r.h);
        EXPECT_EQ(v.picture.x, r.picture.x) << r.w << "x" << r.h;
        EXPECT_EQ(v.picture.y, r.picture.y) << r.w << "x" << r.h;
        EXPECT_EQ(v.picture.w, r.picture.w) << r.w << "x" << r.h;
        EXPECT_EQ(v.picture.h, r.picture.h) << r.w << "x" << r.h;
        EXPECT_EQ(v.whole_scale, r.whole) << r.w << "x" << r.h;
    }
    // The default: the largest whole scale within 85 % of the usable height.
    const int heights[][2] = {{600, 1}, {735, 1}, {1470, 1}, {1471, 2}, {2160, 2}, {2400, 3}, {4320, 4}, {0, 1}};
    for (const auto& h : heights) EXPECT_EQ(window_scale_default(h[0]), h[1]) << h[0];
}

TEST(WindowScale, ClicksMapBackToTheBezel) {
    const ScaledView two = scaled_view_fit(960, 1250);
    int x = 0, y = 0;
    // The knob's zone at (216..249, 406..439) in the bezel: (432..499, 812..879) in the window.
    ASSERT_TRUE(scaled_view_to_bezel(two, 432, 812, &x, &y));
    EXPECT_EQ(x, 216);
    EXPECT_EQ(y, 406);
    ASSERT_TRUE(scaled_view_to_bezel(two, 431, 811, &x, &y));
    EXPECT_EQ(x, 215);  // the outline, outside the zone
    ASSERT_TRUE(scaled_view_to_bezel(two, 959, 1249, &x, &y));
    EXPECT_EQ(x, 479);
    EXPECT_EQ(y, 624);
    // With bars: the picture starts at x = 20; the bars are no bezel point.
    const ScaledView barred = scaled_view_fit(1000, 1250);
    EXPECT_FALSE(scaled_view_to_bezel(barred, 10, 600, &x, &y));
    EXPECT_FALSE(scaled_view_to_bezel(barred, 985, 600, &x, &y));
    ASSERT_TRUE(scaled_view_to_bezel(barred, 20 + 464, 844, &x, &y));
    EXPECT_EQ(x, 232);
    EXPECT_EQ(y, 422);
    // At an odd size every window pixel still lands on a bezel pixel.
    const ScaledView odd = scaled_view_fit(700, 900);
    for (int wx = 0; wx < odd.picture.w; wx += 7) {
        ASSERT_TRUE(scaled_view_to_bezel(odd, odd.picture.x + wx, 899, &x, &y));
        EXPECT_GE(x, 0);
        EXPECT_LT(x, WINDOW_W);
        EXPECT_EQ(y, 624);
    }
}

// Every window pixel of a whole scale is a copy of the bezel pixel under
// it, over the whole window and over a part that starts and ends inside a
// scaled pixel (a group of k columns cut at both ends), bars black.
TEST(WindowScale, WholeScalesCopyPixelsExactly) {
    const std::vector<Pixel> img = test_image();
    struct Size {
        int w, h, scale, bar;  // bars left and right
    };
    static const Size sizes[] = {{480, 625, 1, 0}, {1000, 1250, 2, 20}, {1440, 1875, 3, 0}, {1930, 2500, 4, 5}};
    for (const Size& size : sizes) {
        const ScaledView v = scaled_view_fit(size.w, size.h);
        ASSERT_EQ(v.whole_scale, size.scale);
        const int w = size.w, h = size.h, k = size.scale;
        auto want = [&](int x, int y) {
            return (x < size.bar || x >= w - size.bar) ? 0xFF000000u : img[(x - size.bar) / k + WINDOW_W * (y / k)];
        };
        std::vector<Pixel> out(static_cast<size_t>(w) * h, 0x12345678u);
        scaled_view_draw(v, img.data(), {0, 0, w, h}, out.data(), w);
        for (int y = 0; y < h; y += 3)
            for (int x = 0; x < w; ++x) ASSERT_EQ(out[x + w * y], want(x, y)) << "scale " << k << " at " << x << "," << y;
        const PixelRect part{size.bar + 7, 13, w / 2 + 1, h / 3};
        std::fill(out.begin(), out.end(), 0x12345678u);
        scaled_view_draw(v, img.data(), part, out.data(), w);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool inside = x >= part.x && x < part.x + part.w && y >= part.y && y < part.y + part.h;
                ASSERT_EQ(out[x + w * y], inside ? want(x, y) : 0x12345678u) << "part, scale " << k << " at " << x << "," << y;
            }
    }
}

TEST(WindowScale, SmoothBetweenWholeScalesAndPartsMatchTheWhole) {
    const std::vector<Pixel> img = test_image();
    for (const auto& size : {std::pair{700, 900}, std::pair{960, 1250}, std::pair{1300, 1500}}) {
        const ScaledView v = scaled_view_fit(size.first, size.second);
        const int w = size.first, h = size.second;
        std::vector<Pixel> whole(static_cast<size_t>(w) * h, 0), part(static_cast<size_t>(w) * h, 0);
        scaled_view_draw(v, img.data(), {0, 0, w, h}, whole.data(), w);
        // The display's part alone, as each frame draws it, over the old picture.
        part = whole;
        const PixelRect r = scaled_view_window_rect(v, {69, 92, 320, 234});
        std::fill(part.begin(), part.end(), 0xFFFFFFFFu);
        scaled_view_draw(v, img.data(), r, part.data(), w);
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                ASSERT_EQ(part[x + w * y], whole[x + w * y]) << w << "x" << h << " at " << x << "," << y;
        // The part covers every window pixel the display's bezel pixels reach.
        int bx = 0, by = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (scaled_view_to_bezel(v, x, y, &bx, &by) && bx >= 69 && bx < 389 && by >= 92 && by < 326) {
                    ASSERT_TRUE(x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) << x << "," << y;
                }
    }
    // Smooth: between two bezel pixels of red 0 and 255 an odd scale gives
    // values in between, in order.
    std::vector<Pixel> ramp(WINDOW_W * WINDOW_H, 0xFF000000u);
    for (int y = 0; y < WINDOW_H; ++y) ramp[1 + WINDOW_W * y] = 0xFFFF0000u;
    const ScaledView v = scaled_view_fit(700, 912);
    ASSERT_EQ(v.whole_scale, 0);
    std::vector<Pixel> out(700 * 912);
    scaled_view_draw(v, ramp.data(), {0, 0, 700, 912}, out.data(), 700);
    const int row = 400 * 700;
    EXPECT_EQ(out[row + 0] >> 16 & 0xFF, 0u);
    bool between = false;
    for (int x = 0; x < 4; ++x) between |= (out[row + x] >> 16 & 0xFF) > 0 && (out[row + x] >> 16 & 0xFF) < 255;
    EXPECT_TRUE(between) << "a linear blend, not a copy of the nearest pixel";
}

}  // namespace
