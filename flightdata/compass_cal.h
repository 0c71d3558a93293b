// Compass calibration: the twelve-point compass rose and the turning method.
// The procedures themselves come with the calibration menus; until then the
// calibration stays idle and its collectors take nothing.
#pragma once

#include <cstdint>

// Calibration states.
constexpr int32_t MAG_CAL_IDLE = 0;
constexpr int32_t MAG_CAL_COLLECTING = 2;

int32_t mag_cal_state();      // 0 idle .. 6 cancel requested
void mag_cal_cancel();
int32_t mag_cal_method();     // 0 twelve-point compass rose, 1 turning method
bool mag_cal_collecting();    // the magnetometer task hands each reading to the collector
void rose_collect(float x, float y, float z);
void turn_collect(float x, float y, float z);
void rose_step();
void turn_step();
// Compass-rose table to its start: current sector 11, sector k at 30k
// degrees with 50 readings still to take.
void compass_rose_reset();
