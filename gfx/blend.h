// Colour arithmetic, clipped pixel access and the accelerator block operations.
#pragma once

#include "gfx/pixel.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Per channel, alpha included: (1 - t) * a + t * b, capped at 255. Each
// product is rounded to single precision; their sum is truncated toward zero
// without being rounded to single precision first. t = 0 gives a, t = 1 b.
// This is the only blending rule of the instrument. The plain form, one
// channel after the other.
inline Pixel colour_blend_reference(Pixel a, Pixel b, float t) {
    const float u = 1.0f - t;
    Pixel out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float pa = u * static_cast<float>((a >> shift) & 0xFFu);
        const float pb = t * static_cast<float>((b >> shift) & 0xFFu);
        // Two floats of this range add exactly in double, so truncating the
        // double truncates the exact sum.
        const double sum = static_cast<double>(pa) + static_cast<double>(pb);
        const uint32_t n = !(sum > 0.0) ? 0u : sum >= 255.0 ? 255u : static_cast<uint32_t>(sum);
        out |= n << shift;
    }
    return out;
}

// The same rule, all four channels at once where the processor has the
// lanes: the same single-precision products, their sum in double, limited
// to 0..255 (a NaN sum gives 0, as above) and truncated. Inline: the
// primitives call it for every pixel they touch.
#if defined(__SSE2__)
inline Pixel colour_blend(Pixel a, Pixel b, float t) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i av = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(a)), zero), zero);
    const __m128i bv = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(b)), zero), zero);
    const __m128 pa = _mm_mul_ps(_mm_set1_ps(1.0f - t), _mm_cvtepi32_ps(av));
    const __m128 pb = _mm_mul_ps(_mm_set1_ps(t), _mm_cvtepi32_ps(bv));
    const __m128d lo = _mm_add_pd(_mm_cvtps_pd(pa), _mm_cvtps_pd(pb));
    const __m128d hi = _mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(pa, pa)), _mm_cvtps_pd(_mm_movehl_ps(pb, pb)));
    // maxpd gives its second operand when the first is NaN.
    const __m128d top = _mm_set1_pd(255.0);
    const __m128i nlo = _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(lo, _mm_setzero_pd()), top));
    const __m128i nhi = _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(hi, _mm_setzero_pd()), top));
    const __m128i n = _mm_unpacklo_epi64(nlo, nhi);
    const __m128i w = _mm_packs_epi32(n, n);
    return static_cast<Pixel>(_mm_cvtsi128_si32(_mm_packus_epi16(w, w)));
}
#else
inline Pixel colour_blend(Pixel a, Pixel b, float t) { return colour_blend_reference(a, b, t); }
#endif
// Every channel multiplied by t (t in 0..1), truncated.
Pixel colour_scale(Pixel c, float t);
// Per-channel sum capped at 255.
Pixel colour_add(Pixel a, Pixel b);

// Stores / reads only inside the surface; get_pixel returns 0 outside.
void put_pixel(Pixel* s, int w, int h, int x, int y, Pixel c);
Pixel get_pixel(const Pixel* s, int w, int h, int x, int y);
// For callers that have clipped already.
inline void put_pixel_unclipped(Pixel* s, int w, int x, int y, Pixel c) { s[x + w * y] = c; }
inline Pixel get_pixel_unclipped(const Pixel* s, int w, int x, int y) { return s[x + w * y]; }

// The instrument's two-dimensional blitter, simulated with plain loops.
// None of them clip; stride is SCREEN_W.
void gfx_clear(Pixel* pixels);  // all 76,800 pixels to 0x00000000
void gfx_fill_rect(Pixel* pixels, int x, int y, int w, int h, Pixel c);
// Copies a packed w by h image (row after row) to (x, y); height is unused.
void gfx_copy_block(Pixel* dst, const Pixel* image, int stride, int height, int x, int y, int w, int h);
// dst(x+i, y+j) = colour_blend(under(x+i, y+j), image pixel, image alpha / 255),
// image pixels taken in order, i fastest. dst and under may be the same array.
void gfx_blend_block(Pixel* dst, const Pixel* image, const Pixel* under, int stride, int height, int x, int y,
                     int w, int h);
// Waits for the blitter; returns at once on the desktop.
void gfx_wait();

// The overlay of a frame merged and made ready for the next drawing, in one
// pass over the screen: dst = gfx_blend_block (dst, overlay, under, full
// screen), then the overlay cleared to 0x00000000 (dst and under may be
// the same array, the overlay must be neither). Only the groups of eight
// pixels that hold something are written to clear: a drawn overlay is
// mostly clear already.
void gfx_blend_screen_clearing(Pixel* dst, Pixel* overlay, const Pixel* under);
// gfx_clear of a surface that is mostly clear: the same result, writing only
// the groups of eight pixels that hold something.
void gfx_clear_drawn(Pixel* pixels);

// The plain per-pixel loop of gfx_blend_block, kept as the reference that the
// vectorised path is tested against.
void gfx_blend_row_reference(Pixel* dst, const Pixel* image, const Pixel* under, int n);
// The row blender gfx_blend_block uses on this processor.
void gfx_blend_row(Pixel* dst, const Pixel* image, const Pixel* under, int n);
// n pixels of an overlay merged into the background with pictures over it
// between, in one pass: the same pixels as gfx_blend_row (background,
// overlay, background), then gfx_blend_row (overlay, images[k], overlay) for
// each of the count images in turn, then gfx_blend_row (background, overlay,
// background) again; the overlay is left 0x00000000.
void gfx_merge_row(Pixel* background, Pixel* overlay, const Pixel* const* images, int count, int n);
