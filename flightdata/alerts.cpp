#include "flightdata/alerts.h"

#include "device/param_store.h"
#include "device/sim_devices.h"
#include "flightdata/demo_data.h"

namespace {

// The device sound of each slot (state 2 on, 0 off): the more urgent the
// stage, the lower the channel. Both bank slots share one sound.
constexpr std::array<int32_t, ALERT_SLOTS> SLOT_SOUND = {2, 1, 0, 5, 4, 3, 6, 6};
constexpr int32_t SOUND_BANK = 6;
constexpr int32_t SOUND_ON = 2;
constexpr int32_t SOUND_OFF = 0;

// The banner is shown while the counter is below this.
constexpr int32_t BLINK_SHOWN_BELOW = 10;

bool demo_mode_1() { return demo_mode_in_force() == 1; }
bool any_demo_mode() { return demo_mode_in_force() != 0; }

} // namespace

static AlertState s_alerts;

namespace {

void slot_start(int32_t slot, int32_t latch)
{
    const int32_t sound = SLOT_SOUND[slot];
    if (s_alerts.announced[latch] != 0)
        return;
    dev_sound(sound, SOUND_ON);
    s_alerts.slot[slot] = 1;
    s_alerts.announced[latch] = 1;
}

// Slots 0-5 use the latch of their own number.
void slot_stop(int32_t slot)
{
    dev_sound(SLOT_SOUND[slot], SOUND_OFF);
    s_alerts.slot[slot] = 0;
    s_alerts.announced[slot] = 0;
}

bool set(int32_t slot) { return s_alerts.slot[slot] != 0; }

// Stage 1 at 0.8 of the limit, 2 at 0.9, 3 at the limit.
float stage_fraction(int32_t level)
{
    if (level == 1)
        return 0.8f;
    if (level == 2)
        return 0.9f;
    return 1.0f;
}

bool g_level_of(float g, int32_t level)
{
    const float hi = static_cast<float>(param_get(PARAM_G_POS_LIM));
    const float lo = static_cast<float>(param_get(PARAM_G_NEG_LIM));
    const float k = stage_fraction(level);
    return g >= k * hi || g <= k * lo;
}

bool aoa_level_of(const AlertInputs& in, int32_t level)
{
    return in.aoa_known && aoa_fraction(in.aoa) >= stage_fraction(level);
}

bool roll_beyond_of(const AlertInputs& in, RollSide side)
{
    if (!in.roll_known)
        return false;
    const float lim = static_cast<float>(param_get(PARAM_ROLL_LIM));
    return side == RollSide::RIGHT ? in.roll >= lim : in.roll < -lim;
}

AlertBanner banner_choice()
{
    if (set(ALERT_G_LIMIT))
        return AlertBanner::G_LIMIT_RED;
    if (set(ALERT_G_CAUTION) || set(ALERT_G_CAUTION_2))
        return AlertBanner::G_LIMIT_AMBER;
    if (set(ALERT_AOA_LIMIT))
        return AlertBanner::ANGLE_RED;
    if (set(ALERT_AOA_CAUTION) || set(ALERT_AOA_CAUTION_2))
        return AlertBanner::ANGLE_AMBER;
    if (set(ALERT_BANK_LEFT) || set(ALERT_BANK_RIGHT))
        return AlertBanner::ROLL_AMBER;
    return AlertBanner::NONE;
}

} // namespace

void alerts_init() { s_alerts = AlertState{}; }

void alert_flags_clear()
{
    s_alerts.slot.fill(0);
}

bool alert_active_get()
{
    for (int32_t v : s_alerts.slot)
        if (v != 0)
            return true;
    return false;
}

void alert_set(int32_t slot)
{
    if (slot >= 0 && slot < ALERT_SLOTS)
        s_alerts.slot[slot] = 1;
}

bool alert_get(int32_t slot) { return slot >= 0 && slot < ALERT_SLOTS && s_alerts.slot[slot] != 0; }

bool alert_latch_get(int32_t latch)
{
    return latch >= 0 && latch < ALERT_LATCHES && s_alerts.announced[latch] != 0;
}

void alert_acknowledge()
{
    int32_t lowest = -1;
    for (int32_t i = 0; i < ALERT_SLOTS && lowest < 0; ++i)
        if (set(i))
            lowest = i;
    if (lowest < 0)
        return;
    if (lowest <= ALERT_G_LIMIT) {
        s_alerts.slot[ALERT_G_CAUTION] = s_alerts.slot[ALERT_G_CAUTION_2] = s_alerts.slot[ALERT_G_LIMIT] = 0;
    } else if (lowest <= ALERT_AOA_LIMIT) {
        s_alerts.slot[ALERT_AOA_CAUTION] = s_alerts.slot[ALERT_AOA_CAUTION_2] = s_alerts.slot[ALERT_AOA_LIMIT] = 0;
    } else {
        s_alerts.slot[lowest] = 0;
    }
    // The latches stay: the alert is quiet until its condition clears once.
    dev_sound_ack();
}

AlertInputs alert_inputs_read()
{
    AlertInputs in;
    if (demo_mode_1()) {
        in.g = demo_g_get();
        in.aoa_known = in.roll_known = true;
        in.aoa = demo_aoa_get();
        in.roll = demo_roll_get();
        return in;
    }
    in.g = dev_load_factor();
    if ((dev_attitude_valid() != 0 && dev_alignment_complete() != 0) || any_demo_mode()) {
        in.aoa_known = true;
        in.aoa = dev_aoa();
    }
    if (dev_alignment_complete() != 0 || any_demo_mode()) {
        in.roll_known = true;
        in.roll = dev_roll();
    }
    return in;
}

bool g_level(int32_t level) { return g_level_of(alert_inputs_read().g, level); }

int32_t g_alert_stage(float g)
{
    if (param_get(PARAM_G_ALERT) == 0)
        return 0;
    int32_t stage = 0;
    while (stage < 3 && g_level_of(g, stage + 1))
        ++stage;
    return stage;
}
bool aoa_level(int32_t level) { return aoa_level_of(alert_inputs_read(), level); }
bool roll_beyond(RollSide side) { return roll_beyond_of(alert_inputs_read(), side); }

float aoa_fraction(float x)
{
    const float hi = static_cast<float>(param_get(PARAM_AOA_HIGH_LIM));
    const float lo = static_cast<float>(param_get(PARAM_AOA_LOW_LIM));
    float e = hi == lo ? 0.0f : (x - lo) / (hi - lo);
    // A non-finite angle of attack reads as the bottom of the range.
    if (!(e >= 0.0f))
        e = 0.0f;
    if (e > 1.0f)
        e = 1.0f;
    return e;
}

bool aoa_alert_enabled() { return param_get(PARAM_AOA_ALERT) != 0 && param_get(PARAM_AOA_FUNC) != 0; }

AlertBanner alerts_step() { return alerts_step_with(alert_inputs_read()); }

AlertBanner alerts_step_with(const AlertInputs& in)
{
    const bool g_alert = param_get(PARAM_G_ALERT) != 0;
    const bool aoa_on = aoa_alert_enabled();
    const bool roll_alert = param_get(PARAM_ROLL_ALERT) != 0;

    // Load factor and angle of attack: three stages each, each due only
    // while the stages below it are due. A stage is announced once when it
    // becomes due and stays quiet, acknowledged or not, until its own
    // condition has cleared; an acknowledgement silences only what is
    // showing, so a higher stage that becomes due later is announced as if
    // nothing had been acknowledged.
    const bool g1 = g_level_of(in.g, 1) && g_alert;
    const bool g2 = g1 && g_level_of(in.g, 2);
    const bool g3 = g2 && g_level_of(in.g, 3);
    const bool a1 = aoa_level_of(in, 1) && aoa_on;
    const bool a2 = a1 && aoa_level_of(in, 2);
    const bool a3 = a2 && aoa_level_of(in, 3);
    const bool due[6] = {g1, g2, g3, a1, a2, a3};
    for (int32_t i = ALERT_G_CAUTION; i <= ALERT_AOA_LIMIT; ++i) {
        if (due[i])
            slot_start(i, i);
        else
            slot_stop(i);
    }

    // Bank: one sound for both sides.
    if (roll_beyond_of(in, RollSide::RIGHT) && roll_alert) {
        slot_start(ALERT_BANK_RIGHT, ALERT_LATCH_BANK_RIGHT);
    } else if (roll_beyond_of(in, RollSide::LEFT) && roll_alert) {
        slot_start(ALERT_BANK_LEFT, ALERT_LATCH_BANK_LEFT);
    } else {
        dev_sound(SOUND_BANK, SOUND_OFF);
        s_alerts.slot[ALERT_BANK_LEFT] = s_alerts.slot[ALERT_BANK_RIGHT] = 0;
        s_alerts.announced[ALERT_LATCH_BANK_LEFT] = s_alerts.announced[ALERT_LATCH_BANK_RIGHT] = 0;
    }
    if (param_get(PARAM_ROLL_LIM) == 0) {
        // No limit set: no bank alert at all.
        dev_sound(SOUND_BANK, SOUND_OFF);
        s_alerts.slot[ALERT_BANK_LEFT] = s_alerts.slot[ALERT_BANK_RIGHT] = 0;
    }

    if (!aoa_on) {
        for (int32_t i = ALERT_AOA_CAUTION; i <= ALERT_AOA_LIMIT; ++i)
            slot_stop(i);
    }
    if (!g_alert) {
        for (int32_t i = ALERT_G_CAUTION; i <= ALERT_G_LIMIT; ++i)
            slot_stop(i);
    }

    const AlertBanner banner = banner_choice();
    s_alerts.alert_active = alert_active_get();
    if (!s_alerts.alert_active) {
        s_alerts.blink = ALERT_BLINK_CYCLE;
        return AlertBanner::NONE;
    }
    const AlertBanner shown = s_alerts.blink < BLINK_SHOWN_BELOW ? banner : AlertBanner::NONE;
    // 20 down to 1, then 20 again: the banner shows on 9 .. 1.
    const int32_t was = s_alerts.blink;
    s_alerts.blink -= 1;
    if (was == 1 || s_alerts.blink < 0)
        s_alerts.blink = ALERT_BLINK_CYCLE;
    return shown;
}

int32_t alert_blink_get() { return s_alerts.blink; }
