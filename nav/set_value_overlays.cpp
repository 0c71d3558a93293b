// The set-value elements come with their own change; until then every
// element stays inactive and passes every event on.
#include "nav/set_value_overlays.h"

void selected_alt_init() {}

void heading_bug_enter() {}
void heading_bug_leave() {}
bool heading_bug_finished() { return false; }
bool heading_bug_active() { return false; }
void heading_bug_close() {}
int32_t heading_bug_handle(int32_t event) { return event; }
void heading_bug_draw() {}

void set_baro_enter() {}
void set_baro_leave() {}
bool set_baro_finished() { return false; }
bool set_baro_active() { return false; }
void set_baro_close() {}
bool baro_changed() { return false; }
int32_t set_baro_handle(int32_t event) { return event; }
void set_baro_draw() {}

void dg_adjust_attitude_enter() {}
void dg_adjust_attitude_leave() {}
bool dg_adjust_attitude_finished() { return false; }
bool dg_adjust_attitude_active() { return false; }
void dg_adjust_attitude_close() {}
int32_t dg_adjust_attitude_handle(int32_t event) { return event; }
void dg_adjust_attitude_draw() {}

void dg_adjust_heading_enter() {}
void dg_adjust_heading_leave() {}
bool dg_adjust_heading_finished() { return false; }
bool dg_adjust_heading_active() { return false; }
void dg_adjust_heading_close() {}
int32_t dg_adjust_heading_handle(int32_t event) { return event; }
void dg_adjust_heading_draw() {}

void set_alt_enter() {}
void set_alt_leave() {}
bool set_alt_finished() { return false; }
bool set_alt_active() { return false; }
void set_alt_close() {}
int32_t set_alt_handle(int32_t event) { return event; }

void set_vs_enter() {}
void set_vs_leave() {}
bool set_vs_active() { return false; }
void set_vs_close() {}
int32_t set_vs_handle(int32_t event) { return event; }

void set_alt_vs_draw() {}

void autopilot_select_enter() {}
void autopilot_select_leave() {}
bool autopilot_select_finished() { return false; }
bool autopilot_select_active() { return false; }
void autopilot_select_close() {}
int32_t autopilot_select_handle(int32_t event) { return event; }
void autopilot_select_draw() {}

void brightness_reset() {}
void brightness_open() {}
void brightness_close() {}
bool brightness_is_open() { return false; }
int32_t brightness_handle(int32_t event) { return event; }
void brightness_draw() {}
void brightness_legends_draw(Pixel*) {}
