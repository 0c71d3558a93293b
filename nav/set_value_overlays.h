// The set-value elements the knob push walks through (heading bug, SET BARO,
// the two DG ADJ elements, SET ALT, SET VS, AUTOPILOT) and the brightness
// overlay opened by holding the right button. Each element has enter, leave
// and finished for the sequence tables, an event handler that returns 0 when
// it consumed the event, a draw step that fills the value box while it is
// active, and a close used by the time-out.
#pragma once

#include <cstdint>

#include "gfx/pixel.h"

// Program start: every element closed, nothing changed, the brightness at
// its reset values. The heading bug's value is flightdata/heading_bug's.
void set_value_overlays_init();
// Start-up: the selected altitude from PARAM_SELECTED_ALT (5000 ft when it is
// out of 0..25000), the vertical-speed target 0.
void selected_alt_init();

// The altitude the overlays and the fields measure against: the
// demonstration's baro-corrected altitude in DEMO MODE 1, the device's
// otherwise (the one the altitude box shows).
int32_t current_altitude_ft();

void heading_bug_enter();
void heading_bug_leave();
bool heading_bug_finished();
bool heading_bug_active();
void heading_bug_close();
int32_t heading_bug_handle(int32_t event);
void heading_bug_draw();

// The baro setting is kept in hundredths of an inch of mercury whatever
// "BARO UNITS" says; in hectopascals a detent is one hectopascal. The
// handler keeps it inside 28.10..31.00 inHg or 946..1050 hPa.
constexpr int32_t BARO_MIN_INHG = 2810;
constexpr int32_t BARO_MAX_INHG = 3100;
constexpr int32_t BARO_MIN_HPA = 946;
constexpr int32_t BARO_MAX_HPA = 1050;
// The device's setting as the counter, rounded.
int32_t baro_setting_hundredths();
bool baro_units_hpa();

void set_baro_enter();
void set_baro_leave();
bool set_baro_finished();
bool set_baro_active();
void set_baro_close();
bool baro_changed();
int32_t set_baro_handle(int32_t event);
void set_baro_draw();

// DG ADJ of the attitude page. The heading tape sets the shown value to the
// device heading every frame.
void dg_adjust_attitude_enter();
void dg_adjust_attitude_leave();
bool dg_adjust_attitude_finished();
bool dg_adjust_attitude_active();
void dg_adjust_attitude_close();
int32_t dg_adjust_attitude_handle(int32_t event);
void dg_adjust_attitude_draw();
void dg_adjust_attitude_set_shown(float deg);

// DG ADJ of the heading page: passes on every event it does not act on.
void dg_adjust_heading_enter();
void dg_adjust_heading_leave();
bool dg_adjust_heading_finished();
bool dg_adjust_heading_active();
void dg_adjust_heading_close();
int32_t dg_adjust_heading_handle(int32_t event);
void dg_adjust_heading_draw();
void dg_adjust_heading_set_shown(float deg);

void set_alt_enter();
void set_alt_leave();
bool set_alt_finished();
bool set_alt_active();
void set_alt_close();
int32_t set_alt_handle(int32_t event);
int32_t selected_alt_ft();

// SET VS has no finished: a change does not end the sequence.
void set_vs_enter();
void set_vs_leave();
bool set_vs_active();
void set_vs_close();
int32_t set_vs_handle(int32_t event);
int32_t vs_target_fpm();

// SET ALT and SET VS share one draw step, run every frame.
void set_alt_vs_draw();

// AUTOPILOT commits the chosen steering mode on leave; close does not.
void autopilot_select_enter();
void autopilot_select_leave();
bool autopilot_select_finished();
bool autopilot_select_active();
void autopilot_select_close();
int32_t autopilot_select_handle(int32_t event);
void autopilot_select_draw();

// Brightness: AUTO (1) or MANUAL (0), level 0..100, given to the device
// layer's backlight on every change.
void brightness_reset();
int32_t brightness_mode();
int32_t brightness_level();
void brightness_open();
void brightness_close();
bool brightness_is_open();
int32_t brightness_handle(int32_t event);
void brightness_draw();
void brightness_legends_draw(Pixel* overlay);
