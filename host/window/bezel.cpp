#include "host/window/bezel.h"

#include <algorithm>

#include "device/controls.h"

const std::array<BezelZoneEntry, 5> BEZEL_ZONES = {{
    {BezelControl::KnobPush, {215, 405, 35, 35}},
    {BezelControl::TurnLeft, {200, 380, 30, 20}},
    {BezelControl::TurnRight, {235, 380, 30, 20}},
    {BezelControl::LeftButton, {160, 388, 32, 32}},
    {BezelControl::RightButton, {275, 388, 32, 32}},
}};

const std::array<BezelKey, BEZEL_KEY_COUNT> BEZEL_KEYS = {{
    {"left", BezelControl::TurnLeft},
    {"right", BezelControl::TurnRight},
    {"enter", BezelControl::KnobPush},
    {"space", BezelControl::KnobPush},
    {"a", BezelControl::LeftButton},
    {"d", BezelControl::RightButton},
}};

namespace {

// The three held controls (knob push, left, right), from each source; a
// level is 1 while any holds it.
enum HeldControl { HELD_KNOB, HELD_LEFT, HELD_RIGHT, HELD_COUNT };

struct BezelState {
    std::array<bool, HELD_COUNT> mouse{};
    std::array<bool, BEZEL_KEY_COUNT> key_down{};
    // Detector passes each control has been seen pressed since it went down;
    // a press shorter than that stays pressed until then.
    std::array<int32_t, HELD_COUNT> passes_seen{BEZEL_PRESS_PASSES_MIN, BEZEL_PRESS_PASSES_MIN,
                                                BEZEL_PRESS_PASSES_MIN};
    std::array<int32_t, HELD_COUNT> level{};
    int32_t turns_queued = 0;  // detents not handed over yet, signed
};

BezelState s_bezel;

bool key_holds(BezelControl control) {
    for (int i = 0; i < BEZEL_KEY_COUNT; ++i)
        if (s_bezel.key_down[i] && BEZEL_KEYS[i].control == control) return true;
    return false;
}

void levels_update() {
    static constexpr BezelControl kControl[HELD_COUNT] = {BezelControl::KnobPush, BezelControl::LeftButton,
                                                         BezelControl::RightButton};
    for (int c = 0; c < HELD_COUNT; ++c) {
        const bool held = s_bezel.mouse[c] || key_holds(kControl[c]);
        if (held && s_bezel.level[c] == 0) s_bezel.passes_seen[c] = 0;  // a new press
        s_bezel.level[c] = held || s_bezel.passes_seen[c] < BEZEL_PRESS_PASSES_MIN ? 1 : 0;
    }
    controls_set_knob_pushed(s_bezel.level[HELD_KNOB]);
    controls_set_left_pressed(s_bezel.level[HELD_LEFT]);
    controls_set_right_pressed(s_bezel.level[HELD_RIGHT]);
}

// The next queued detent, once the instrument has read the one before.
void turns_feed() {
    if (s_bezel.turns_queued == 0 || controls_turn_step_unread() != 0) return;
    const int32_t step = s_bezel.turns_queued > 0 ? +1 : -1;
    controls_set_turn_step(step);
    s_bezel.turns_queued -= step;
}

void turns_queue(int32_t detents) {
    s_bezel.turns_queued = std::clamp(s_bezel.turns_queued + detents, -BEZEL_TURNS_QUEUED_MAX, BEZEL_TURNS_QUEUED_MAX);
    turns_feed();
}

}  // namespace

int bezel_key_index(std::string_view name) {
    for (int i = 0; i < BEZEL_KEY_COUNT; ++i)
        if (name == BEZEL_KEYS[i].name) return i;
    return -1;
}

void bezel_init() { s_bezel = BezelState{}; }

void bezel_mouse(bool down, int x, int y) {
    for (const BezelZoneEntry& zone : BEZEL_ZONES) {
        if (!zone.outline.contains(x, y)) continue;
        switch (zone.control) {
            case BezelControl::KnobPush: s_bezel.mouse[HELD_KNOB] = down; break;
            // A turn is a press; its release does nothing. A click overwrites
            // a step not read yet, as the knob step always has.
            case BezelControl::TurnLeft: if (down) controls_set_turn_step(-1); break;
            case BezelControl::TurnRight: if (down) controls_set_turn_step(+1); break;
            case BezelControl::LeftButton: s_bezel.mouse[HELD_LEFT] = down; break;
            case BezelControl::RightButton: s_bezel.mouse[HELD_RIGHT] = down; break;
        }
    }
    levels_update();
}

void bezel_middle_mouse(bool down, int x, int y) {
    if (!BEZEL_ZONES[0].outline.contains(x, y)) return;  // the knob push zone
    s_bezel.mouse[HELD_KNOB] = down;
    levels_update();
}

void bezel_key(int index, bool down) {
    if (index < 0 || index >= BEZEL_KEY_COUNT) return;
    const BezelControl control = BEZEL_KEYS[index].control;
    if (control == BezelControl::TurnLeft || control == BezelControl::TurnRight) {
        if (down) turns_queue(control == BezelControl::TurnRight ? +1 : -1);
        return;
    }
    // A key repeat is one more "down" of a key already down: the level stays
    // 1, so the instrument sees one long press, not many short ones.
    s_bezel.key_down[index] = down;
    levels_update();
}

void bezel_wheel(int x, int y, int notches) {
    if (notches == 0 || !BEZEL_WHEEL_AREA.contains(x, y)) return;
    turns_queue(std::clamp(notches, -BEZEL_TURNS_QUEUED_MAX, BEZEL_TURNS_QUEUED_MAX));
}

void bezel_before_detect() {
    // The coming pass sees the levels as they are; a release that waited for
    // its press to be seen lands once it has been.
    levels_update();
    for (int32_t& n : s_bezel.passes_seen) n = std::min(n + 1, BEZEL_PRESS_PASSES_MIN);
    turns_feed();
}
