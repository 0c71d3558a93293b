// Turns a rendered display frame into the picture of the instrument: the
// 320 by 240 frame cut to the round display window by the mask, set into the
// bezel picture, with the grey outlines of the click zones.
#pragma once

#include <cstdint>

#include "gfx/pixel.h"

constexpr int DISPLAY_X = 69;  // where frame row 1 lands in the window
constexpr int DISPLAY_Y = 92;
constexpr int DISPLAY_SHOWN_H = 234;  // frame rows 1..234; row 0 and 235..239 never show
constexpr Pixel ZONE_OUTLINE_COLOUR = 0xFF808080;

// The display's backlight on the picture: each colour channel of the frame
// through one table, made once per light level. The backlight scales the
// light the pixels give, so a channel value v becomes v x (light)^(1/2.2)
// (the display's gamma), rounded. At full light the table is not used.
struct BacklightTable {
    uint8_t channel[256] = {};
    bool full = true;
};
// light_percent: the backlight's output, 0..100 (device/backlight).
void backlight_table_make(int32_t light_percent, BacklightTable* table);
inline Pixel backlight_apply(const BacklightTable& t, Pixel p) {
    return (p & 0xFF000000u) | (Pixel{t.channel[(p >> 16) & 0xFFu]} << 16) | (Pixel{t.channel[(p >> 8) & 0xFFu]} << 8) |
           t.channel[p & 0xFFu];
}

// The whole window image for one frame. frame: 320 by 240, row 0 at the top;
// mask: 320 by 240, white where the display shows; bezel and window: 480 by
// 625. In the order of the display blits: the frame ANDed with the mask,
// rows 1..234 copied to (69, 92) over black, the bezel ORed over everything,
// then the outlines. The frame itself is left as drawn; a backlight table,
// when given, dims the frame's pixels (not the bezel's) on their way.
void compose_window(const Pixel* frame, const Pixel* mask, const Pixel* bezel, Pixel* window,
                    const BacklightTable* light = nullptr);

// The same result in two steps for a window image that is kept between
// frames: compose_window_static once (bezel and outlines), then
// compose_window_display for each frame, which rewrites only the 320 by 234
// display rectangle. The outlines lie outside that rectangle.
void compose_window_static(const Pixel* bezel, Pixel* window);
void compose_window_display(const Pixel* frame, const Pixel* mask, const Pixel* bezel, Pixel* window,
                            const BacklightTable* light = nullptr);

// What compose_window_display has to do on each shown row, worked out once
// from the mask and the bezel: outside the round window the mask is black
// and the pixel is the bezel's, which the static part already holds; inside
// it the mask is white over black glass and the pixel is the frame's. Rows
// that are neither (a grey mask edge, bezel artwork over the glass) take the
// general rule.
struct ComposePlan {
    struct Row {
        int16_t begin = 0, end = 0;  // the frame's own pixels: columns begin..end-1
        // Inside them, the columns inner_begin..inner_end-1 (the longest such
        // run) are plain: white mask, black glass; the others take the
        // per-pixel rule.
        int16_t inner_begin = 0, inner_end = 0;
        bool general = true;         // some column of this row takes the per-pixel rule
    };
    Row rows[DISPLAY_SHOWN_H];
};
void compose_plan_make(const Pixel* mask, const Pixel* bezel, ComposePlan* plan);
// The same pixels as compose_window_display, with the plan's shortcuts.
// Returns the shown display rows (0 .. DISPLAY_SHOWN_H - 1) that now differ
// from what the window held, first and last (first > last: none), so that
// only they are shown again.
struct DisplayRows {
    int first = DISPLAY_SHOWN_H;
    int last = -1;
    bool any() const { return first <= last; }
};
DisplayRows compose_window_display_planned(const Pixel* frame, const Pixel* mask, const Pixel* bezel,
                                           const ComposePlan& plan, Pixel* window,
                                           const BacklightTable* light = nullptr);
