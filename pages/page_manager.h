// The page manager: the instrument's main loop body. On every paint pass it
// turns the bezel control levels into at most one control event and offers
// that event down a fixed chain of overlays, menus and pages; on every
// presentation it renders the frame of the current display mode from the two
// drawing layers into the frame buffer.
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

// At start-up, after the parameter defaults: display mode from the
// parameters, detector cleared, the present control levels taken as already
// seen (a control held during start-up reports no press), two black frames.
void page_manager_init();

// One paint pass is filter_bank_step (pages/display_filter.h), then these two.
void detect_control_event();
void dispatch_control_event();

// One presentation: renders the current page into the 320 x 240 frame.
void render_frame(Pixel* frame);

// The pending event (EV_NONE when there is none); take also clears it. For
// the host's scripted input and for tests that watch the detector alone.
int32_t control_event_pending();
int32_t control_event_take();

// True when no set-value element, editor, menu, brightness overlay,
// transponder page or traffic menu is open.
bool nothing_modal_open();

// The step handlers add per turn event: 1 for slow turning, else twice the
// detents of the last turn, at most 40.
int32_t knob_step();

DisplayMode display_mode();
// The display mode a PARAM_UNIT_FUNCTION value stands for.
DisplayMode display_mode_from_param(int32_t value);
// Whether the current layout of the current display mode has fields.
bool current_layout_has_fields();

// The installer menu: 1 INSTALL, 0 SETUP.
bool install_mode_get();
void install_mode_set(bool install);
bool install_allowed_get();

// One-second flash flag for blinking status flags (host second tick).
void icon_flash_toggle();
bool icon_flash_phase();

// Pieces of the frame render shared with the pages.
// The red status flag (ALIGN, NO MAG or MAG CAL) for the page being drawn,
// blended onto the overlay while the flash phase is on. The traffic page
// shows only ALIGN, the heading page ALIGN only in its rose style.
void status_flag_draw(Pixel* overlay, DisplayMode page);
// The 320 x 25 bottom bar, its bottom row on row 237.
void bottom_bar_draw(Pixel* overlay);
// Overlay blended into the background, overlay cleared.
void flatten_layers();
// Overlay over background into the frame buffer.
void compose_frame(Pixel* frame);
