// What the traffic page keeps from one frame to the next, so that a frame
// in which little changed costs little: the still background (black, the
// range rings and their labels, the own aircraft and its line) for the
// range, own symbol and label font it was drawn with, each target's
// offsets from the own aircraft for the positions they were worked out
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

// What a target's offsets from the own aircraft depend on: both positions
// (with whether they are known).
struct TrafficPlaceKey {
    bool own_known = false, known = false;
    int32_t own_latitude = 0, own_longitude = 0, latitude = 0, longitude = 0;
    bool operator==(const TrafficPlaceKey&) const = default;
};

// What the status line, the selection highlight and the targets drawn
// over them show, besides the targets and the own aircraft themselves (the
// store's change count stands for those).
struct TrafficTargetsKey {
    uint32_t store_changes = 0;
    uint8_t status = 0;
    bool heading_ok = false;
    bool select_mode = false;
    uint32_t selected_address = 0;
    int32_t pulse_level = 0;  // 0 while nothing is selected: no highlight then
    int32_t range_index = -1;
    uint32_t up = 0;          // track_up_deg as a bit pattern
    FontId font = 0;
    bool hide_own = false;
    uint32_t own_address = 0;
    int32_t above_limit_ft = 0, below_limit_ft = 0;
    uint32_t sprite_loads = 0;
    bool operator==(const TrafficTargetsKey&) const = default;
};

// Start-up: nothing kept.
void traffic_cache_init();

// Copies the kept background into the layer; false when none is kept for key.
bool traffic_backdrop_restore(Pixel* background, const TrafficBackdropKey& key);
void traffic_backdrop_keep(const Pixel* background, const TrafficBackdropKey& key);

// The offsets kept for pool slot `slot` (east and south, nm): true, with
// whether there are any, when they were worked out for key.
bool traffic_offsets_find(int32_t slot, const TrafficPlaceKey& key, bool* known, float* east, float* south);
void traffic_offsets_keep(int32_t slot, const TrafficPlaceKey& key, bool known, float east, float south);

// The status line, highlight and targets of a frame drawn with the same key
// as the frame before it are kept; a later frame with that key again gets
// them back: the overlay as they left it (it was clear before them), each
// active target's shown flag and the count shown. False when none are kept
// for key.
bool traffic_targets_restore(Pixel* overlay, const TrafficTargetsKey& key, int32_t* shown_count);
// After drawing them afresh (on a clear overlay).
void traffic_targets_drawn(const Pixel* overlay, const TrafficTargetsKey& key, int32_t shown_count);

// The sprite turned clockwise by a whole number of degrees, placed on a
// whole pixel, for turned_symbol_draw_at: turned once for each whole degree
// and kept. nullptr for a sprite too large to keep, or when more sprites are
// asked for than are kept: the caller draws it directly.
const TurnedSymbol* traffic_turned_symbol(int32_t sprite, int32_t degrees);
