#include <algorithm>
#include "gfx/blend.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

namespace {

TEST(ColourBlend, ExactChannelRule) {
    struct Case {
        Pixel a, b;
        float t;
        Pixel expected;
    };
    static const Case cases[] = {
        {0xFF0000FF, 0xFFFF0000, 0.5f, 0xFF7F007F},           // 127.5 truncates, alpha stays
        {0x00000000, 0x80FFFFFF, 128.0f / 255.0f, 0x40808080},  // alpha blends like a colour
        {0x12345678, 0x9ABCDEF0, 0.0f, 0x12345678},           // t = 0 keeps a
        {0x12345678, 0x9ABCDEF0, 1.0f, 0x9ABCDEF0},           // t = 1 gives b
    };
    for (const Case& c : cases) EXPECT_EQ(colour_blend(c.a, c.b, c.t), c.expected) << std::hex << c.a;
}

// The four-lane form against the plain one: every pair of channel values
// under weights of the alpha steps, the 4-bit steps, others at random and
// the awkward ones (outside 0..1, infinite, NaN).
TEST(ColourBlend, LanesMatchThePlainRule) {
    std::vector<float> weights;
    for (int k = 0; k < 256; ++k) weights.push_back(static_cast<float>(k) / 255.0f);
    for (int k = 0; k < 16; ++k) weights.push_back(static_cast<float>(k) / 15.0f);
    std::mt19937 rng(99);
    for (int k = 0; k < 64; ++k) weights.push_back(std::uniform_real_distribution<float>(0.0f, 1.0f)(rng));
    const float inf = std::numeric_limits<float>::infinity();
    for (float w : {-0.0f, 1e-30f, 0.99999994f, 1.0000001f, 1.5f, -0.25f, 1e30f, inf, -inf,
                    std::numeric_limits<float>::quiet_NaN()})
        weights.push_back(w);
    for (float t : weights)
        for (uint32_t i = 0; i < 256 * 256; ++i) {
            const uint32_t x = i & 0xFF, y = i >> 8;
            const Pixel a = (x << 24) | (y << 16) | (x << 8) | y;
            const Pixel b = (y << 24) | (x << 16) | (y << 8) | x;
            ASSERT_EQ(colour_blend(a, b, t), colour_blend_reference(a, b, t)) << std::hex << a << " " << b << " t " << t;
        }
}

TEST(ColourBlend, ScaleAndAdd) {
    EXPECT_EQ(colour_scale(0xFF808080, 0.5f), 0x7F404040u);
    EXPECT_EQ(colour_add(0xFFF01001, 0x20200102), 0xFFFF1103u);
}

TEST(PixelAccess, ClippedOutsideSurface) {
    std::vector<Pixel> s(SCREEN_PIXELS, 0);
    put_pixel(s.data(), SCREEN_W, SCREEN_H, 320, 0, 0xFFFFFFFF);
    put_pixel(s.data(), SCREEN_W, SCREEN_H, 0, -1, 0xFFFFFFFF);
    for (Pixel p : s) ASSERT_EQ(p, 0u);
    EXPECT_EQ(get_pixel(s.data(), SCREEN_W, SCREEN_H, 320, 5), 0u);
    put_pixel(s.data(), SCREEN_W, SCREEN_H, 319, 239, 0xFF112233);
    EXPECT_EQ(get_pixel(s.data(), SCREEN_W, SCREEN_H, 319, 239), 0xFF112233u);
}

TEST(BlendBlock, AlphaZeroKeepsUnderAlpha255CopiesImage) {
    std::vector<Pixel> under(SCREEN_PIXELS, 0xFF204060), dst(SCREEN_PIXELS, 0);
    const Pixel image[2] = {0x00FFFFFF, 0xFFABCDEF};
    gfx_blend_block(dst.data(), image, under.data(), SCREEN_W, SCREEN_H, 10, 20, 2, 1);
    EXPECT_EQ(dst[10 + 320 * 20], 0xFF204060u);
    EXPECT_EQ(dst[11 + 320 * 20], 0xFFABCDEFu);
    EXPECT_EQ(dst[12 + 320 * 20], 0u);  // nothing outside the block
}

// The row blender in use must agree bit for bit with the plain loop, for
// every alpha and many colours.
TEST(BlendBlock, FastPathMatchesReference) {
    std::mt19937 rng(12345);
    const int n = 256 * 64 + 7;  // not a multiple of any vector width
    std::vector<Pixel> image(n), under(n), fast(n), ref(n);
    for (int i = 0; i < n; ++i) {
        image[i] = (static_cast<Pixel>(i & 0xFF) << 24) | (rng() & 0xFFFFFF);
        under[i] = rng();
    }
    gfx_blend_row(fast.data(), image.data(), under.data(), n);
    gfx_blend_row_reference(ref.data(), image.data(), under.data(), n);
    for (int i = 0; i < n; ++i) ASSERT_EQ(fast[i], ref[i]) << "pixel " << i << std::hex << " image " << image[i];
}

// Every (alpha, under, image) channel combination, and runs of fully
// transparent and fully opaque pixels that take the shortcuts.
TEST(BlendBlock, FastPathExhaustiveChannels) {
    const int n = 256 * 256;
    std::vector<Pixel> image(n), under(n), fast(n), ref(n);
    for (int alpha = 0; alpha < 256; ++alpha) {
        for (int i = 0; i < n; ++i) {
            const uint32_t a = i & 0xFF, b = i >> 8;
            // Colour channels see (a, b) and (b, a); the alpha channel is the image's own.
            image[i] = (static_cast<Pixel>(alpha) << 24) | (b << 16) | (a << 8) | b;
            under[i] = (a << 24) | (a << 16) | (b << 8) | a;
        }
        gfx_blend_row(fast.data(), image.data(), under.data(), n);
        gfx_blend_row_reference(ref.data(), image.data(), under.data(), n);
        for (int i = 0; i < n; ++i) ASSERT_EQ(fast[i], ref[i]) << "alpha " << alpha << " pixel " << i;
        // Over opaque black, the ground of most pages, which has a shortcut
        // of its own: every channel value.
        std::vector<Pixel> on_black(256), black(256, 0xFF000000u), fb(256), rb(256);
        for (uint32_t v = 0; v < 256; ++v) on_black[v] = static_cast<Pixel>(alpha) << 24 | v << 16 | (255 - v) << 8 | (v ^ 0x5Au);
        gfx_blend_row(fb.data(), on_black.data(), black.data(), 256);
        gfx_blend_row_reference(rb.data(), on_black.data(), black.data(), 256);
        ASSERT_EQ(fb, rb) << "alpha " << alpha << " over black";
    }
    std::vector<Pixel> runs(64);
    for (int i = 0; i < 64; ++i) runs[i] = (i < 24 ? 0x00u : i < 48 ? 0xFFu : 0x80u) << 24 | 0x123456u;
    std::vector<Pixel> u2(64, 0xFF654321u), f2(64), r2(64);
    gfx_blend_row(f2.data(), runs.data(), u2.data(), 64);
    gfx_blend_row_reference(r2.data(), runs.data(), u2.data(), 64);
    EXPECT_EQ(f2, r2);
}

// The end of a frame: the overlay over the background into the frame as
// the block blend gives it, and the overlay left all 0x00000000, also where
// it held a transparent pixel with colour bits; into the background itself
// (flattening) as well. The overlay is sparse, as drawn ones are: clear
// runs, lone pixels, transparent pixels with colour, partial and opaque ones.
TEST(BlendBlock, BlendingTheScreenClearsTheOverlay) {
    std::mt19937 rng(777);
    std::vector<Pixel> overlay(SCREEN_PIXELS, 0), under(SCREEN_PIXELS);
    for (Pixel& p : under) p = rng();
    for (int i = 0; i < SCREEN_PIXELS; i += 1 + static_cast<int>(rng() % 29)) {
        const uint32_t kind = rng() % 4;
        overlay[static_cast<size_t>(i)] = kind == 0 ? (rng() & 0xFFFFFFu) : kind == 1 ? (rng() | 0xFF000000u) : rng();
    }
    for (bool into_under : {false, true}) {
        std::vector<Pixel> ov = overlay, expected(SCREEN_PIXELS), dst = under;
        gfx_blend_block(expected.data(), ov.data(), under.data(), SCREEN_W, SCREEN_H, 0, 0, SCREEN_W, SCREEN_H);
        if (into_under)
            gfx_blend_screen_clearing(dst.data(), ov.data(), dst.data());
        else
            gfx_blend_screen_clearing(dst.data(), ov.data(), under.data());
        EXPECT_EQ(dst, expected) << (into_under ? "into the background" : "into the frame");
        EXPECT_EQ(std::count(ov.begin(), ov.end(), 0u), SCREEN_PIXELS);
    }
    std::vector<Pixel> drawn = overlay;
    gfx_clear_drawn(drawn.data());
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), 0u), SCREEN_PIXELS);
}

// The merge of one pass against the passes one after another, with none to
// three pictures between, a length that leaves a tail past the vector
// width, and overlays that are clear, opaque, partly covered and random.
TEST(BlendBlock, MergeRowIsThePassesOneAfterAnother) {
    std::mt19937 rng(4242);
    const int n = 8 * 40 + 5;
    for (int count = 0; count <= 3; ++count)
        for (int kind = 0; kind < 4; ++kind) {
            std::vector<Pixel> background(n), overlay(n);
            std::vector<std::vector<Pixel>> pictures(3, std::vector<Pixel>(n));
            for (int i = 0; i < n; ++i) {
                background[i] = rng();
                const Pixel r = rng();
                overlay[i] = kind == 0 ? 0u : kind == 1 ? (r | 0xFF000000u) : kind == 2 ? (i % 3 == 0 ? r : 0u) : r;
                for (auto& p : pictures) p[i] = (i / 16) % 3 == 0 ? 0u : static_cast<Pixel>(rng());
            }
            std::vector<Pixel> bg_passes = background, ov_passes = overlay;
            gfx_blend_row_reference(bg_passes.data(), ov_passes.data(), bg_passes.data(), n);
            for (int k = 0; k < count; ++k)
                gfx_blend_row_reference(ov_passes.data(), pictures[static_cast<size_t>(k)].data(), ov_passes.data(), n);
            gfx_blend_row_reference(bg_passes.data(), ov_passes.data(), bg_passes.data(), n);
            const Pixel* images[3] = {pictures[0].data(), pictures[1].data(), pictures[2].data()};
            gfx_merge_row(background.data(), overlay.data(), images, count, n);
            ASSERT_EQ(background, bg_passes) << count << " pictures, overlay kind " << kind;
            EXPECT_EQ(std::count(overlay.begin(), overlay.end(), 0u), n);
        }
}

}  // namespace
