// The data fields drawn around the attitude and heading pages, the flags
// they leave for the rest of the frame and the battery status indicator.
#pragma once

#include "gfx/pixel.h"

void fields_draw(Pixel* overlay, Pixel* background);

// Set by the fields of the frame last drawn.
bool alt_tape_shown();
bool ias_tape_shown();
bool set_alt_shown();
bool set_alt_coupled();
bool dg_display_shown();
bool bug_visible();

void battery_indicator_draw(Pixel* overlay);
