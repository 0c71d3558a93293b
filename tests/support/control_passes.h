// The bezel's controls worked through the real event chain, as the paint path
// runs it: each pass steps the display filters, turns the control levels into
// an event and hands the event to the page, overlay or menu that owns it.
#pragma once

#include <cstdint>

#include "device/controls.h"
#include "frame/display_filter.h"
#include "pages/page_manager.h"

inline void control_passes(int n = 1)
{
    for (int i = 0; i < n; ++i) {
        filter_bank_step();
        detect_control_event();
        dispatch_control_event();
    }
}

// A press and release of a button or the knob (controls_set_left_pressed,
// controls_set_knob_pushed, ...), each level held for `held` passes.
inline void control_click(void (*set)(int32_t), int held = 2)
{
    set(1);
    control_passes(held);
    set(0);
    control_passes(held);
}

// Detents one at a time, one pass each; n < 0 turns left.
inline void control_turn(int n)
{
    for (int i = 0; i < (n < 0 ? -n : n); ++i) {
        controls_set_turn_step(n < 0 ? -1 : 1);
        control_passes(1);
    }
}
