// Temporary empty bodies for functions whose modules are still being written.
// Whoever implements one of these deletes it from here in the same change.

// pages/alerts (angle-of-attack indicator): no fraction until it exists.
float aoa_fraction(float) { return 0.0f; }
// nav traffic page: the turn accumulator it clears does not exist yet.
void traffic_turn_since_fix_clear() {}

// flightdata compass calibration: no calibration runs until it exists
// (mag_cal_state comes with its placeholder in flightdata/compass_cal.cpp).
#include "flightdata/magnetometer.h"
int32_t mag_cal_method() { return 0; }
bool mag_cal_collecting() { return false; }
void rose_collect(float, float, float) {}
void turn_collect(float, float, float) {}
void rose_step() {}
void turn_step() {}
void compass_rose_reset() {}

// pages (attitude page, owned by the attitude page module): an empty frame,
// composed like a real one, and no alert.
#include "gfx/blend.h"
__attribute__((weak)) void attitude_frame(Pixel* frame, int32_t, bool)
{
    gfx_blend_block(frame, gfx_overlay_layer(), gfx_background_layer(), SCREEN_W, SCREEN_H, 0, 0, SCREEN_W,
                    SCREEN_H);
}
__attribute__((weak)) bool alert_active_get() { return false; }
__attribute__((weak)) void alert_acknowledge() {}

