// The bezel control levels: two push buttons and the rotary knob with its
// push. The host's mouse handler writes them; the event detector reads them.
#pragma once

#include <cstdint>

void controls_init();

// Readers for the instrument.
int32_t knob_pushed_level();   // 1 while the knob is held down
int32_t left_pressed_level();  // 1 while the left button is held down
int32_t right_pressed_level(); // 1 while the right button is held down
// The last knob turn step (-1 or +1), or 0; reading clears it. A new turn
// overwrites an unread one: steps are not accumulated.
int32_t turn_step_take();

// Writers for the host.
void controls_set_knob_pushed(int32_t level);
void controls_set_left_pressed(int32_t level);
void controls_set_right_pressed(int32_t level);
void controls_set_turn_step(int32_t step);
// The turn step not read yet (0 once the instrument has taken it), without
// taking it: the host hands over several queued detents one at a time.
int32_t controls_turn_step_unread();
