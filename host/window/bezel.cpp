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
    // Quick turning, detents signed: those to hand over as the next turn,
    // those collected in the group now open, and the frame ticks left
    // until it closes (0: none open, the next detent goes over at once).
    int32_t turns_ready = 0;
    int32_t turns_collected = 0;
    int32_t group_ticks_left = 0;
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

int32_t waiting_add(int32_t a, int32_t b) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} + b, -BEZEL_TURNS_WAITING_MAX, BEZEL_TURNS_WAITING_MAX));
}

// The next turn, once the instrument has read the one before.
void turns_feed() {
    if (s_bezel.turns_ready == 0 || controls_turn_step_unread() != 0) return;
    const int32_t step = std::clamp(s_bezel.turns_ready, -TURN_STEP_MAX, TURN_STEP_MAX);
    controls_set_turn_step(step);
    s_bezel.turns_ready -= step;
}

void turns_add(int32_t detents) {
    if (detents == 0) return;
    BezelState& b = s_bezel;
    if (b.group_ticks_left == 0) {
        // After a pause: at once, and a group opens for what follows.
        b.turns_ready = waiting_add(b.turns_ready, detents);
        b.group_ticks_left = BEZEL_TURN_GROUP_TICKS;
    } else if ((b.turns_collected > 0 && detents < 0) || (b.turns_collected < 0 && detents > 0)) {
        // Turned back: what was collected goes over, the way back collects.
        b.turns_ready = waiting_add(b.turns_ready, b.turns_collected);
        b.turns_collected = detents;
        b.group_ticks_left = BEZEL_TURN_GROUP_TICKS;
    } else {
        b.turns_collected = waiting_add(b.turns_collected, detents);
    }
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
            // A turn is a press; its release does nothing.
            case BezelControl::TurnLeft: if (down) turns_add(-1); break;
            case BezelControl::TurnRight: if (down) turns_add(+1); break;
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
        if (down) turns_add(control == BezelControl::TurnRight ? +1 : -1);
        return;
    }
    // A key repeat is one more "down" of a key already down: the level stays
    // 1, so the instrument sees one long press, not many short ones.
    s_bezel.key_down[index] = down;
    levels_update();
}

void bezel_wheel(int x, int y, int notches) {
    if (notches == 0 || !BEZEL_WHEEL_AREA.contains(x, y)) return;
    turns_add(std::clamp(notches, -BEZEL_TURNS_WAITING_MAX, BEZEL_TURNS_WAITING_MAX));
}

void bezel_frame_tick() {
    BezelState& b = s_bezel;
    if (b.group_ticks_left > 0 && --b.group_ticks_left == 0 && b.turns_collected != 0) {
        // Still turning: the group goes over as one turn and the next opens.
        b.turns_ready = waiting_add(b.turns_ready, b.turns_collected);
        b.turns_collected = 0;
        b.group_ticks_left = BEZEL_TURN_GROUP_TICKS;
    }
    turns_feed();
}

void bezel_before_detect() {
    // The coming pass sees the levels as they are; a release that waited for
    // its press to be seen lands once it has been.
    levels_update();
    for (int32_t& n : s_bezel.passes_seen) n = std::min(n + 1, BEZEL_PRESS_PASSES_MIN);
    turns_feed();
}
