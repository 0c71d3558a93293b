// The compass calibration comes with the calibration menus; until then it
// stays idle and its collectors take nothing.
#include "flightdata/compass_cal.h"

int32_t mag_cal_state() { return MAG_CAL_IDLE; }
void mag_cal_cancel() {}
int32_t mag_cal_method() { return 0; }
bool mag_cal_collecting() { return false; }
void rose_collect(float, float, float) {}
void turn_collect(float, float, float) {}
void rose_step() {}
void turn_step() {}
void compass_rose_reset() {}
