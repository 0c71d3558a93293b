// Pixels, surfaces and the two drawing layers.
#pragma once

#include <cstdint>

// 0xAARRGGBB: alpha in bits 24-31, red 16-23, green 8-15, blue 0-7.
// Alpha 255 is opaque; 0x00000000 is the cleared state.
using Pixel = uint32_t;

constexpr int SCREEN_W = 320;
constexpr int SCREEN_H = 240;
constexpr int SCREEN_PIXELS = SCREEN_W * SCREEN_H;

// A surface is passed to every primitive as (pixels, width, height), addressed
// row by row from the top-left: index = x + width * y. The accelerator block
// operations assume a stride of SCREEN_W.

// The two static layers, allocated for the whole run, one after the other.
// Pages draw full-area backgrounds into the background layer and symbols,
// scales and text into the overlay layer, whose untouched pixels stay
// transparent. The frame render blends the overlay over the background.
Pixel* gfx_background_layer();
Pixel* gfx_overlay_layer();

// The colour with another alpha (0..255): a mark that fades out draws its
// colour at less than full cover.
constexpr Pixel with_alpha(Pixel c, uint32_t alpha) { return (c & 0x00FFFFFFu) | alpha << 24; }

// Recurring colours.
constexpr Pixel COLOUR_WHITE = 0xFFFFFFFF;
constexpr Pixel COLOUR_BLACK = 0xFF000000;
constexpr Pixel COLOUR_YELLOW = 0xFFFFFF00;
constexpr Pixel COLOUR_MAGENTA = 0xFFFF00FF;
constexpr Pixel COLOUR_GREEN = 0xFF00FF00;
constexpr Pixel COLOUR_RED = 0xFFFF0000;
constexpr Pixel COLOUR_CYAN = 0xFF00FFFF;
constexpr Pixel COLOUR_GREY_30 = 0xFF303030;
constexpr Pixel COLOUR_GREY_40 = 0xFF404040;
constexpr Pixel COLOUR_GREY_80 = 0xFF808080;
constexpr Pixel COLOUR_GREY_B0 = 0xFFB0B0B0;
