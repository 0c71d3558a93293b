// The calibration procedures of the installer menu and their screens.
#pragma once

#include "gfx/pixel.h"

// The screens of a running procedure, drawn over the page.
void calibration_screens_draw(Pixel* overlay);
