// Compass calibration: the turning and the compass-rose methods.
#pragma once

#include <cstdint>

// Calibration states.
constexpr int32_t MAG_CAL_IDLE = 0;
constexpr int32_t MAG_CAL_COLLECTING = 2;

int32_t mag_cal_state();
void mag_cal_cancel();
