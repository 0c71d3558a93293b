// Temporary empty bodies for functions whose modules are still being written.
// Whoever implements one of these deletes it from here in the same change.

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


