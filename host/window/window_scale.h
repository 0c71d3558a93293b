// The bezel picture in a window of any size: where it lies (the largest
// 480:625 rectangle that fits, centred, black bars beside it), how a window
// point maps back to a bezel point, and the scaled pixels: exact copies of
// each pixel at whole scales, smooth (bilinear) filtering in between.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/pixel.h"
#include "host/window/bezel.h"  // WINDOW_W, WINDOW_H

constexpr int WINDOW_SCALE_MAX = 4;

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};

struct ScaledView {
    int window_w = WINDOW_W;  // the window's client size
    int window_h = WINDOW_H;
    PixelRect picture{0, 0, WINDOW_W, WINDOW_H};  // the bezel picture inside it
    int whole_scale = 1;  // the picture is exactly whole_scale times the bezel; 0 when not whole
    // Between whole scales: the source position of each picture column in
    // 1/256 bezel pixels, worked out once per window size rather than for
    // every pixel of every frame.
    std::vector<int32_t> column_source;
};

ScaledView scaled_view_fit(int window_w, int window_h);

// The largest whole scale (1..WINDOW_SCALE_MAX) whose window takes at most
// 85 % of a display's usable height; 1 when even that does not fit.
int window_scale_default(int usable_height);

// The bezel point under a window point; false over the bars.
bool scaled_view_to_bezel(const ScaledView& view, int wx, int wy, int* bx, int* by);

// The window rectangle whose pixels depend on the bezel rectangle (the
// filter reaches one bezel pixel beyond it), clipped to the window.
PixelRect scaled_view_window_rect(const ScaledView& view, const PixelRect& bezel_rect);

// Draws the window rectangle rect of the scaled 480 by 625 image into out
// (window pixels, stride in pixels): the same pixels whether the whole window
// or only a part of it is drawn. Bars are black.
void scaled_view_draw(const ScaledView& view, const Pixel* image, const PixelRect& rect, Pixel* out, int stride);
