// Colour arithmetic, clipped pixel access and the accelerator block operations.
#pragma once

#include "gfx/pixel.h"

// Per channel, alpha included: (1 - t) * a + t * b, capped at 255. Each
// product is rounded to single precision; their sum is truncated toward zero
// without being rounded to single precision first. t = 0 gives a, t = 1 b.
// This is the only blending rule of the instrument. Inline: the primitives
// call it for every pixel they touch.
inline Pixel colour_blend(Pixel a, Pixel b, float t) {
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

// The plain per-pixel loop of gfx_blend_block, kept as the reference that the
// vectorised path is tested against.
void gfx_blend_row_reference(Pixel* dst, const Pixel* image, const Pixel* under, int n);
// The row blender gfx_blend_block uses on this processor.
void gfx_blend_row(Pixel* dst, const Pixel* image, const Pixel* under, int n);
