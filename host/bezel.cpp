#include "host/bezel.h"

#include "device/controls.h"

const std::array<BezelZoneEntry, 5> BEZEL_ZONES = {{
    {BezelControl::KnobPush, {215, 405, 35, 35}},
    {BezelControl::TurnLeft, {200, 380, 30, 20}},
    {BezelControl::TurnRight, {235, 380, 30, 20}},
    {BezelControl::LeftButton, {160, 388, 32, 32}},
    {BezelControl::RightButton, {275, 388, 32, 32}},
}};

void bezel_mouse(bool down, int x, int y) {
    const int32_t level = down ? 1 : 0;
    for (const BezelZoneEntry& zone : BEZEL_ZONES) {
        if (!zone.outline.contains(x, y)) continue;
        switch (zone.control) {
            case BezelControl::KnobPush: controls_set_knob_pushed(level); break;
            // A turn is a press; its release does nothing.
            case BezelControl::TurnLeft: if (down) controls_set_turn_step(-1); break;
            case BezelControl::TurnRight: if (down) controls_set_turn_step(+1); break;
            case BezelControl::LeftButton: controls_set_left_pressed(level); break;
            case BezelControl::RightButton: controls_set_right_pressed(level); break;
        }
    }
}
