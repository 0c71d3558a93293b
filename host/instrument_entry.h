// The instrument entry points the host calls, in one place: the start-up
// sequence, the tick tasks and the paint pass. Each is defined by its own
// module; the declarations here match those modules' headers.
#pragma once

#include <cstdint>

#include "gfx/pixel.h"

// Start-up, in the order the host calls them.
void param_load_defaults();
void page_manager_init();
bool sprites_load();
void startup_screen_init(int32_t state);
void heading_bug_init();
void vs_trend_reset();
void selected_alt_init();
void alert_flags_clear();
void overlay_timeout_init();
void field_layouts_load();
void field_layouts_reset();
void traffic_page_init();
void slip_indicator_init();
void heading_tape_build();
void airspeed_scale_init();
void installer_menu_reload();
void xpdr_init();
void mag_setup();
void link_receive_init();
void dev_init();

// Frame tick.
void dev_tick_advance(uint32_t units);
uint32_t dev_ticks();
void link_receive_task();
void magnetometer_task();

// Paint pass.
void filter_bank_step();
void detect_control_event();
void dispatch_control_event();
void render_frame(Pixel* frame);

// Second tick.
bool dev_air_data_valid();
float dev_pressure_alt();
void ownship_own_altitude_update(bool valid, float feet);
void icon_flash_toggle();
void overlay_timeout_tick();
void startup_screen_tick();
void gps_nav_tick();
void dev_second_tick();
void xpdr_second_tick();
void traffic_tick_request();
void link_transmit_task();

// The sleep hook of the simulated devices.
using DevSleepHook = void (*)(uint32_t ms);
void dev_set_sleep_hook(DevSleepHook hook);
