// The battery status indicator at the foot of every page: the battery
// sprite with its charge (or TEST, FAIL), the external-power bolt and, above
// it, ON BATTERY at the slip indicator's height.
#pragma once

#include "gfx/pixel.h"

// Drawn only while nothing modal is open.
void battery_indicator_draw(Pixel* overlay);
