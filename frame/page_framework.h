// What every page, overlay and menu shares with the page manager: the
// display mode, the control-event codes, the knob's step, the INSTALL or
// SETUP choice, the status-flag flash, and the pieces every frame is made
// of (status flag, bottom bar, flattening and composing the two layers).
// It sits below all of them and calls none of them; the page manager keeps
// its state current through the setters.
#pragma once

#include <cstdint>

#include "gfx/pixel.h"

// The display mode is PARAM_UNIT_FUNCTION read as a byte; any value other
// than 1 and 4 shows the attitude page.
enum DisplayMode : int32_t {
    MODE_ATTITUDE = 0,
    MODE_HEADING = 1,
    MODE_TRAFFIC = 4,
};

// Control events. At most one is pending at a time: the detector produces
// it and the dispatcher consumes it in the same paint pass.
enum ControlEvent : int32_t {
    EV_NONE = 0,
    EV_KNOB_DOWN = 1,   // the knob was pushed down
    EV_KNOB_PUSH = 2,   // the knob was released after a short push
    EV_KNOB_HOLD = 3,   // the knob has been held for 100 passes
    EV_LEFT_DOWN = 4,
    EV_LEFT_PUSH = 5,
    EV_LEFT_HOLD = 6,
    EV_RIGHT_DOWN = 7,
    EV_RIGHT_PUSH = 8,
    EV_RIGHT_HOLD = 9,
    EV_BOTH_DOWN = 10,  // the left button went down while the right one was held
    EV_BOTH_UP = 11,    // both buttons are up again after EV_BOTH_DOWN
    EV_KNOB_RIGHT = 12, // clockwise turn
    EV_KNOB_LEFT = 13,  // anticlockwise turn
};

// Passes a control must be held before its hold event fires (about 0.2 s
// on the desktop, which delivers ten passes per 20 ms frame tick).
constexpr int32_t HOLD_PASSES = 100;

// Program start: attitude mode, SETUP menu, installation not allowed, flash
// phase off, no knob speed.
void page_framework_init();

DisplayMode display_mode();
void display_mode_set(DisplayMode mode);
// The display mode a PARAM_UNIT_FUNCTION value stands for.
DisplayMode display_mode_from_param(int32_t value);
// Whether the current layout of the current display mode has fields.
bool current_layout_has_fields();

// The step handlers add per turn event: 1 for slow turning, else twice the
// detents of the last turn, at most 40. Only values that scale with the
// knob's speed read it (bugs, baro, altitude and vertical speed, DG adjust,
// brightness, installer numbers); a handler that reads it takes the whole
// turn, and one that moves one item a detent and never reads it is given
// each detent of a quick turn as a turn of its own (the page manager).
int32_t knob_step();
// The event detector's measure of the last turn: 2 x its detents. Setting it
// starts a new turn, whose step no handler has taken yet.
void knob_speed_set(int32_t speed);
// A handler has read knob_step since the last knob_speed_set.
bool knob_step_taken();

// The installer menu: 1 INSTALL, 0 SETUP.
bool install_mode_get();
void install_mode_set(bool install);
bool install_allowed_get();
void install_allowed_set(bool allowed);

// One-second flash flag for blinking status flags (host second tick).
void icon_flash_toggle();
bool icon_flash_phase();

// The status flags a page can show.
enum StatusFlag : uint32_t {
    STATUS_FLAG_ALIGN = 1u << 0, // ALIGN while the attitude aligns
    STATUS_FLAG_MAG = 1u << 1,   // NO MAG or MAG CAL for the magnetic aiding
};
// The red status flag (ALIGN, NO MAG or MAG CAL) among those shown, blended
// onto the overlay while the flash phase is on; ALIGN goes first.
void status_flag_draw_shown(Pixel* overlay, uint32_t shown);
// The 320 x 25 bottom bar, its bottom row on row 237.
void bottom_bar_draw(Pixel* overlay);
// The bar's first row: what a page draws there is hidden under it.
int bottom_bar_top();
// A button legend: centred in the size-10 font, a dark copy one pixel right
// and lower first.
void button_legend_draw(Pixel* overlay, int x, int y, Pixel colour, const char* text);
// Overlay blended into the background, overlay cleared.
void flatten_layers();
// Overlay over background into the frame buffer.
void compose_frame(Pixel* frame);
// The same frame, in the same pass the overlay cleared for the next one;
// the background keeps what was drawn on it. How every frame ends: the frame
// is also what flattening and then composing gives.
void compose_frame_clearing(Pixel* frame);
