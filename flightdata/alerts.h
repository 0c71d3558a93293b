// Load-factor, angle-of-attack and bank alerts: the eight alert slots, their
// announced latches, the threshold tests and the banner blink. No drawing
// here; the attitude page draws the banner that alerts_step chooses, and the
// link messages read the angle-of-attack fraction.
#pragma once

#include <array>
#include <cstdint>

enum AlertSlot : int32_t {
    ALERT_G_CAUTION = 0,
    ALERT_G_CAUTION_2 = 1,
    ALERT_G_LIMIT = 2,
    ALERT_AOA_CAUTION = 3,
    ALERT_AOA_CAUTION_2 = 4,
    ALERT_AOA_LIMIT = 5,
    ALERT_BANK_LEFT = 6,
    ALERT_BANK_RIGHT = 7,
};
constexpr int ALERT_SLOTS = 8;
// One announced latch per slot, except that the bank slots use latches 15
// (left) and 14 (right); the array covers every latch in use.
constexpr int ALERT_LATCHES = 16;
constexpr int ALERT_LATCH_BANK_RIGHT = 14;
constexpr int ALERT_LATCH_BANK_LEFT = 15;

// Frames of one banner blink cycle; the banner shows in 9 of them.
constexpr int32_t ALERT_BLINK_CYCLE = 20;

struct AlertState {
    std::array<int32_t, ALERT_SLOTS> slot{};
    // Set when the slot's sound was started; cleared only when the slot's
    // condition has failed, so an acknowledged stage stays quiet until then.
    // A stage's condition includes those of the stages below it, never
    // whether they are showing.
    std::array<int32_t, ALERT_LATCHES> announced{};
    int32_t blink = 0;
    bool alert_active = false;
};

// The banner of this frame.
enum class AlertBanner : int32_t {
    NONE = 0,
    G_LIMIT_RED,
    G_LIMIT_AMBER,
    ANGLE_RED,
    ANGLE_AMBER,
    ROLL_AMBER,
};

// Slots 0..7 to 0 (start-up). The latches and the blink counter are left.
void alert_flags_clear();
// Program-start state: slots, latches and blink counter all 0.
void alerts_init();
// True while any slot is set.
bool alert_active_get();
// The knob push while an alert shows: the lowest set slot's group is cleared
// (0-2 together, 3-5 together, 6 or 7 alone) and the sound acknowledged.
// Only what shows is silenced: a stage of the group that becomes due later
// is announced.
void alert_acknowledge();
void alert_set(int32_t slot);
bool alert_get(int32_t slot);
// The announced latch (for tests and the maintenance pages).
bool alert_latch_get(int32_t latch);

// Threshold tests. Load factor: level 1 at 0.8 of the limits, 2 at 0.9, 3 at
// or beyond them.
bool g_level(int32_t level);
// The highest load-factor stage a G reading has reached (0 none, 1 to 3 as
// g_level), 0 while "G ALERT" is off: the G gauge's colour. It follows the
// G itself, so an acknowledged alert still shows a high G as high.
int32_t g_alert_stage(float g);
// Angle of attack: level 1 at a fraction of 0.8, 2 at 0.9, 3 at 1.0. False
// when there is no angle of attack to test.
bool aoa_level(int32_t level);
enum class RollSide : int32_t { LEFT = 0, RIGHT = 1 };
// Bank beyond "ROLL LIM": right at or above it, left below its negative.
bool roll_beyond(RollSide side);
// The angle of attack x as a fraction 0..1 between "AOA LOW LIM" and
// "AOA HIGH LIM" (0 when the two are equal).
float aoa_fraction(float x);
// "AOA ALERT" and "AOA FUNC" both on.
bool aoa_alert_enabled();

// What the alerts test, read once a frame: the load factor, and the angle of
// attack and roll when there are any (demonstration mode 1 takes the
// demonstration's values; otherwise the device's, when it reports them
// aligned or a demonstration runs). The roll is in the device's sense.
struct AlertInputs {
    float g = 1.0f;
    bool aoa_known = false;
    float aoa = 0.0f;
    bool roll_known = false;
    float roll = 0.0f;
};
AlertInputs alert_inputs_read();

// One frame of the alert logic: starts and stops the slots and their sounds,
// sets alert_active, and steps the blink counter. Returns the banner to draw
// this frame (NONE while no slot is set and in the dark part of the blink).
AlertBanner alerts_step();
// The same with given inputs (the limits and switches come from the
// parameters as always).
AlertBanner alerts_step_with(const AlertInputs& in);
// The blink counter (for tests).
int32_t alert_blink_get();
