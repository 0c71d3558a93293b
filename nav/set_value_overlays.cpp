#include "nav/set_value_overlays.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "device/backlight.h"
#include "device/field_layouts.h"
#include "device/param_store.h"
#include "device/sim_devices.h"
#include "flightdata/autopilot.h"
#include "flightdata/demo_data.h"
#include "flightdata/heading_bug.h"
#include "frame/field_context.h"
#include "frame/field_text.h"
#include "frame/page_framework.h"
#include "frame/value_box.h"
#include "gfx/font.h"
#include "gps/gps_nav_store.h"

namespace {

constexpr Pixel MAGENTA = COLOUR_MAGENTA;
constexpr int TITLE_SMALL = 0; // value box title style: font 5
constexpr int32_t SELECTED_ALT_MAX = 25000;
constexpr int32_t SELECTED_ALT_RESET = 5000;
constexpr int32_t SELECTED_ALT_FLOOR = 1000; // re-entering after "reached" starts at least here
constexpr int32_t VS_TARGET_MAX = 3000;
constexpr int32_t BRIGHTNESS_MAX = 100;
constexpr int32_t BRIGHTNESS_AUTO = 1;
constexpr int32_t BRIGHTNESS_MANUAL = 0;

struct Element {
    bool active = false;
    bool changed = false;
};

struct SetValueOverlays {
    Element bug{};
    Element baro{};
    bool baro_changed = false;   // the pilot has set the baro since start-up
    Element dg_attitude{};
    float dg_attitude_shown = 0.0f;
    Element dg_heading{};
    float dg_heading_shown = 0.0f;
    Element alt{};
    int32_t selected_alt_ft = SELECTED_ALT_RESET;
    bool target_above = true;    // the selected altitude lies above the aircraft
    bool alt_reached = false;
    Element vs{};
    int32_t vs_target_fpm = 0;
    Element ap{};
    bool brightness_open = false;
    int32_t brightness_mode = BRIGHTNESS_AUTO;
    int32_t brightness_level = 10;
};

bool is_turn(int32_t e) { return e == EV_KNOB_RIGHT || e == EV_KNOB_LEFT; }

void box_title(const char* title, Pixel colour) { value_box_set_title(title, TITLE_SMALL, colour); }

void box_arrows(bool decrease, bool increase)
{
    value_box_show_decrease(decrease);
    value_box_show_increase(increase);
}

void box_heading(const char* title, float deg)
{
    char text[8];
    heading_text(text, sizeof text, deg);
    box_title(title, MAGENTA);
    value_box_set_value(text, VALUE_STYLE_LARGE, MAGENTA);
    box_arrows(true, true);
}

} // namespace

static SetValueOverlays s_ov;

namespace {

// The display's backlight follows every change of the mode and the level.
void backlight_follow() { backlight_set(s_ov.brightness_mode == BRIGHTNESS_AUTO, s_ov.brightness_level); }

} // namespace

void set_value_overlays_init()
{
    s_ov = SetValueOverlays{};
    backlight_follow();
}

int32_t current_altitude_ft()
{
    return demo_mode_in_force() == 1 ? demo_indicated_alt_get() : dev_indicated_alt();
}

// --- Heading bug ----------------------------------------------------------------

namespace {

// The direction the bug synchronises to: the ground track where the display
// shows the GPS source (the demonstration track while it stands in), the
// device heading otherwise. No valid track leaves the bug where it is.
void bug_sync(bool gps_source)
{
    if (!gps_source) {
        heading_bug_set_deg(dev_heading());
    } else if (demo_nav_in_use()) {
        heading_bug_set_deg(demo_track_get());
    } else if (gps_nav_track_valid()) {
        heading_bug_set_deg(gps_nav_track_deg());
    }
}

} // namespace

void heading_bug_enter() { s_ov.bug = Element{true, false}; }
void heading_bug_leave() { s_ov.bug.active = false; }
bool heading_bug_finished() { return s_ov.bug.changed; }
bool heading_bug_active() { return s_ov.bug.active; }
void heading_bug_close() { s_ov.bug = Element{}; }

int32_t heading_bug_handle(int32_t e)
{
    if (!s_ov.bug.active)
        return e;
    const int32_t s = knob_step();
    if (is_turn(e)) {
        // One detent is one degree; quicker turning takes bigger steps.
        const float step = static_cast<float>(2 * s - 1);
        heading_bug_set_deg(heading_bug_deg() + (e == EV_KNOB_RIGHT ? step : -step));
        s_ov.bug.changed = true;
    } else if (e == EV_KNOB_HOLD) {
        if (display_mode() == MODE_HEADING) {
            const uint16_t main = field_current_slot(MODE_HEADING, HEADING_MAIN_SLOT);
            bug_sync(main == FIELD_GPS_HSI || main == FIELD_GPS_ARC);
        } else if (display_mode() == MODE_ATTITUDE) {
            bug_sync(field_current_slot(MODE_ATTITUDE, ATTITUDE_TAPE_SLOT) == FIELD_GPS_TRK_TAPE);
        }
        s_ov.bug.changed = true;
    }
    return EV_NONE;
}

void heading_bug_draw()
{
    if (s_ov.bug.active)
        box_heading("HDG BUG", heading_bug_deg());
}

// --- SET BARO -------------------------------------------------------------------

int32_t baro_setting_hundredths()
{
    const float v = dev_baro_setting() * 100.0f;
    return std::isfinite(v) ? static_cast<int32_t>(std::lround(std::clamp(v, -1.0e6f, 1.0e6f))) : 0;
}

bool baro_units_hpa() { return param_get(PARAM_BARO_UNITS) == 1; }

void set_baro_enter() { s_ov.baro = Element{true, false}; }
void set_baro_leave() { s_ov.baro = Element{}; }
bool set_baro_finished() { return s_ov.baro.changed; }
bool set_baro_active() { return s_ov.baro.active; }
void set_baro_close() { s_ov.baro = Element{}; }
bool baro_changed() { return s_ov.baro_changed; }

namespace {

// One step of a value inside lo..hi: a turn never moves it the other way,
// so a value already beyond a limit stays until turned back in.
int32_t step_within(int32_t v, int32_t step, bool up, int32_t lo, int32_t hi)
{
    if (up)
        return std::max(v, std::min(v + step, hi));
    return std::min(v, std::max(v - step, lo));
}

} // namespace

int32_t set_baro_handle(int32_t e)
{
    if (!s_ov.baro.active)
        return e;
    if (!is_turn(e))
        return EV_NONE;
    const bool up = e == EV_KNOB_RIGHT;
    const int32_t s = knob_step();
    const int32_t now = baro_setting_hundredths();
    int32_t next = now;
    if (baro_units_hpa()) {
        // A whole hectopascal a detent; the counter stays in hundredths of
        // an inch, rounded, which reads back as the same hectopascal.
        const int32_t hpa = step_within(baro_hpa(now), s, up, BARO_MIN_HPA, BARO_MAX_HPA);
        if (hpa != baro_hpa(now))
            next = static_cast<int32_t>(std::lround(static_cast<float>(hpa) / HPA_PER_INHG * 100.0f));
    } else {
        next = step_within(now, s, up, BARO_MIN_INHG, BARO_MAX_INHG);
    }
    dev_baro_adjust(next - now);
    s_ov.baro.changed = true;
    s_ov.baro_changed = true;
    return EV_NONE;
}

void set_baro_draw()
{
    if (!s_ov.baro.active)
        return;
    const int32_t d = baro_setting_hundredths();
    const bool hpa = baro_units_hpa();
    box_title("SET BARO", MAGENTA);
    value_box_set_value(baro_text(d, hpa).text, VALUE_STYLE_LARGE, MAGENTA);
    const int32_t v = hpa ? baro_hpa(d) : d;
    const int32_t lo = hpa ? BARO_MIN_HPA : BARO_MIN_INHG;
    const int32_t hi = hpa ? BARO_MAX_HPA : BARO_MAX_INHG;
    box_arrows(v > lo, v < hi);
}

// --- DG ADJ -----------------------------------------------------------------------

namespace {

// Both instances: a turn moves the shown heading and the device's DG offset
// together; holding the knob with a remote magnetometer puts the offset
// back to 0.
bool dg_adjust_step(Element& el, float& shown, int32_t e)
{
    const int32_t s = knob_step();
    if (is_turn(e)) {
        const int32_t n = e == EV_KNOB_RIGHT ? s : -s;
        shown += static_cast<float>(n);
        dev_heading_adjust(n);
        el.changed = true;
        return true;
    }
    if (e == EV_KNOB_HOLD && param_get_byte(PARAM_SERIAL_4) == 1) {
        dev_heading_set(0);
        shown = dev_heading();
        el.changed = true;
        return true;
    }
    return false;
}

} // namespace

void dg_adjust_attitude_enter()
{
    s_ov.dg_attitude = Element{true, false};
    s_ov.dg_attitude_shown = dev_heading();
}
void dg_adjust_attitude_leave() { s_ov.dg_attitude = Element{}; }
bool dg_adjust_attitude_finished() { return s_ov.dg_attitude.changed; }
bool dg_adjust_attitude_active() { return s_ov.dg_attitude.active; }
void dg_adjust_attitude_close() { s_ov.dg_attitude = Element{}; }
void dg_adjust_attitude_set_shown(float deg) { s_ov.dg_attitude_shown = deg; }

int32_t dg_adjust_attitude_handle(int32_t e)
{
    if (!s_ov.dg_attitude.active)
        return e;
    dg_adjust_step(s_ov.dg_attitude, s_ov.dg_attitude_shown, e);
    return EV_NONE;
}

void dg_adjust_attitude_draw()
{
    if (s_ov.dg_attitude.active)
        box_heading("DG ADJ", s_ov.dg_attitude_shown);
}

void dg_adjust_heading_enter()
{
    s_ov.dg_heading = Element{true, false};
    s_ov.dg_heading_shown = dev_heading();
}
void dg_adjust_heading_leave() { s_ov.dg_heading = Element{}; }
bool dg_adjust_heading_finished() { return s_ov.dg_heading.changed; }
bool dg_adjust_heading_active() { return s_ov.dg_heading.active; }
void dg_adjust_heading_close() { s_ov.dg_heading = Element{}; }
void dg_adjust_heading_set_shown(float deg) { s_ov.dg_heading_shown = deg; }

// The heading page's instance leaves every other event to the page.
int32_t dg_adjust_heading_handle(int32_t e)
{
    if (!s_ov.dg_heading.active)
        return e;
    return dg_adjust_step(s_ov.dg_heading, s_ov.dg_heading_shown, e) ? EV_NONE : e;
}

void dg_adjust_heading_draw()
{
    if (s_ov.dg_heading.active)
        box_heading("DG ADJ", s_ov.dg_heading_shown);
}

// --- SET ALT and SET VS -----------------------------------------------------------

namespace {

// Hundreds of feet toward zero, as the knob leaves them.
int32_t whole_hundreds(int32_t v) { return v / 100 * 100; }

void selected_alt_store() { param_set(PARAM_SELECTED_ALT, s_ov.selected_alt_ft); }

// The target follows the vertical speed flown now, to the nearest 100 ft/min.
int32_t vs_target_from_current()
{
    float vs = 0.0f;
    if (demo_mode_in_force() == 1)
        vs = static_cast<float>(demo_vs_get());
    else if (dev_vs_valid())
        vs = dev_vs();
    if (!std::isfinite(vs))
        vs = 0.0f;
    const int32_t whole = static_cast<int32_t>(std::clamp(vs, -3000.0f, 3000.0f));
    const int32_t rounded = static_cast<int32_t>(lroundf(static_cast<float>(whole) / 100.0f)) * 100;
    return std::clamp(rounded, -VS_TARGET_MAX, VS_TARGET_MAX);
}

} // namespace

void selected_alt_init()
{
    s_ov.selected_alt_ft = param_get(PARAM_SELECTED_ALT);
    if (s_ov.selected_alt_ft > SELECTED_ALT_MAX || s_ov.selected_alt_ft < 0) {
        s_ov.selected_alt_ft = SELECTED_ALT_RESET;
        selected_alt_store();
    }
    s_ov.alt = Element{};
    s_ov.vs = Element{};
    s_ov.vs_target_fpm = 0;
    s_ov.target_above = true;
    s_ov.alt_reached = false;
}

void set_alt_enter() { s_ov.alt = Element{true, false}; }
void set_alt_leave() { s_ov.alt = Element{}; }
bool set_alt_finished() { return s_ov.alt.changed; }
bool set_alt_active() { return s_ov.alt.active; }
void set_alt_close() { s_ov.alt = Element{}; }
int32_t selected_alt_ft() { return s_ov.selected_alt_ft; }

int32_t set_alt_handle(int32_t e)
{
    if (!s_ov.alt.active)
        return e;
    if (!is_turn(e))
        return EV_NONE;
    s_ov.vs_target_fpm = vs_target_from_current();
    s_ov.alt.changed = true;
    const int32_t step = 100 * knob_step();
    const int32_t next = whole_hundreds(s_ov.selected_alt_ft + (e == EV_KNOB_RIGHT ? step : -step));
    s_ov.selected_alt_ft = std::clamp(next, 0, SELECTED_ALT_MAX);
    s_ov.alt_reached = false;
    s_ov.target_above = s_ov.selected_alt_ft > current_altitude_ft();
    selected_alt_store();
    return EV_NONE;
}

void set_vs_enter() { s_ov.vs.active = true; }
void set_vs_leave() { s_ov.vs.active = false; }
bool set_vs_active() { return s_ov.vs.active; }
void set_vs_close() { s_ov.vs = Element{}; }
int32_t vs_target_fpm() { return s_ov.vs_target_fpm; }

int32_t set_vs_handle(int32_t e)
{
    if (!s_ov.vs.active)
        return e;
    if (is_turn(e)) {
        const int32_t next = whole_hundreds(s_ov.vs_target_fpm + (e == EV_KNOB_RIGHT ? 100 : -100));
        s_ov.vs_target_fpm = std::clamp(next, -VS_TARGET_MAX, VS_TARGET_MAX);
    }
    return EV_NONE;
}

void set_alt_vs_draw()
{
    const int32_t a = current_altitude_ft();
    const int32_t sel = s_ov.selected_alt_ft;
    char text[16];
    if (s_ov.alt.active || s_ov.alt_reached) {
        // Level at the selected altitude: the target becomes level flight.
        if (!s_ov.vs.active && s_ov.alt_reached) {
            const bool level = s_ov.target_above ? a >= sel - 50 : a <= sel + 50;
            if (level)
                s_ov.vs_target_fpm = 0;
        }
        if (s_ov.alt.active) {
            box_title("SET ALT", MAGENTA);
            if (s_ov.alt_reached) {
                // A new selection starts from where the aircraft is.
                s_ov.alt_reached = false;
                s_ov.selected_alt_ft = whole_hundreds(std::max(a, SELECTED_ALT_FLOOR));
                s_ov.selected_alt_ft = std::min(s_ov.selected_alt_ft, SELECTED_ALT_MAX);
                s_ov.target_above = a < s_ov.selected_alt_ft;
                selected_alt_store();
            }
            const int32_t v = s_ov.selected_alt_ft;
            std::snprintf(text, sizeof text, "%d", static_cast<int>(v));
            value_box_set_value(text, VALUE_STYLE_LARGE, MAGENTA);
            box_arrows(v > 0, v <= 24999 && v >= 0);
            return;
        }
    } else {
        s_ov.alt_reached = s_ov.target_above ? a >= sel - 100 : a <= sel + 100;
    }
    if (s_ov.vs.active) {
        const int32_t v = s_ov.vs_target_fpm;
        std::snprintf(text, sizeof text, "%d", static_cast<int>(v));
        box_title("SET VS", MAGENTA);
        value_box_set_value(text, VALUE_STYLE_LARGE, MAGENTA);
        box_arrows(v > -VS_TARGET_MAX, v < VS_TARGET_MAX);
    }
}

// --- AUTOPILOT --------------------------------------------------------------------

void autopilot_select_enter() { s_ov.ap = Element{true, false}; }

void autopilot_select_leave()
{
    ap_mode_commit();
    ap_set_coupled(ap_mode_get() != AP_OFF);
    ap_sync_display();
    s_ov.ap = Element{};
}

bool autopilot_select_finished() { return s_ov.ap.changed; }
bool autopilot_select_active() { return s_ov.ap.active; }
void autopilot_select_close() { s_ov.ap = Element{}; } // the pending choice is not committed

int32_t autopilot_select_handle(int32_t e)
{
    if (!s_ov.ap.active)
        return e;
    switch (e) {
    case EV_KNOB_RIGHT:
        ap_pending_inc();
        s_ov.ap.changed = true;
        break;
    case EV_KNOB_LEFT:
        ap_pending_dec();
        s_ov.ap.changed = true;
        break;
    case EV_LEFT_PUSH:
        // Cancel: back to the committed mode, closed without a commit.
        ap_mode_revert();
        s_ov.ap = Element{};
        break;
    case EV_KNOB_DOWN:
        // Steering to GPS while a DG display is shown: the push that follows
        // ends the sequence here.
        if (dg_display_shown() && ap_mode_uses_gps())
            s_ov.ap.changed = true;
        break;
    default:
        break;
    }
    return EV_NONE;
}

void autopilot_select_draw()
{
    if (!s_ov.ap.active)
        return;
    const int32_t m = ap_mode_pending_get();
    box_title("AUTOPILOT", MAGENTA);
    value_box_set_value(ap_mode_text(m), VALUE_STYLE_NORMAL, MAGENTA);
    box_arrows(m > AP_OFF, m < AP_WPT_BRG);
}

// --- Brightness ---------------------------------------------------------------------

void brightness_reset()
{
    s_ov.brightness_open = false;
    s_ov.brightness_mode = BRIGHTNESS_AUTO;
    s_ov.brightness_level = 10;
    backlight_follow();
}

int32_t brightness_mode() { return s_ov.brightness_mode; }
int32_t brightness_level() { return s_ov.brightness_level; }
void brightness_open() { s_ov.brightness_open = true; }
void brightness_close() { s_ov.brightness_open = false; }
bool brightness_is_open() { return s_ov.brightness_open; }

int32_t brightness_handle(int32_t e)
{
    if (!s_ov.brightness_open)
        return e;
    const int32_t s = knob_step();
    if (e == EV_KNOB_RIGHT) {
        // A step that would pass 100 is not taken at all.
        if (s_ov.brightness_level + s <= BRIGHTNESS_MAX)
            s_ov.brightness_level += s;
    } else if (e == EV_KNOB_LEFT) {
        s_ov.brightness_level = std::max(0, s_ov.brightness_level - s);
    } else if (e == EV_LEFT_PUSH) {
        s_ov.brightness_mode = s_ov.brightness_mode == BRIGHTNESS_AUTO ? BRIGHTNESS_MANUAL : BRIGHTNESS_AUTO;
    }
    backlight_follow();
    return EV_NONE;
}

void brightness_draw()
{
    if (!s_ov.brightness_open)
        return;
    if (s_ov.brightness_mode == BRIGHTNESS_AUTO) {
        box_title("AUTO BRT", COLOUR_WHITE);
        box_arrows(false, false);
        return;
    }
    char text[8];
    const int32_t v = s_ov.brightness_level;
    std::snprintf(text, sizeof text, "%d", static_cast<int>(v));
    box_title("MANUAL BRT", MAGENTA);
    value_box_set_value(text, VALUE_STYLE_NORMAL, MAGENTA);
    box_arrows(v > 0, v < BRIGHTNESS_MAX);
}

void brightness_legends_draw(Pixel* overlay)
{
    if (!s_ov.brightness_open)
        return;
    constexpr Pixel LEGEND = 0xFF06F4CE;
    button_legend_draw(overlay, 60, 225, LEGEND, "MODE");
    button_legend_draw(overlay, 260, 225, LEGEND, "DONE");
}
