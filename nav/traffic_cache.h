// What the traffic page keeps from one frame to the next, so that a frame
// in which little changed costs little: the still background (black, the
// range rings and their labels, the own aircraft and its line) for the
// range, own symbol and label font it was drawn with, each target's place
// on the display for the positions, range and direction it was worked out
// from; and the target symbols turned to every whole degree.
// Everything kept gives exactly the pixels that drawing afresh gives.
#pragma once

#include <cstdint>

#include "gfx/font.h"
#include "gfx/pixel.h"
#include "gfx/point_splat.h"

// What the still background depends on.
struct TrafficBackdropKey {
    int32_t range_index = -1;
    int32_t own_sprite = -1;
    FontId label_font = 0;
    bool operator==(const TrafficBackdropKey&) const = default;
};

// What a target's place on the display depends on: both positions (with
// whether they are known), the range and the direction at the top (as bit
// patterns).
struct TrafficPlaceKey {
    bool own_known = false, known = false;
    int32_t own_latitude = 0, own_longitude = 0, latitude = 0, longitude = 0;
    uint32_t range = 0, up = 0;
    bool operator==(const TrafficPlaceKey&) const = default;
};

// Start-up: nothing kept.
void traffic_cache_init();

// Copies the kept background into the layer; false when none is kept for key.
bool traffic_backdrop_restore(Pixel* background, const TrafficBackdropKey& key);
void traffic_backdrop_keep(const Pixel* background, const TrafficBackdropKey& key);

// The place kept for pool slot `slot`: true, with whether it is on the
// display and where, when it was worked out for key.
bool traffic_place_find(int32_t slot, const TrafficPlaceKey& key, bool* placed, float* x, float* y);
void traffic_place_keep(int32_t slot, const TrafficPlaceKey& key, bool placed, float x, float y);

// The sprite turned clockwise by a whole number of degrees, placed on a
// whole pixel, for turned_symbol_draw_at: turned once for each whole degree
// and kept. nullptr for a sprite too large to keep, or when more sprites are
// asked for than are kept: the caller draws it directly.
const TurnedSymbol* traffic_turned_symbol(int32_t sprite, int32_t degrees);
