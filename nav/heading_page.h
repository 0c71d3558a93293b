// The heading page: compass rose, GPS HSI or arc, and the heading tape of
// the attitude page.
#pragma once

#include <cstdint>

#include "gfx/pixel.h"

// Heading presentations.
constexpr int32_t HEADING_STYLE_ROSE = 1;
constexpr int32_t HEADING_STYLE_HSI = 2;
constexpr int32_t HEADING_STYLE_ARC = 3;

// Style and source from the main-display slot of the current heading layout.
void heading_page_apply_layout();
void heading_page_draw(Pixel* overlay, Pixel* background);
int32_t heading_page_style();
// Builds the two heading tape pictures (start-up and colour-scheme change).
void heading_tape_build();
