#include "device/controls.h"

#include <algorithm>

namespace {

struct ControlState {
    int32_t knob_pushed = 0;
    int32_t left_pressed = 0;
    int32_t right_pressed = 0;
    int32_t turn_step = 0;
};

ControlState s_controls;

}  // namespace

void controls_init() { s_controls = ControlState{}; }

int32_t knob_pushed_level() { return s_controls.knob_pushed; }
int32_t left_pressed_level() { return s_controls.left_pressed; }
int32_t right_pressed_level() { return s_controls.right_pressed; }

int32_t turn_step_take() {
    const int32_t step = s_controls.turn_step;
    s_controls.turn_step = 0;
    return step;
}

void controls_set_knob_pushed(int32_t level) { s_controls.knob_pushed = level; }
void controls_set_left_pressed(int32_t level) { s_controls.left_pressed = level; }
void controls_set_right_pressed(int32_t level) { s_controls.right_pressed = level; }
void controls_set_turn_step(int32_t step) { s_controls.turn_step = std::clamp(step, -TURN_STEP_MAX, TURN_STEP_MAX); }
int32_t controls_turn_step_unread() { return s_controls.turn_step; }
