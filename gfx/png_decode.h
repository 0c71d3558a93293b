// The picture decoder: one PNG from memory into 0xAARRGGBB pixels, rows
// top-down, in memory from malloc that the caller frees. Two builds of it:
// libpng in the desktop program, and Debian's stb_image in the web page,
// where no libpng is to be had without downloading it. They give the same
// pixels for every built-in picture (a test decodes each with both); only
// the page's leaves a gAMA chunk unapplied, and no built-in picture has one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/pixel.h"

// No built-in picture is larger than the window; anything bigger is damage.
constexpr int32_t PNG_DECODE_SIDE_MAX = 1024;

struct DecodedPng {
    Pixel* pixels = nullptr;  // width * height, from malloc
    int32_t width = 0;
    int32_t height = 0;
};

// Never reads outside data[0..size). False, with *out left empty, on any
// damage or a side above PNG_DECODE_SIDE_MAX.
bool png_decode_libpng(const uint8_t* data, size_t size, DecodedPng* out);
bool png_decode_stb(const uint8_t* data, size_t size, DecodedPng* out);

// The build's decoder.
inline bool png_decode(const uint8_t* data, size_t size, DecodedPng* out) {
#if ZR_PNG_STB
    return png_decode_stb(data, size, out);
#else
    return png_decode_libpng(data, size, out);
#endif
}
