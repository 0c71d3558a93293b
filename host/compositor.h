// Turns a rendered display frame into the picture of the instrument: the
// 320 by 240 frame cut to the round display window by the mask, set into the
// bezel picture, with the grey outlines of the click zones.
#pragma once

#include "gfx/pixel.h"

constexpr int DISPLAY_X = 69;  // where frame row 1 lands in the window
constexpr int DISPLAY_Y = 92;
constexpr int DISPLAY_SHOWN_H = 234;  // frame rows 1..234; row 0 and 235..239 never show
constexpr Pixel ZONE_OUTLINE_COLOUR = 0xFF808080;

// frame: 320 by 240, row 0 at the top. mask: 320 by 240, white where the
// display shows. bezel and window: 480 by 625. The frame is masked in place.
void compose_window(Pixel* frame, const Pixel* mask, const Pixel* bezel, Pixel* window);
