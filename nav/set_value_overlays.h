// The set-value elements the knob push walks through (heading bug, SET BARO,
// the two DG ADJ elements, SET ALT, SET VS, AUTOPILOT) and the brightness
// overlay opened by holding the right button. Each element has enter, leave
// and finished for the sequence tables, an event handler that returns 0 when
// it consumed the event, a draw step that fills the value box while it is
// active, and a close used by the time-out.
#pragma once

#include <cstdint>

#include "gfx/pixel.h"

void selected_alt_init();

void heading_bug_enter();
void heading_bug_leave();
bool heading_bug_finished();
bool heading_bug_active();
void heading_bug_close();
int32_t heading_bug_handle(int32_t event);
void heading_bug_draw();

void set_baro_enter();
void set_baro_leave();
bool set_baro_finished();
bool set_baro_active();
void set_baro_close();
bool baro_changed();
int32_t set_baro_handle(int32_t event);
void set_baro_draw();

// DG ADJ of the attitude page.
void dg_adjust_attitude_enter();
void dg_adjust_attitude_leave();
bool dg_adjust_attitude_finished();
bool dg_adjust_attitude_active();
void dg_adjust_attitude_close();
int32_t dg_adjust_attitude_handle(int32_t event);
void dg_adjust_attitude_draw();

// DG ADJ of the heading page: passes on every event it does not act on.
void dg_adjust_heading_enter();
void dg_adjust_heading_leave();
bool dg_adjust_heading_finished();
bool dg_adjust_heading_active();
void dg_adjust_heading_close();
int32_t dg_adjust_heading_handle(int32_t event);
void dg_adjust_heading_draw();

void set_alt_enter();
void set_alt_leave();
bool set_alt_finished();
bool set_alt_active();
void set_alt_close();
int32_t set_alt_handle(int32_t event);

// SET VS has no finished: a change does not end the sequence.
void set_vs_enter();
void set_vs_leave();
bool set_vs_active();
void set_vs_close();
int32_t set_vs_handle(int32_t event);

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

void brightness_reset();
void brightness_open();
void brightness_close();
bool brightness_is_open();
int32_t brightness_handle(int32_t event);
void brightness_draw();
void brightness_legends_draw(Pixel* overlay);
