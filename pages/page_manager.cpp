#include "pages/page_manager.h"

#include <algorithm>
#include <cstdlib>

#include "device/controls.h"
#include "device/field_layouts.h"
#include "device/param_store.h"
#include "device/sim_devices.h"
#include "fields/field_editor.h"
#include "flightdata/alerts.h"
#include "flightdata/autopilot.h"
#include "flightdata/compass_cal.h"
#include "flightdata/demo_data.h"
#include "frame/value_box.h"
#include "gfx/blend.h"
#include "gps/track_stabilisation.h"
#include "nav/set_value_overlays.h"
#include "nav/traffic_page.h"
#include "pages/overlay_timeout.h"
#include "pages/set_value_sequences.h"
#include "setup/installer_menu.h"
#include "setup/startup_screen.h"
#include "xpdr/xpdr_control.h"

namespace {

struct ControlTiming {
    int32_t down = 0;     // the level has been seen down
    int32_t counting = 0; // hold timing runs
    int32_t count = 0;    // passes since the press
};

struct EventDetector {
    ControlTiming knob{};
    ControlTiming left{};
    ControlTiming right{};
    int32_t both_mode = 0;
    // A hold or both-buttons event has been reported: the next release
    // reports nothing.
    int32_t consumed = 0;
};

struct PageManager {
    EventDetector detector{};
    int32_t pending = EV_NONE;
    int32_t turn_detents = 0; // of the pending knob turn
    int32_t clear_frames_left = 2;
    // Every frame ends with the overlay composed and cleared, and nothing
    // draws on it between frames: the next frame need not clear it again.
    bool overlay_left_clear = false;
};

} // namespace

static PageManager s_pm;

void page_manager_init()
{
    s_pm = PageManager{};
    page_framework_init();
    display_mode_set(display_mode_from_param(param_get(PARAM_UNIT_FUNCTION)));
    // A control held during start-up reports no press.
    s_pm.detector.knob.down = knob_pushed_level() != 0;
    s_pm.detector.left.down = left_pressed_level() != 0;
    s_pm.detector.right.down = right_pressed_level() != 0;
    install_allowed_set(true);
    sequence_init();
}

// ---------------------------------------------------------------------------
// Event detector

namespace {

void report(int32_t event) { s_pm.pending = event; }

// Step 3: counts the passes a control is held; fires its hold once, at
// exactly 100 passes.
bool hold_step(ControlTiming& c, int32_t event)
{
    if (!c.counting)
        return false;
    c.count += 1;
    if (c.count != HOLD_PASSES)
        return false;
    report(event);
    s_pm.detector.consumed = 1;
    return true;
}

// Steps 4-6 for one control. Returns true when it saw a press or release.
bool edge_step(ControlTiming& c, int32_t level, int32_t down_event, int32_t push_event, bool push_blocked_by_both)
{
    EventDetector& d = s_pm.detector;
    if (level && !c.down) {
        report(down_event);
        d.consumed = 0;
        c.down = 1;
        c.counting = 1;
    } else if (!level && c.down) {
        const bool blocked = d.consumed || (push_blocked_by_both && d.both_mode);
        if (!blocked)
            report(push_event);
        d.consumed = 0;
        c.down = 0;
        c.counting = 0;
    } else {
        return false;
    }
    d.knob.count = 0;
    d.left.count = 0;
    d.right.count = 0;
    return true;
}

} // namespace

void detect_control_event()
{
    if (s_pm.pending != EV_NONE)
        return;
    EventDetector& d = s_pm.detector;
    const int32_t k = knob_pushed_level();
    const int32_t l = left_pressed_level();
    const int32_t r = right_pressed_level();

    // Both buttons.
    if (l) {
        if (!d.both_mode && r) {
            report(EV_BOTH_DOWN);
            d.left = ControlTiming{1, 1, 0};
            d.right = ControlTiming{1, 1, 0};
            d.both_mode = 1;
            d.consumed = 1;
            return;
        }
    } else if (d.both_mode && !r) {
        report(EV_BOTH_UP);
        d.left = ControlTiming{};
        d.right = ControlTiming{};
        d.both_mode = 0;
        return;
    }

    // Holds.
    if (hold_step(d.knob, EV_KNOB_HOLD) || hold_step(d.left, EV_LEFT_HOLD) || hold_step(d.right, EV_RIGHT_HOLD)) {
        if (!l && !r)
            d.both_mode = 0;
        return;
    }

    // Presses and releases, one control per pass.
    if (!edge_step(d.knob, k, EV_KNOB_DOWN, EV_KNOB_PUSH, false))
        if (!edge_step(d.left, l, EV_LEFT_DOWN, EV_LEFT_PUSH, true))
            edge_step(d.right, r, EV_RIGHT_DOWN, EV_RIGHT_PUSH, true);

    if (!l && !r)
        d.both_mode = 0;
    if (s_pm.pending == EV_NONE) {
        const int32_t step = turn_step_take();
        if (step > 0)
            report(EV_KNOB_RIGHT);
        else if (step < 0)
            report(EV_KNOB_LEFT);
        s_pm.turn_detents = std::abs(step);
        knob_speed_set(2 * s_pm.turn_detents);
    }
}

int32_t control_event_pending() { return s_pm.pending; }

int32_t control_event_take()
{
    const int32_t e = s_pm.pending;
    s_pm.pending = EV_NONE;
    return e;
}

// ---------------------------------------------------------------------------
// Dispatcher

namespace {

// The knob hold: attitude -> heading -> traffic (with the link) -> attitude.
// FUNCTION LOCK keeps attitude and heading where they are, except that the
// traffic page can always be left for the heading page.
DisplayMode next_display_mode(DisplayMode mode, bool lock, bool link)
{
    switch (mode) {
    case MODE_HEADING:
        return link ? MODE_TRAFFIC : (lock ? MODE_HEADING : MODE_ATTITUDE);
    case MODE_TRAFFIC:
        return lock ? MODE_HEADING : MODE_ATTITUDE;
    default:
        return lock ? MODE_ATTITUDE : MODE_HEADING;
    }
}

void display_mode_switch()
{
    const bool lock = param_get_byte(PARAM_FUNCTION_LOCK) != 0;
    const bool link = param_get_byte(PARAM_SERIAL_3) == 1;
    const DisplayMode next = next_display_mode(display_mode(), lock, link);
    param_set(PARAM_USER_VIEW, field_layout_current(next));
    param_set(PARAM_UNIT_FUNCTION, next);
    display_mode_set(next);
    overlays_close_all();
}

// Demonstration mode, both buttons held: the demonstration flight starts
// again. What the user set (the field layouts, the installer settings, the
// calibrations) is kept: they are saved between runs and nothing asks before
// a reset. An open menu closes, taking nothing half-done with it.
void demonstration_reset()
{
    demo_reset();
    installer_menu_reload();
}

// The left push: opens the editor or menu of the page, walks from the
// editor to the SETUP and INSTALL menus, and otherwise closes what is open.
void left_push()
{
    const bool fields = current_layout_has_fields();
    if (nothing_modal_open()) {
        if (fields) {
            if (display_mode() == MODE_TRAFFIC)
                traffic_menu_open();
            field_editor_open();
        }
        install_mode_set(false);
        if (nothing_modal_open() && !fields && param_get_byte(PARAM_SERIAL_2) == 1 && xpdr_ident_ready())
            dev_ident_start();
        return;
    }
    if (traffic_menu_is_open()) {
        traffic_menu_close();
        overlays_close_all();
    } else if (field_editor_active() && !install_mode_get() && !field_editor_changed()) {
        field_editor_close();
        install_mode_set(false);
        installer_menu_open(); // SETUP
    } else if (installer_menu_active() && !install_mode_get() && !installer_menu_touched()) {
        installer_menu_open();
        if (install_allowed_get())
            install_mode_set(true); // INSTALL
        else
            overlays_close_all();
    } else if (dev_gyro_cal_state() == GYRO_CAL_CALIBRATING) {
        // The gyro calibration cannot be left halfway.
    } else if (mag_cal_state() == MAG_CAL_COLLECTING) {
        mag_cal_cancel();
    } else if (xpdr_page_is_open()) {
        xpdr_page_close();
        sequence_end();
    } else if (installer_menu_cancel()) {
        // A procedure under way (the magnetometer installation) is back at
        // its start, nothing stored; the menu stays.
    } else if (autopilot_select_active()) {
        autopilot_select_handle(EV_LEFT_PUSH);
        sequence_end();
    } else {
        installer_menu_done(); // DONE keeps the choice the menu shows
        overlays_close_all();
        sequence_end();
    }
}

// The first active element, menu or page overlay takes the event.
int32_t modal_chain(int32_t e)
{
    if (set_baro_active())
        return set_baro_handle(e);
    if (dg_adjust_attitude_active())
        return dg_adjust_attitude_handle(e);
    if (dg_adjust_heading_active())
        return dg_adjust_heading_handle(e);
    if (heading_bug_active())
        return heading_bug_handle(e);
    if (autopilot_select_active())
        return autopilot_select_handle(e);
    if (set_alt_active())
        return set_alt_handle(e);
    if (set_vs_active())
        return set_vs_handle(e);
    if (installer_menu_active())
        return installer_menu_handle(e);
    if (brightness_is_open())
        return brightness_handle(e);
    if (xpdr_page_is_open())
        return xpdr_handle(e);
    if (traffic_menu_is_open())
        return traffic_page_handle(e);
    // Nothing open: the page may watch the event go by.
    if (const auto watch = page_for(display_mode()).watch)
        watch(e);
    return e;
}

// Rules 2 to 15 for one event; returns when it is consumed.
void dispatch(int32_t e)
{
    overlay_timeout_restart();

    // Device hooks; neither fires on the desktop.
    const bool any_held = knob_pushed_level() || left_pressed_level() || right_pressed_level();
    if (dev_wake_hook() && any_held) {
        dev_wake_action();
        return;
    }
    if (dev_on_battery() && e == EV_LEFT_HOLD && right_pressed_level()) {
        dev_power_action();
        return;
    }

    // The start-up screen takes every event; a button push ends it.
    if (!startup_done()) {
        if (e == EV_KNOB_PUSH || e == EV_LEFT_PUSH || e == EV_RIGHT_PUSH)
            startup_screen_skip();
        return;
    }

    // A push acknowledges an alert only where its banner can be seen: the
    // full-screen view shows none, and its push keeps its own use there.
    if (display_mode() == MODE_ATTITUDE && current_layout_has_fields() && alert_active_get() && e == EV_KNOB_PUSH) {
        alert_acknowledge();
        return;
    }

    if (demo_mode_in_force() != 0 && left_pressed_level() && right_pressed_level()) {
        demonstration_reset();
        return;
    }
    if (e == EV_KNOB_PUSH && sequence_knob_push())
        return;

    if (e == EV_RIGHT_HOLD && nothing_modal_open()) {
        brightness_open();
        return;
    }
    if (brightness_is_open()) {
        if (e == EV_KNOB_PUSH || e == EV_RIGHT_PUSH) {
            brightness_close();
            return;
        }
        if (e == EV_LEFT_PUSH) {
            brightness_handle(e); // AUTO / MANUAL
            return;
        }
    }

    if (e == EV_LEFT_PUSH)
        left_push();
    if (e == EV_LEFT_HOLD && nothing_modal_open() && !current_layout_has_fields() &&
        param_get_byte(PARAM_SERIAL_2) == 1)
        xpdr_vfr();
    if (e == EV_KNOB_HOLD && nothing_modal_open()) {
        display_mode_switch();
        return;
    }

    e = modal_chain(e);
    if (e != EV_NONE)
        e = field_editor_handle(e);
    // A right push that nothing open took steps to the next layout of the
    // mode, which starts with nothing open; the page still sees the push.
    if (e == EV_RIGHT_PUSH) {
        field_layout_step();
        overlays_close_all();
    }
    if (e != EV_NONE)
        page_for(display_mode()).handle(e);
}

} // namespace

void dispatch_control_event()
{
    const int32_t e = s_pm.pending;
    if (e == EV_NONE)
        return;
    if (e == EV_KNOB_RIGHT || e == EV_KNOB_LEFT) {
        // A quick turn of several detents: a value that scales with the
        // knob's speed takes it whole, through knob_step. Whatever moves one
        // item a detent (lists, menu items, transponder digits) does not read
        // the step, and gets the rest of the turn a detent at a time, as if
        // each had come on its own.
        for (int32_t left = std::max(s_pm.turn_detents, 1); left > 0; --left) {
            knob_speed_set(2 * left);
            dispatch(e);
            if (knob_step_taken())
                break;
        }
    } else {
        dispatch(e);
    }
    s_pm.pending = EV_NONE;
}

// ---------------------------------------------------------------------------
// Frame render

void render_frame(Pixel* frame)
{
    Pixel* background = gfx_background_layer();
    Pixel* overlay = gfx_overlay_layer();
    // A track display that is not drawn in this frame starts afresh when
    // it is drawn again.
    track_stabilise_frame_start();

    // The first two frames start from black.
    if (s_pm.clear_frames_left > 0) {
        gfx_clear(frame);
        gfx_clear(background);
        gfx_clear(overlay);
        s_pm.clear_frames_left -= 1;
    }

    display_mode_set(display_mode_from_param(param_get(PARAM_UNIT_FUNCTION)));
    // The overlay of the last frame was left clear; before the first frame
    // anything may have been drawn on it.
    if (!s_pm.overlay_left_clear)
        gfx_clear_drawn(overlay);
    s_pm.overlay_left_clear = true;

    // A layout without fields shows the attitude picture in every mode.
    const bool fields = startup_done() && current_layout_has_fields();
    const PageEntry* page = startup_done() ? &page_for(fields ? display_mode() : MODE_ATTITUDE) : nullptr;
    if (page == nullptr || !page->fills_background)
        gfx_clear(background);

    if (page == nullptr) {
        startup_screen_draw(background);
        value_box_draw(overlay);
        overlay_timeout_restart();
        gfx_wait();
        compose_frame_clearing(frame);
        gfx_wait();
        return;
    }

    if (page->apply_layout)
        page->apply_layout();
    page->frame(frame);
}
