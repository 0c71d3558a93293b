#include "gfx/blend.h"

#include "gfx/blend_lanes.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZR_HAVE_X86 1
#endif

namespace {

// Both layers in one block, background first, for the whole run.
Pixel s_layers[2 * SCREEN_PIXELS];

inline uint32_t channel(Pixel p, int shift) { return (p >> shift) & 0xFFu; }

}  // namespace

Pixel* gfx_background_layer() { return s_layers; }
Pixel* gfx_overlay_layer() { return s_layers + SCREEN_PIXELS; }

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
        dst[i] = colour_blend_reference(under[i], src, static_cast<float>(src >> 24) / 255.0f);
    }
}

namespace {

// Clears the groups of eight pixels of [p, p + n) that hold something; n is
// a multiple of eight.
void clear_drawn_row(Pixel* p, int n) {
    for (int i = 0; i < n; i += 8) {
        uint64_t any = 0;
        for (int k = 0; k < 8; k += 2) {
            uint64_t pair = 0;
            std::memcpy(&pair, p + i + k, sizeof pair);
            any |= pair;
        }
        if (any != 0) std::memset(p + i, 0, 8 * sizeof(Pixel));
    }
}

static_assert(SCREEN_W % 8 == 0, "rows are cleared in groups of eight pixels");

// One pixel of the block rule: image over under by the image's alpha.
Pixel blend_pixel_reference(Pixel under, Pixel image) {
    return colour_blend_reference(under, image, static_cast<float>(image >> 24) / 255.0f);
}

// The row blended, then the image row cleared where it held something.
void blend_row_clearing_portable(Pixel* dst, Pixel* image, const Pixel* under, int n) {
    gfx_blend_row_reference(dst, image, under, n);
    clear_drawn_row(image, n);
}

void merge_row_portable(Pixel* background, Pixel* overlay, const Pixel* const* images, int count, int n) {
    for (int i = 0; i < n; ++i) {
        const Pixel bg = blend_pixel_reference(background[i], overlay[i]);
        Pixel ov = overlay[i];
        for (int k = 0; k < count; ++k) ov = blend_pixel_reference(ov, images[k][i]);
        background[i] = blend_pixel_reference(bg, ov);
        overlay[i] = 0;
    }
}

using RowBlender = void (*)(Pixel*, const Pixel*, const Pixel*, int);
using ClearingBlender = void (*)(Pixel*, Pixel*, const Pixel*, int);
using RowMerger = void (*)(Pixel*, Pixel*, const Pixel* const*, int, int);

// The forms this processor runs, chosen once.
struct RowKernels {
    RowBlender blend = gfx_blend_row_reference;
    ClearingBlender clearing = blend_row_clearing_portable;
    RowMerger merge = merge_row_portable;
};

RowKernels choose_row_kernels();
const RowKernels s_kernels = choose_row_kernels();

}  // namespace

#if ZR_HAVE_X86
namespace {

// Eight pixels of image blended over eight under them, by the image's alpha.
// Whole runs of transparent or opaque pixels are common (the overlay is
// mostly empty and sprites mostly solid) and take shortcuts.
__attribute__((target("avx2"))) inline __m256i blend8(__m256i img, __m256i und) {
    const __m256i alpha = _mm256_srli_epi32(img, 24);
    if (_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(alpha, _mm256_setzero_si256()))) == 0xFF) return und;
    if (_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(alpha, _mm256_set1_epi32(255)))) == 0xFF) return img;
    const __m256 t = _mm256_div_ps(_mm256_cvtepi32_ps(alpha), _mm256_set1_ps(255.0f));
    const __m256 u = _mm256_sub_ps(_mm256_set1_ps(1.0f), t);
    const __m256i black = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    if (_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(und, black))) != 0xFF) return colour_blend8(und, img, u, t);
    // Over opaque black (the ground of most pages) the colour channels'
    // first product is exactly 0, so the sum is the second product itself
    // and truncating it is exact.
    const __m256i n0 = _mm256_cvttps_epi32(_mm256_mul_ps(t, channel8(img, channel_pick(0))));
    const __m256i n1 = _mm256_cvttps_epi32(_mm256_mul_ps(t, channel8(img, channel_pick(1))));
    const __m256i n2 = _mm256_cvttps_epi32(_mm256_mul_ps(t, channel8(img, channel_pick(2))));
    const __m256i n3 = blend_channel8(_mm256_set1_ps(255.0f), _mm256_cvtepi32_ps(alpha), u, t);
    return pixels_from_channels(n0, n1, n2, n3);
}

__attribute__((target("avx2"))) inline __m256i load8(const Pixel* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
__attribute__((target("avx2"))) inline void store8(Pixel* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

__attribute__((target("avx2"))) void blend_row_avx2(Pixel* dst, const Pixel* image, const Pixel* under, int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8) store8(dst + i, blend8(load8(image + i), load8(under + i)));
    if (i < n) gfx_blend_row_reference(dst + i, image + i, under + i, n - i);
}

// The image row is cleared as it goes, written only where it held something.
__attribute__((target("avx2"))) void blend_row_clearing_avx2(Pixel* dst, Pixel* image, const Pixel* under, int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i img = load8(image + i);
        store8(dst + i, blend8(img, load8(under + i)));
        if (!_mm256_testz_si256(img, img)) store8(image + i, _mm256_setzero_si256());
    }
    if (i < n) {
        gfx_blend_row_reference(dst + i, image + i, under + i, n - i);
        std::fill(image + i, image + n, 0u);
    }
}

// gfx_merge_row in one pass: every intermediate stays in registers.
__attribute__((target("avx2"))) void merge_row_avx2(Pixel* background, Pixel* overlay, const Pixel* const* images,
                                                    int count, int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i ov = load8(overlay + i);
        const __m256i bg = blend8(ov, load8(background + i));
        for (int k = 0; k < count; ++k) ov = blend8(load8(images[k] + i), ov);
        store8(background + i, blend8(ov, bg));
        store8(overlay + i, _mm256_setzero_si256());
    }
    for (; i < n; ++i) {
        const Pixel bg = blend_pixel_reference(background[i], overlay[i]);
        Pixel ov = overlay[i];
        for (int k = 0; k < count; ++k) ov = blend_pixel_reference(ov, images[k][i]);
        background[i] = blend_pixel_reference(bg, ov);
        overlay[i] = 0;
    }
}

}  // namespace
#endif

namespace {

RowKernels choose_row_kernels() {
#if ZR_HAVE_X86
    if (gfx_wide_lanes()) return RowKernels{blend_row_avx2, blend_row_clearing_avx2, merge_row_avx2};
#endif
    return RowKernels{};
}

}  // namespace

void gfx_blend_row(Pixel* dst, const Pixel* image, const Pixel* under, int n) { s_kernels.blend(dst, image, under, n); }

void gfx_merge_row(Pixel* background, Pixel* overlay, const Pixel* const* images, int count, int n) {
    s_kernels.merge(background, overlay, images, count, n);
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

void gfx_blend_screen_clearing(Pixel* dst, Pixel* overlay, const Pixel* under) {
    for (int y = 0; y < SCREEN_H; ++y) {
        const int row = SCREEN_W * y;
        s_kernels.clearing(dst + row, overlay + row, under + row, SCREEN_W);
    }
}

void gfx_clear_drawn(Pixel* pixels) {
    for (int y = 0; y < SCREEN_H; ++y) clear_drawn_row(pixels + SCREEN_W * y, SCREEN_W);
}
