#include "gfx/sprites.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/blend.h"
#include "tests/support/golden.h"

namespace {

class SpriteTableTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(sprites_load()) << sprites_load_error(); }
};

// Width and height of every sprite, in table order.
TEST_F(SpriteTableTest, EverySpriteHasItsSize) {
    static const int sizes[SPRITE_COUNT][2] = {
        {320, 240}, {110, 30}, {110, 30}, {22, 110},                                           // 0-3
        {28, 7}, {28, 7}, {27, 12}, {28, 12}, {26, 13}, {26, 13}, {26, 15}, {29, 15}, {31, 16}, {33, 16},  // 4-13
        {20, 20}, {20, 20}, {20, 20}, {20, 20}, {39, 18}, {73, 33}, {73, 33}, {55, 60},        // 14-21
        {16, 16}, {8, 12}, {16, 16}, {16, 16}, {16, 16}, {320, 25}, {20, 10}, {44, 25},        // 22-29
        {100, 15}, {8, 13}, {19, 7}, {45, 20}, {15, 15}, {15, 15}, {15, 15}, {22, 7},          // 30-37
        {25, 7}, {30, 16}, {53, 33}, {78, 133}, {27, 23}, {132, 40}, {22, 110}, {22, 110},     // 38-45
        {55, 45}, {69, 18}, {134, 24}, {40, 40}, {40, 40}, {69, 132}, {25, 22}, {100, 25},     // 46-53
        {16, 20}, {16, 20}, {2, 16}, {184, 76}, {10, 15}, {22, 7}, {15, 20}, {45, 9},          // 54-61
        {60, 9}, {91, 9}, {110, 17}, {20, 10}, {22, 14}, {32, 32},                             // 62-67
    };
    for (int i = 0; i < SPRITE_COUNT; ++i) {
        const Sprite& s = sprite_get(i);
        ASSERT_NE(s.pixels, nullptr) << i;
        EXPECT_EQ(s.width, sizes[i][0]) << "sprite " << i;
        EXPECT_EQ(s.height, sizes[i][1]) << "sprite " << i;
    }
    EXPECT_EQ(sprite_get(-1).pixels, nullptr);
    EXPECT_EQ(sprite_get(SPRITE_COUNT).width, 0);
    EXPECT_EQ(sprites_load_failed_index(), -1);
    EXPECT_STREQ(sprites_load_error(), "");
}

Pixel at(int sprite, int x, int y) {
    const Sprite& s = sprite_get(sprite);
    return s.pixels[x + s.width * y];
}

// Every PNG kind among the built-in pictures reads as 0xAARRGGBB with the
// values it was drawn with (blue-green-red order, no gamma change).
TEST_F(SpriteTableTest, EveryPngKindReadsAsDrawn) {
    struct Case {
        const char* kind;
        int sprite, x, y;
        Pixel expected;
    };
    static const Case cases[] = {
        {"RGB: top line of the bottom bar", SPRITE_BOTTOM_BAR, 100, 0, 0xFF6B7077},
        {"RGB: the line under it", SPRITE_BOTTOM_BAR, 100, 1, 0xFF000000},
        {"RGB with gAMA and sRGB chunks: border", SPRITE_READOUT_BOX, 0, 0, 0xFFC8CCD0},
        {"RGB with gAMA and sRGB chunks: inside", SPRITE_READOUT_BOX, 26, 16, 0xFF000000},
        {"RGB, 16 bits a channel: inside", SPRITE_DARK_BOX, 20, 12, 0xFF1A1C1F},
        {"RGB, 16 bits a channel: border", SPRITE_DARK_BOX, 0, 0, 0xFF55595E},
        {"RGBA, 16 bits a channel: middle of the wing", SPRITE_OWNSHIP_WHITE, 8, 22, 0xFFFFFFFF},
        {"RGBA, 16 bits a channel: corner", SPRITE_OWNSHIP_WHITE, 0, 0, 0x00000000},
        {"palette with tRNS: inside the triangle", SPRITE_TRIANGLE_GREEN, 10, 3, 0xFF19E64B},
        {"palette with tRNS: corner", SPRITE_TRIANGLE_GREEN, 0, 9, 0x00000000},
        {"opaque palette: border", SPRITE_LABEL_STRIP_1, 0, 0, 0xFF6B7077},
        {"opaque palette: inside", SPRITE_LABEL_STRIP_1, 20, 4, 0xFF2A2D31},
        {"1-bit grey", SPRITE_SLIP_MARKER, 1, 15, 0xFFFFFFFF},
        {"8-bit grey: inside", SPRITE_WHITE_BAR, 10, 5, 0xFFFFFFFF},
        {"8-bit grey: border", SPRITE_WHITE_BAR, 0, 9, 0xFF404040},
        {"grey with alpha: outside the letters", SPRITE_LABEL_DG, 0, 0, 0x00000000},
    };
    for (const Case& c : cases) EXPECT_EQ(at(c.sprite, c.x, c.y), c.expected) << c.kind;

    // Opaque kinds have alpha 0xFF throughout.
    for (int sprite : {SPRITE_BOTTOM_BAR, SPRITE_LOGO, SPRITE_READOUT_BOX, SPRITE_DARK_BOX, SPRITE_SLIP_MARKER,
                       SPRITE_WHITE_BAR, SPRITE_LABEL_STRIP_1}) {
        const Sprite& s = sprite_get(sprite);
        for (int i = 0; i < s.width * s.height; ++i) ASSERT_EQ(s.pixels[i] >> 24, 0xFFu) << "sprite " << sprite;
    }
    // Grey with alpha: grey stays grey (red = green = blue), with soft edges.
    const Sprite& dg = sprite_get(SPRITE_LABEL_DG);
    int partial = 0;
    for (int i = 0; i < dg.width * dg.height; ++i) {
        const Pixel p = dg.pixels[i];
        ASSERT_EQ((p >> 16) & 0xFF, p & 0xFF);
        ASSERT_EQ((p >> 8) & 0xFF, p & 0xFF);
        const uint32_t a = p >> 24;
        partial += (a > 0 && a < 255) ? 1 : 0;
    }
    EXPECT_GT(partial, 0);
}

// A small PNG written in memory, for the decoder rules the built-in pictures
// do not show on their own (file gamma, interlacing).
struct PngSpec {
    int width = 1, height = 1, colour_type = PNG_COLOR_TYPE_RGB, depth = 8;
    double gamma = 0.0;  // 0: no gAMA chunk
    bool interlaced = false;
    std::vector<uint8_t> rows;  // packed rows, top first
};

void append_bytes(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// The vectors live in the caller: nothing with a destructor spans the setjmp.
bool write_png(const PngSpec& spec, png_bytep* rows, std::vector<uint8_t>* out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, append_bytes, nullptr);
    png_set_IHDR(png, info, spec.width, spec.height, spec.depth, spec.colour_type,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (spec.gamma > 0.0) png_set_gAMA(png, info, spec.gamma);
    png_write_info(png, info);
    png_set_interlace_handling(png);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::vector<uint8_t> encode_png(const PngSpec& spec) {
    const size_t stride = spec.rows.size() / spec.height;
    std::vector<png_bytep> rows;
    for (int y = 0; y < spec.height; ++y) rows.push_back(const_cast<png_bytep>(spec.rows.data() + stride * y));
    std::vector<uint8_t> out;
    if (!write_png(spec, rows.data(), &out)) out.clear();
    return out;
}

Pixel decode_one(const PngSpec& spec, int x = 0, int y = 0) {
    const std::vector<uint8_t> bytes = encode_png(spec);
    Sprite s;
    if (!sprite_decode_png(bytes.data(), bytes.size(), &s)) return 0xDEADBEEF;
    const Pixel p = s.pixels[x + s.width * y];
    sprite_free(&s);
    return p;
}

// Screen gamma 2.2 against the file's gAMA: a linear file (gamma 1.0) is
// brightened, the sRGB-like 0.45455 and a missing gAMA leave values alone.
TEST(SpriteDecode, FileGammaIsHonoured) {
    PngSpec spec;
    spec.rows = {0x80, 0x40, 0xFF};
    EXPECT_EQ(decode_one(spec), 0xFF8040FFu);  // no gAMA
    spec.gamma = 0.45455;
    EXPECT_EQ(decode_one(spec), 0xFF8040FFu);
    spec.gamma = 1.0;
    const Pixel p = decode_one(spec);
    // 255 (v / 255) ^ (1 / 2.2): 0x80 -> about 186, 0x40 -> about 136, 0xFF stays.
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 186, 2);
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 136, 2);
    EXPECT_EQ(p & 0xFF, 0xFFu);
    EXPECT_EQ(p >> 24, 0xFFu);
}

// Kinds not among the built-in pictures: 2-bit grey, 16-bit grey with alpha,
// an interlaced picture.
TEST(SpriteDecode, OtherKindsReadAsPixels) {
    PngSpec grey2;
    grey2.width = 4;
    grey2.colour_type = PNG_COLOR_TYPE_GRAY;
    grey2.depth = 2;
    grey2.rows = {0x1B};  // levels 0, 1, 2, 3
    EXPECT_EQ(decode_one(grey2, 0), 0xFF000000u);
    EXPECT_EQ(decode_one(grey2, 1), 0xFF555555u);
    EXPECT_EQ(decode_one(grey2, 3), 0xFFFFFFFFu);

    PngSpec ga16;
    ga16.colour_type = PNG_COLOR_TYPE_GRAY_ALPHA;
    ga16.depth = 16;
    ga16.rows = {0xC0, 0x11, 0x80, 0x22};  // grey 0xC011, alpha 0x8022: high bytes kept
    EXPECT_EQ(decode_one(ga16), 0x80C0C0C0u);

    PngSpec inter;
    inter.width = 9;
    inter.height = 9;
    inter.interlaced = true;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) inter.rows.insert(inter.rows.end(), {uint8_t(x * 20), uint8_t(y * 20), 7});
    EXPECT_EQ(decode_one(inter, 5, 3), 0xFF643C07u);
    EXPECT_EQ(decode_one(inter, 8, 8), 0xFFA0A007u);
}

// A damaged built-in picture fails cleanly: no read past its end, and the
// load reports which one it was.
TEST(SpriteDecode, TruncatedOrDamagedPicturesFail) {
    const EmbeddedFile& f = sprite_builtin_file(SPRITE_TRIANGLE_GREEN);
    ASSERT_GT(f.size, 100u);
    struct Case {
        const char* what;
        size_t keep;
    };
    const Case cuts[] = {
        {"nothing", 0},
        {"signature only", 8},
        {"cut inside the header chunk", 20},
        {"cut inside the image data", f.size / 2},
        {"end chunk missing", f.size - 12},
        {"last byte missing", f.size - 1},
    };
    for (const Case& c : cuts) {
        // An exact-size copy, so a read past the end shows under AddressSanitizer.
        std::vector<uint8_t> bytes(f.data, f.data + c.keep);
        Sprite s;
        s.width = 99;
        EXPECT_FALSE(sprite_decode_png(bytes.data(), bytes.size(), &s)) << c.what;
        EXPECT_EQ(s.pixels, nullptr) << c.what;
        EXPECT_EQ(s.width, 0) << c.what;
    }
    // A flipped byte in the image data breaks its checksum.
    std::vector<uint8_t> bad(f.data, f.data + f.size);
    bad[bad.size() - 20] ^= 0x55;
    Sprite s;
    EXPECT_FALSE(sprite_decode_png(bad.data(), bad.size(), &s));
    // Not a PNG at all.
    const uint8_t junk[] = "GIF89a this is not a picture";
    EXPECT_FALSE(sprite_decode_png(junk, sizeof junk, &s));
    EXPECT_FALSE(sprite_decode_png(nullptr, 100, &s));
    // The whole file still decodes.
    ASSERT_TRUE(sprite_decode_png(f.data, f.size, &s));
    EXPECT_EQ(s.width, 20);
    sprite_free(&s);
    EXPECT_EQ(s.pixels, nullptr);
}

TEST(SpriteDecode, LoadNamesTheBrokenPicture) {
    std::vector<EmbeddedFile> files;
    for (int i = 0; i < SPRITE_COUNT; ++i) files.push_back(sprite_builtin_file(i));
    std::vector<uint8_t> half(files[5].data, files[5].data + files[5].size / 2);
    files[5] = EmbeddedFile{half.data(), half.size(), "05_aoa_segment_2.png"};

    EXPECT_FALSE(sprites_load_images(files.data(), SPRITE_COUNT));
    EXPECT_EQ(sprites_load_failed_index(), 5);
    EXPECT_NE(std::string(sprites_load_error()).find("05_aoa_segment_2.png"), std::string::npos)
        << sprites_load_error();
    // The pictures before it are there, it and those after it are empty.
    EXPECT_NE(sprite_get(4).pixels, nullptr);
    EXPECT_EQ(sprite_get(5).pixels, nullptr);
    EXPECT_EQ(sprite_get(67).width, 0);

    // Too few pictures: the first missing one is named.
    EXPECT_FALSE(sprites_load_images(files.data(), 3));
    EXPECT_EQ(sprites_load_failed_index(), 3);

    // A good load afterwards clears the failure.
    ASSERT_TRUE(sprites_load());
    EXPECT_EQ(sprites_load_failed_index(), -1);
    EXPECT_NE(sprite_get(5).pixels, nullptr);
}

// ---------------------------------------------------------------------------
// Straight blits

struct Picture {
    std::vector<Pixel> pixels;
    Sprite sprite;
    Picture(int w, int h, Pixel (*f)(int, int)) : pixels(static_cast<size_t>(w) * h) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) pixels[x + w * y] = f(x, y);
        sprite.pixels = pixels.data();
        sprite.width = w;
        sprite.height = h;
    }
};

// A distinct opaque colour per position, so a misplaced pixel shows.
Pixel position_colour(int x, int y) {
    return 0xFF000000u | static_cast<Pixel>(x + 1) << 16 | static_cast<Pixel>(y + 1) << 8 | 0x40u;
}

// A layer with guard rows before and after it, to catch writes outside.
struct GuardedLayer {
    static constexpr int GUARD = SCREEN_W * 4;
    static constexpr Pixel FILL = 0xFF102030;
    std::vector<Pixel> mem = std::vector<Pixel>(SCREEN_PIXELS + 2 * GUARD, FILL);
    Pixel* layer() { return mem.data() + GUARD; }
    Pixel get(int x, int y) { return layer()[x + SCREEN_W * y]; }
    bool guards_intact() const {
        for (int i = 0; i < GUARD; ++i)
            if (mem[i] != FILL || mem[mem.size() - 1 - i] != FILL) return false;
        return true;
    }
};

TEST(DrawSprite, OnScreenBlendsByTheSpritesAlpha) {
    Picture pic(3, 2, [](int x, int) -> Pixel { return x == 0 ? 0xFFFFFFFF : x == 1 ? 0x00FFFFFF : 0x80FF0000; });
    GuardedLayer g;
    draw_sprite(g.layer(), pic.sprite, 10, 20);
    EXPECT_EQ(g.get(10, 20), 0xFFFFFFFFu);                                       // opaque copies
    EXPECT_EQ(g.get(11, 21), GuardedLayer::FILL);                                // transparent keeps
    EXPECT_EQ(g.get(12, 20), colour_blend(GuardedLayer::FILL, 0x80FF0000, 128.0f / 255.0f));
    EXPECT_EQ(g.get(13, 20), GuardedLayer::FILL);
}

// Positions can come from received data: a sprite partly or wholly off the
// layer draws only its visible part and never writes outside the layer.
TEST(DrawSprite, ClipsToTheLayer) {
    Picture pic(16, 16, position_colour);
    struct Case {
        int x, y;
    };
    static const Case cases[] = {
        {-5, -7}, {310, 100}, {100, 230}, {312, 233}, {-15, 239}, {319, -15},  // partly visible
        {-16, 0}, {320, 0}, {0, -16}, {0, 240}, {-2000000000, 5}, {2000000000, 2000000000},  // not at all
    };
    for (const Case& c : cases) {
        GuardedLayer g;
        draw_sprite(g.layer(), pic.sprite, c.x, c.y);
        EXPECT_TRUE(g.guards_intact()) << c.x << "," << c.y;
        for (int y = 0; y < SCREEN_H; ++y)
            for (int x = 0; x < SCREEN_W; ++x) {
                const int64_t u = static_cast<int64_t>(x) - c.x, v = static_cast<int64_t>(y) - c.y;
                const bool covered = u >= 0 && u < 16 && v >= 0 && v < 16;
                const Pixel want = covered ? position_colour(static_cast<int>(u), static_cast<int>(v)) : GuardedLayer::FILL;
                ASSERT_EQ(g.get(x, y), want) << "sprite at " << c.x << "," << c.y << " pixel " << x << "," << y;
            }
    }
}

// ---------------------------------------------------------------------------
// 4-bit pictures

TEST(FourBitPictures, GreyLevelsRowsAndClipping) {
    // 4 by 2, bottom row first: bottom row 0 1 2 3, top row 15 14 13 0.
    const uint8_t picture[] = {0x01, 0x23, 0xFE, 0xD0};
    std::vector<Pixel> s(8 * 4, 0x11111111);
    draw_grey4_image(s.data(), 8, 4, picture, 4, 2, 1, 1);
    EXPECT_EQ(s[1 + 8 * 1], 0xF0E1E1E1u);  // value 15: alpha 240, grey 225
    EXPECT_EQ(s[4 + 8 * 1], 0x00000000u);  // value 0 writes transparent black
    EXPECT_EQ(s[1 + 8 * 2], 0x00000000u);  // bottom row, value 0
    EXPECT_EQ(s[2 + 8 * 2], colour_blend(0, 0xFF101010, 16.0f / 255.0f));
    EXPECT_EQ(s[0 + 8 * 1], 0x11111111u);  // left of the picture: untouched
    // Partly off the surface: the visible part only, nothing outside.
    std::vector<Pixel> small(3 * 3 + 3, 0x11111111);
    draw_grey4_image(small.data(), 3, 3, picture, 4, 2, -1, 2);
    EXPECT_EQ(small[0 + 3 * 2], colour_blend(0, 0xFFE0E0E0, 224.0f / 255.0f));  // value 14
    for (int i = 9; i < 12; ++i) EXPECT_EQ(small[i], 0x11111111u);
}

TEST(FourBitPictures, CoverageMaskSitsOneRowLower) {
    const uint8_t mask[] = {0xF0, 0x08};  // 2 by 2: bottom row 15 0, top row 0 8
    std::vector<Pixel> s(4 * 4, 0x11111111);
    draw_alpha4_image(s.data(), 4, 4, mask, 2, 2, 1, 0, 0xFF00FF00);
    EXPECT_EQ(s[1 + 4 * 0], 0x11111111u);  // row y itself stays
    EXPECT_EQ(s[1 + 4 * 1], 0x00000000u);
    EXPECT_EQ(s[2 + 4 * 1], colour_scale(0xFF00FF00, 8.0f / 15.0f));
    EXPECT_EQ(s[1 + 4 * 2], 0xFF00FF00u);
    EXPECT_EQ(s[2 + 4 * 2], 0x00000000u);
    // Clipped at the bottom edge: no write past the surface.
    std::vector<Pixel> edge(4 * 4 + 4, 0x11111111);
    draw_alpha4_image(edge.data(), 4, 4, mask, 2, 2, 3, 2, 0xFF00FF00);
    EXPECT_EQ(edge[3 + 4 * 3], 0x00000000u);
    for (int i = 16; i < 20; ++i) EXPECT_EQ(edge[i], 0x11111111u);
}

// ---------------------------------------------------------------------------
// Transforms and bilinear blits

TEST(Transform, RotateFollowsTheFormula) {
    Transform2x2 t;
    t.s = 1.25f;
    transform_rotate(&t, 0.5f);
    const float c = std::cos(0.5f), s = std::sin(0.5f);
    EXPECT_EQ(t.m00, c);
    EXPECT_EQ(t.m01, s);
    EXPECT_EQ(t.m10, -s);
    EXPECT_EQ(t.m11, c);
    EXPECT_EQ(t.s, 1.25f);
    transform_rotate(&t, -0.5f);
    EXPECT_NEAR(t.m00, 1.0f, 1e-6f);
    EXPECT_NEAR(t.m01, 0.0f, 1e-6f);
}

TEST(Transform, BilinearSamples) {
    const Pixel pic[] = {0xFF000000, 0xFFFF0000, 0xFF0000FF, 0xFFFFFFFF};  // 2 by 2
    EXPECT_EQ(sample_bilinear(pic, 2, 2, 1.0f, 0.0f), 0xFFFF0000u);  // integer: the pixel itself
    EXPECT_EQ(sample_bilinear(pic, 2, 2, 0.5f, 0.0f), colour_blend(0xFF000000, 0xFFFF0000, 0.5f));
    EXPECT_EQ(sample_bilinear(pic, 2, 2, 0.0f, 0.5f), colour_blend(0xFF000000, 0xFF0000FF, 0.5f));
    // Beyond the last column the missing neighbour counts as 0.
    EXPECT_EQ(sample_bilinear(pic, 2, 2, 1.5f, 0.0f), colour_blend(0xFFFF0000, 0, 0.5f));
    EXPECT_EQ(sample_bilinear(pic, 2, 2, 2.0f, 2.0f), 0u);
    EXPECT_EQ(sample_bilinear(pic, 2, 2, 1e30f, NAN), 0u);
}

struct Surface {
    std::vector<Pixel> px;
    explicit Surface(Pixel fill = 0x55555555) : px(SCREEN_PIXELS, fill) {}
    Pixel* data() { return px.data(); }
    Pixel get(int x, int y) const { return px[x + SCREEN_W * y]; }
};

TEST(Transform, IdentityCopiesAndClearsTheExtraColumnAndRow) {
    Picture pic(5, 4, [](int x, int y) -> Pixel { return x == 3 && y == 1 ? 0x00FFFFFF : position_colour(x, y); });
    Surface s;
    draw_sprite_transformed(s.data(), SCREEN_W, SCREEN_H, pic.pixels.data(), 5, 4, 40.0f, 30.0f, Transform2x2{}, 0.0f);
    for (int y = 25; y < 40; ++y)
        for (int x = 35; x < 50; ++x) {
            const int u = x - 40, v = y - 30;
            Pixel want = 0x55555555;
            if (u >= 0 && u <= 5 && v >= 0 && v <= 4)
                want = (u < 5 && v < 4) ? pic.pixels[u + 5 * v] : 0x00000000u;  // extra column/row cleared
            ASSERT_EQ(s.get(x, y), want) << x << "," << y;
        }
}

TEST(Transform, ScaleFieldShrinksBySquare) {
    Picture pic(32, 32, [](int, int) -> Pixel { return 0xFFFFFFFF; });
    Surface s(0xFF000000);
    Transform2x2 t;
    t.s = 2.0f;
    draw_sprite_transformed(s.data(), SCREEN_W, SCREEN_H, pic.pixels.data(), 32, 32, 100.0f, 100.0f, t, 0.0f);
    int min_x = 999, max_x = -1, min_y = 999, max_y = -1, changed = 0;
    for (int y = 0; y < SCREEN_H; ++y)
        for (int x = 0; x < SCREEN_W; ++x)
            if (s.get(x, y) != 0xFF000000u) {
                ++changed;
                min_x = std::min(min_x, x), max_x = std::max(max_x, x);
                min_y = std::min(min_y, y), max_y = std::max(max_y, y);
            }
    // 8 by 8 pixels of the picture plus the sampled column and row at u = 32, v = 32.
    EXPECT_EQ(min_x, 100);
    EXPECT_EQ(max_x, 108);
    EXPECT_EQ(min_y, 100);
    EXPECT_EQ(max_y, 108);
    EXPECT_EQ(changed, 81);
    EXPECT_EQ(s.get(107, 107), 0xFFFFFFFFu);
}

TEST(Transform, NegativeRotationTurnsClockwise) {
    // 4 by 4 blue picture whose right column (u = 3) is red.
    Picture pic(4, 4, [](int x, int) -> Pixel { return x == 3 ? 0xFFFF0000 : 0xFF0000FF; });
    Surface s(0xFF000000);
    Transform2x2 t;
    transform_rotate(&t, -1.5707964f);
    draw_sprite_transformed(s.data(), SCREEN_W, SCREEN_H, pic.pixels.data(), 4, 4, 50.0f, 50.0f, t, 0.0f);
    // Turned clockwise by a quarter about (50, 50): the picture's x axis runs
    // down the screen and its y axis to the left, so the red column becomes
    // the bottom row, left of the origin.
    for (int x = 47; x <= 49; ++x) {
        EXPECT_GE((s.get(x, 53) >> 16) & 0xFF, 0xF0u) << x;
        EXPECT_LE(s.get(x, 53) & 0xFF, 0x0Fu) << x;
        EXPECT_GE(s.get(x, 51) & 0xFF, 0xF0u) << x;
        EXPECT_LE((s.get(x, 51) >> 16) & 0xFF, 0x0Fu) << x;
    }
    EXPECT_EQ(s.get(52, 51), 0xFF000000u);  // nothing right of the origin
    EXPECT_EQ(s.get(48, 49), 0xFF000000u);  // nor above it
}

TEST(Transform, PositiveOpacityBlendsByConstantWeight) {
    // Transparent and opaque picture pixels blend alike: the weight is the opacity.
    Picture pic(2, 1, [](int x, int) -> Pixel { return x == 0 ? 0x00FFFFFF : 0xFFFFFFFF; });
    Surface s(0xFF000000);
    draw_sprite_transformed(s.data(), SCREEN_W, SCREEN_H, pic.pixels.data(), 2, 1, 10.0f, 10.0f, Transform2x2{}, 0.5f);
    EXPECT_EQ(s.get(10, 10), colour_blend(0xFF000000, 0x00FFFFFF, 0.5f));
    EXPECT_EQ(s.get(11, 10), colour_blend(0xFF000000, 0xFFFFFFFF, 0.5f));
    EXPECT_EQ(s.get(9, 10), 0xFF000000u);
}

TEST(Transform, CentredFormPutsThePictureCentreOnThePoint) {
    Picture pic(32, 32, [](int, int) -> Pixel { return 0xFFFFFFFF; });
    struct Case {
        float scale;
        int first, last;  // covered columns, the sampled one at u = width included
    };
    // With a scale field the centre stays put too: 16 pixels about 100.
    static const Case cases[] = {{1.0f, 84, 116}, {1.4142135f, 92, 108}};
    for (const Case& c : cases) {
        Surface s(0xFF000000);
        Transform2x2 t;
        t.s = c.scale;
        draw_sprite_transformed_centred(s.data(), SCREEN_W, SCREEN_H, pic.pixels.data(), 32, 32, 100.0f, 100.0f, t,
                                        0.0f);
        int first = -1, last = -1;
        for (int x = 0; x < SCREEN_W; ++x)
            if (s.get(x, 100) != 0xFF000000u) {
                if (first < 0) first = x;
                last = x;
            }
        EXPECT_EQ(first, c.first) << c.scale;
        EXPECT_EQ(last, c.last) << c.scale;
    }
}

TEST(Transform, StaysInsideTheSurface) {
    Picture pic(32, 32, [](int, int) -> Pixel { return 0xFFFFFFFF; });
    GuardedLayer g;
    Transform2x2 t;
    transform_rotate(&t, 0.7f);
    const float spots[][2] = {{-20, -20}, {330, 250}, {319.5f, 0}, {0, 239.9f}, {1e9f, -1e9f}, {NAN, 5}};
    for (const auto& p : spots)
        draw_sprite_transformed_centred(g.layer(), SCREEN_W, SCREEN_H, pic.pixels.data(), 32, 32, p[0], p[1], t, 0.0f);
    EXPECT_TRUE(g.guards_intact());
}

// The drawing cuts each row to the columns that can pass the per-pixel
// picture test; it must give what testing every pixel of the square gives,
// at turns near and on the axes, scales, part-covered surfaces and origins
// off the surface.
TEST(Transform, RowCutMatchesTestingEveryPixel) {
    auto plain = [](Pixel* s, int w, int h, const Pixel* pic, int width, int height, float ox, float oy,
                    const Transform2x2& t, float opacity) {
        const float k = t.s * t.s;
        const float a = k * t.m11, b = -k * t.m01, c = -k * t.m10, d = k * t.m00;
        const float r = std::trunc(static_cast<float>(std::max(width, height)) * 1.415f);
        auto index = [](float v, int limit) {
            return !(v > 0.0f) ? 0 : v >= static_cast<float>(limit) ? limit : static_cast<int>(v);
        };
        for (int Y = index(oy - r, h); Y < index(oy + r, h); ++Y)
            for (int X = index(ox - r, w); X < index(ox + r, w); ++X) {
                const float dx = static_cast<float>(X) - ox, dy = static_cast<float>(Y) - oy;
                const float u = a * dx + b * dy, v = c * dx + d * dy;
                if (!(u >= 0.0f && u <= static_cast<float>(width) && v >= 0.0f && v <= static_cast<float>(height)))
                    continue;
                const Pixel q = sample_bilinear(pic, width, height, u, v);
                s[X + w * Y] = opacity > 0.0f ? colour_blend(s[X + w * Y], q, opacity) : q;
            }
    };
    std::mt19937 rng(7);
    auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    Picture pic(15, 11, [](int x, int y) -> Pixel { return (x + y) % 3 == 0 ? 0 : position_colour(x, y) | 0x80000000u; });
    // A second picture of every kind of pixel, drawn over a ground of every
    // kind too: the eight-at-a-time form blends each by its own weights.
    Picture mixed(21, 9, [](int x, int y) -> Pixel {
        const uint32_t n = static_cast<uint32_t>(x * 7919 + y * 104729) * 2654435761u;
        return (x + 2 * y) % 5 == 0 ? 0u : n;
    });
    const float turns[] = {0.0f, 1.5707964f, -1.5707964f, 3.1415927f, 1e-7f, -3e-6f, 0.7853982f};
    for (int i = 0; i < 1200; ++i) {
        const Picture& pk = i < 600 ? pic : mixed;
        const int pw = i < 600 ? 15 : 21, ph = i < 600 ? 11 : 9;
        const int w = i % 2 ? SCREEN_W : 37, h = i % 2 ? SCREEN_H : 23;
        Transform2x2 t;
        t.s = i % 3 == 0 ? 1.0f : uni(0.4f, 2.5f);
        transform_rotate(&t, i < 140 ? turns[i % 7] : uni(-7.0f, 7.0f));
        float ox = uni(-40.0f, static_cast<float>(w) + 40.0f), oy = uni(-40.0f, static_cast<float>(h) + 40.0f);
        if (i % 5 == 0)
            ox = std::round(ox), oy = std::round(oy);
        const float opacity = i % 4 == 0 ? 0.6f : 0.0f;
        std::vector<Pixel> fast(static_cast<size_t>(w) * h, 0xFF102030), ref = fast;
        if (i >= 600)
            for (size_t n = 0; n < fast.size(); ++n) fast[n] = static_cast<Pixel>(rng());
        ref = fast;
        draw_sprite_transformed(fast.data(), w, h, pk.pixels.data(), pw, ph, ox, oy, t, opacity);
        plain(ref.data(), w, h, pk.pixels.data(), pw, ph, ox, oy, t, opacity);
        ASSERT_EQ(fast, ref) << "case " << i << " origin " << ox << "," << oy << " scale " << t.s;
    }
}

// ---------------------------------------------------------------------------
// The contact sheet: all 68 sprites blended onto a checkerboard in table
// order, rows packed left to right, 4 pixels apart.

TEST_F(SpriteTableTest, ContactSheet) {
    constexpr int W = 664, GAP = 4;
    int x = GAP, y = GAP, row_h = 0;
    struct Place {
        int x, y;
    };
    std::vector<Place> places;
    for (int i = 0; i < SPRITE_COUNT; ++i) {
        const Sprite& s = sprite_get(i);
        if (x + s.width + GAP > W) {
            x = GAP;
            y += row_h + GAP;
            row_h = 0;
        }
        places.push_back({x, y});
        x += s.width + GAP;
        row_h = std::max(row_h, s.height);
    }
    const int H = y + row_h + GAP;
    std::vector<Pixel> sheet(static_cast<size_t>(W) * H);
    for (int j = 0; j < H; ++j)
        for (int i = 0; i < W; ++i) sheet[i + W * j] = ((i / 6 + j / 6) & 1) ? 0xFF4A4D52 : 0xFF2E3034;
    for (int n = 0; n < SPRITE_COUNT; ++n) {
        const Sprite& s = sprite_get(n);
        for (int j = 0; j < s.height; ++j) {
            Pixel* row = &sheet[places[n].x + W * (places[n].y + j)];
            gfx_blend_row(row, s.pixels + s.width * j, row, s.width);
        }
    }
    expect_matches_golden("sprites_contact_sheet", sheet.data(), W, H);
}

}  // namespace
