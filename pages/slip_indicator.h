// The slip indicator below the attitude picture: the tube, the filtered
// ball and its two marker lines. It moves up out of the way while a
// set-value overlay or menu is open.
#pragma once

#include <cstdint>

#include "gfx/pixel.h"

struct SlipState {
    int32_t offset = 0; // rows above the normal position (0 or about -39)
};

// Offset 0; display filter channel 0 to length 75.
void slip_indicator_init();
// Tube, ball and markers onto the overlay, over whatever bar lies there
// already, so the indicator reads in every layout.
void slip_indicator_draw(Pixel* overlay);
// The current vertical offset (the battery indicator moves with it).
int32_t slip_offset_get();
