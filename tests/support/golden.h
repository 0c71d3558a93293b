// Reference-image comparison for rendering tests.
#pragma once

#include <string>
#include <vector>

#include "gfx/pixel.h"

// Compares a w by h surface exactly with tests/golden/<name>.png. On a
// mismatch writes <name>.actual.png and <name>.diff.png into the build tree
// and fails. A missing reference fails too; only with ZR_UPDATE_GOLDEN=1 in
// the environment is the reference (re)written.
void expect_matches_golden(const char* name, const Pixel* pixels, int w, int h);

// PNG files as 0xAARRGGBB pixels (RGBA, 8 bits a channel).
bool golden_write_png(const std::string& path, const Pixel* pixels, int w, int h);
bool golden_read_png(const std::string& path, std::vector<Pixel>* pixels, int* w, int* h);
