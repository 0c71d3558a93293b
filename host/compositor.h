// Turns a rendered display frame into the picture of the instrument: the
// 320 by 240 frame cut to the round display window by the mask, set into the
// bezel picture, with the grey outlines of the click zones.
#pragma once

#include "gfx/pixel.h"

constexpr int DISPLAY_X = 69;  // where frame row 1 lands in the window
constexpr int DISPLAY_Y = 92;
constexpr int DISPLAY_SHOWN_H = 234;  // frame rows 1..234; row 0 and 235..239 never show
constexpr Pixel ZONE_OUTLINE_COLOUR = 0xFF808080;

// The whole window image for one frame. frame: 320 by 240, row 0 at the top;
// mask: 320 by 240, white where the display shows; bezel and window: 480 by
// 625. In the order of the display blits: the frame ANDed with the mask,
// rows 1..234 copied to (69, 92) over black, the bezel ORed over everything,
// then the outlines. The frame itself is left as drawn.
void compose_window(const Pixel* frame, const Pixel* mask, const Pixel* bezel, Pixel* window);

// The same result in two steps for a window image that is kept between
// frames: compose_window_static once (bezel and outlines), then
// compose_window_display for each frame, which rewrites only the 320 by 234
// display rectangle. The outlines lie outside that rectangle.
void compose_window_static(const Pixel* bezel, Pixel* window);
void compose_window_display(const Pixel* frame, const Pixel* mask, const Pixel* bezel, Pixel* window);
