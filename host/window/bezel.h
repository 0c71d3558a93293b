// The bezel's controls: the five click zones of the left mouse button (the
// knob push, the two knob-turn zones above it and the two buttons, in window
// client coordinates), the keys that stand for the same controls, and the
// mouse wheel over the knob. All of them end in the control levels and the
// knob step that the instrument's event detector reads.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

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

// Where the wheel turns the knob: the knob's picture with the two turn
// zones above it.
constexpr BezelZone BEZEL_WHEEL_AREA{199, 377, 67, 73};

// A key by its name (the input scripts' word and the help text's) and the
// control it works. A turn key turns one detent per press and per key
// repeat; the other keys hold their control for as long as they are down.
struct BezelKey {
    const char* name;
    BezelControl control;
};
constexpr int BEZEL_KEY_COUNT = 6;
extern const std::array<BezelKey, BEZEL_KEY_COUNT> BEZEL_KEYS;
// The index of a key in BEZEL_KEYS, or -1.
int bezel_key_index(std::string_view name);

// Quick turning. The unit's knob counts the detents turned since it was last
// read, and the instrument takes bigger steps the more detents one read
// holds. Wheel notches, turn-key presses and repeats and clicks on the turn
// zones arrive one by one, so the desktop groups them: a detent after a
// pause is handed over at once, as one detent; those that follow within
// BEZEL_TURN_GROUP_TICKS frame ticks (100 ms) are collected and handed over
// together as one turn when that time is up, and so on while they keep
// coming. A brisk wheel (25 notches a second and more) thus turns in steps of
// several detents; slow turning stays one detent at a time. No detent is
// dropped: a turn larger than TURN_STEP_MAX is handed over in several steps,
// and detents turned back within a group take off those turned forward.
constexpr int32_t BEZEL_TURN_GROUP_TICKS = 5;
// Detents that may wait to be handed over, either way; more are beyond any
// hand on a wheel and are not kept.
constexpr int32_t BEZEL_TURNS_WAITING_MAX = 1000000;

// A press is seen by at least this many passes of the event detector before
// its release counts: a tap whose press and release arrive together (a
// touchpad, xdotool) is still a push. The detector looks at one control a
// pass, so three passes let a press of each be seen.
constexpr int32_t BEZEL_PRESS_PASSES_MIN = 3;

void bezel_init();

// Press or release of the left mouse button (or of the middle one, which
// works the knob push only). A release only changes a level when it happens
// inside the same zone, so press inside / release outside leaves the button
// held. A press on a turn zone is one detent.
void bezel_mouse(bool down, int x, int y);
void bezel_middle_mouse(bool down, int x, int y);
// A key of BEZEL_KEYS down (also each key repeat) or up. A control held by a
// key and by the mouse is released when both have let go.
void bezel_key(int index, bool down);
// Wheel notches at (x, y), positive clockwise; over BEZEL_WHEEL_AREA each
// notch is one detent of the knob.
void bezel_wheel(int x, int y, int notches);
// The frame tick (every 20 ms): the time by which detents are grouped.
void bezel_frame_tick();
// Called before each pass of the event detector: hands over the next turn
// once the instrument has read the one before (the knob step holds one turn
// only), and lets go of a control whose press has been seen.
void bezel_before_detect();
