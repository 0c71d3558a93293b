#include "gfx/blend.h"

#include <algorithm>
#include <cstring>

namespace {

// Both layers in one block, background first, for the whole run.
Pixel s_layers[2 * SCREEN_PIXELS];

inline uint32_t channel(Pixel p, int shift) { return (p >> shift) & 0xFFu; }

// The exact channel rule: two single-precision products, their sum truncated
// without an intermediate single-precision rounding. The sum of two floats of
// this range is exact in double, so truncating the double is exact.
inline uint32_t blend_channel(uint32_t a, uint32_t b, float one_minus_t, float t) {
    const float pa = one_minus_t * static_cast<float>(a);
    const float pb = t * static_cast<float>(b);
    const double sum = static_cast<double>(pa) + static_cast<double>(pb);
    if (!(sum > 0.0)) return 0;
    if (sum >= 255.0) return 255;
    return static_cast<uint32_t>(sum);
}

}  // namespace

Pixel* gfx_background_layer() { return s_layers; }
Pixel* gfx_overlay_layer() { return s_layers + SCREEN_PIXELS; }

Pixel colour_blend(Pixel a, Pixel b, float t) {
    const float u = 1.0f - t;
    Pixel out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= blend_channel(channel(a, shift), channel(b, shift), u, t) << shift;
    return out;
}

Pixel colour_scale(Pixel c, float t) {
    Pixel out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float v = static_cast<float>(channel(c, shift)) * t;
        const uint32_t n = v > 0.0f ? static_cast<uint32_t>(std::min(v, 255.0f)) : 0u;
        out |= n << shift;
    }
    return out;
}

Pixel colour_add(Pixel a, Pixel b) {
    Pixel out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= std::min<uint32_t>(255u, channel(a, shift) + channel(b, shift)) << shift;
    return out;
}

void put_pixel(Pixel* s, int w, int h, int x, int y, Pixel c) {
    if (x >= 0 && x < w && y >= 0 && y < h) s[x + w * y] = c;
}

Pixel get_pixel(const Pixel* s, int w, int h, int x, int y) {
    if (x >= 0 && x < w && y >= 0 && y < h) return s[x + w * y];
    return 0;
}

void gfx_clear(Pixel* pixels) { std::memset(pixels, 0, sizeof(Pixel) * SCREEN_PIXELS); }

void gfx_fill_rect(Pixel* pixels, int x, int y, int w, int h, Pixel c) {
    if (w <= 0 || h <= 0) return;
    for (int j = 0; j < h; ++j) std::fill_n(pixels + x + SCREEN_W * (y + j), w, c);
}

void gfx_copy_block(Pixel* dst, const Pixel* image, int stride, int /*height*/, int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    for (int j = 0; j < h; ++j) std::memcpy(dst + x + stride * (y + j), image + w * j, sizeof(Pixel) * w);
}

void gfx_blend_row_reference(Pixel* dst, const Pixel* image, const Pixel* under, int n) {
    for (int i = 0; i < n; ++i) {
        const Pixel src = image[i];
        dst[i] = colour_blend(under[i], src, static_cast<float>(src >> 24) / 255.0f);
    }
}

void gfx_blend_row(Pixel* dst, const Pixel* image, const Pixel* under, int n) {
    gfx_blend_row_reference(dst, image, under, n);
}

void gfx_blend_block(Pixel* dst, const Pixel* image, const Pixel* under, int stride, int /*height*/, int x, int y,
                     int w, int h) {
    if (w <= 0 || h <= 0) return;
    for (int j = 0; j < h; ++j) {
        const int row = x + stride * (y + j);
        gfx_blend_row(dst + row, image + w * j, under + row, w);
    }
}

void gfx_wait() {}
