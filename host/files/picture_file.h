// Pictures the program writes (screenshots) as PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/pixel.h"

// An opaque picture as the bytes of a PNG file (libpng, or stb_image_write
// in the web page). False with the reason on failure.
bool png_encode(const Pixel* pixels, int w, int h, std::vector<uint8_t>* out, std::string* error);

// Writes an opaque picture as a PNG file, through safe_file_write: a failure
// leaves the file that was there as it was.
bool png_write_file(const char* path, const Pixel* pixels, int w, int h, std::string* error);
