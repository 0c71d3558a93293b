// The five click zones of the bezel: the knob push, the two knob-turn zones
// above it and the two buttons, in window client coordinates.
#pragma once

#include <array>

// The window is the bezel picture: 480 by 625 pixels.
constexpr int WINDOW_W = 480;
constexpr int WINDOW_H = 625;

struct BezelZone {
    // The grey outline: a 1-pixel rectangle on columns left and left + width
    // and rows top and top + height.
    int left, top, width, height;
    // The zone is the inside of the outline; its own pixels do not count.
    bool contains(int x, int y) const { return x > left && x < left + width && y > top && y < top + height; }
};

enum class BezelControl { KnobPush, TurnLeft, TurnRight, LeftButton, RightButton };

struct BezelZoneEntry {
    BezelControl control;
    BezelZone outline;
};

// In the order the mouse handler tests them.
extern const std::array<BezelZoneEntry, 5> BEZEL_ZONES;

// Press or release of the left mouse button: sets the control levels that
// the instrument's event detector reads. A release only changes a level when
// it happens inside the same zone, so press inside / release outside leaves
// the button held.
void bezel_mouse(bool down, int x, int y);
