// The heading tape: the horizontal heading scale the attitude page shows in
// its heading slot, as the "DG HDG" field (the directional gyro's heading)
// or the "GPS TRK" field (the GPS ground track with the bearing pointer).
#pragma once

#include <cstdint>

#include "gfx/pixel.h"

// Tape modes, as the field that draws it.
constexpr int32_t TAPE_MODE_DG = 0;
constexpr int32_t TAPE_MODE_GPS = 1;

// The tape's rows and visible columns on the display.
constexpr int TAPE_TOP = 55;
constexpr int TAPE_LEFT = 79;
constexpr int TAPE_VISIBLE = 160;

struct HeadingTapeState {
    int32_t tape_mode = TAPE_MODE_DG;  // the mode last drawn
    float tape_unwrapped = 0.0f;       // the direction followed without jumps, degrees
    float tape_shown = 0.0f;           // smoothed direction, -180..180
    float tape_bearing = 0.0f;         // bearing to the waypoint (GPS mode)
    bool tape_bearing_shown = false;   // a bearing has arrived and is current
    int32_t last_theme = -1;           // colour scheme of the last picture build
    uint32_t builds = 0;               // picture builds since program start
};

// Program start: the state above, no pictures yet.
void heading_tape_init();
// Makes the two scale pictures (start-up and colour-scheme change) and
// restarts the tape: its smoothing channel (and channel 2), its track
// stabilisation and the attitude page's DG ADJ (closed).
void heading_tape_build();
// One frame of the tape onto the overlay (title words on the background):
// gps_mode 1 for "GPS TRK", 0 for "DG HDG".
void heading_tape_draw(Pixel* overlay, Pixel* background, int32_t gps_mode);

// The mode the tape was last drawn in (the heading bug's sync follows it).
int32_t heading_tape_mode();
float heading_tape_shown();
const HeadingTapeState& heading_tape_state();
