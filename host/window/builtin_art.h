// The bezel picture and the display mask, built into the program.
#pragma once

#include <string>
#include <vector>

#include "gfx/pixel.h"

// Decodes both pictures into opaque 0xFFRRGGBB pixels: the bezel 480 by 625,
// the mask 320 by 240. False with a reason when one is damaged.
bool builtin_art_load(std::vector<Pixel>* bezel, std::vector<Pixel>* mask, std::string* error);
