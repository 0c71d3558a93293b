// Pictures the program writes (screenshots) as PNG files.
#pragma once

#include <string>

#include "gfx/pixel.h"

// Writes an opaque picture as a PNG file, through safe_file_write: a failure
// leaves the file that was there as it was.
bool png_write_file(const char* path, const Pixel* pixels, int w, int h, std::string* error);
