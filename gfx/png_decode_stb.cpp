#include "gfx/png_decode.h"

#include <climits>
#include <cstring>

// stb_image, PNG only, from memory only; its own code is not held to this
// project's warnings.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_SIMD
#define STBI_MAX_DIMENSIONS PNG_DECODE_SIDE_MAX
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb_image.h>
#pragma GCC diagnostic pop

bool png_decode_stb(const uint8_t* data, size_t size, DecodedPng* out) {
    *out = DecodedPng{};
    if (data == nullptr || size < 8 || size > INT_MAX) return false;
    int w = 0, h = 0, channels = 0;
    // Every kind of PNG as red, green, blue, alpha bytes; 16-bit samples keep
    // their high byte, as libpng's strip does.
    uint8_t* rgba = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 4);
    if (rgba == nullptr) return false;
    // In place into 0xAARRGGBB words: the buffer is malloc'ed, as promised.
    Pixel* pixels = reinterpret_cast<Pixel*>(rgba);
    for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i) {
        const uint8_t* b = rgba + 4 * i;
        const Pixel p = static_cast<Pixel>(b[3]) << 24 | static_cast<Pixel>(b[0]) << 16 |
                        static_cast<Pixel>(b[1]) << 8 | b[2];
        std::memcpy(pixels + i, &p, sizeof p);
    }
    out->pixels = pixels;
    out->width = w;
    out->height = h;
    return true;
}
