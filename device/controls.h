// The bezel control levels: two push buttons and the rotary knob with its
// push. The host's mouse handler writes them; the event detector reads them.
#pragma once

#include <cstdint>

void controls_init();

// Readers for the instrument.
int32_t knob_pushed_level();   // 1 while the knob is held down
int32_t left_pressed_level();  // 1 while the left button is held down
int32_t right_pressed_level(); // 1 while the right button is held down
// The most detents one turn step holds: at 20 detents the knob speed is at
// its cap of 40, so a larger turn is handed over as several steps.
constexpr int32_t TURN_STEP_MAX = 20;

// The knob turn not read yet: its detents, positive clockwise, or 0; reading
// clears it. Like the unit's knob, one step is what was turned since the
// last read: several detents make a quick turn.
int32_t turn_step_take();

// Writers for the host.
void controls_set_knob_pushed(int32_t level);
void controls_set_left_pressed(int32_t level);
void controls_set_right_pressed(int32_t level);
// A new step replaces one not read yet; it is limited to TURN_STEP_MAX
// detents either way.
void controls_set_turn_step(int32_t step);
// The turn step not read yet (0 once the instrument has taken it), without
// taking it: the host hands over its next turn only once this one is read.
int32_t controls_turn_step_unread();
