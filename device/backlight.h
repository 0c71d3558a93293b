// The display's backlight. The brightness overlay sets it: AUTO follows the
// unit's light sensor, MANUAL a level from 0 to 100. The desktop has no light
// sensor and takes the cockpit as daylit, so AUTO is full brightness. The
// host dims the picture of the display by the light it gives.
#pragma once

#include <cstdint>

// Light at MANUAL level 0, percent of full: dim, still readable at night.
constexpr int32_t BACKLIGHT_MIN_PERCENT = 5;

// Program start: AUTO, full brightness.
void backlight_init();
// The brightness overlay's mode (true AUTO) and level (0..100, limited).
void backlight_set(bool auto_mode, int32_t level);
// The light the display gives, percent of full (BACKLIGHT_MIN_PERCENT..100),
// rising evenly with the level.
int32_t backlight_percent();
