// The compass calibration comes with its own change; until then it stays idle.
#include "flightdata/compass_cal.h"

int32_t mag_cal_state() { return MAG_CAL_IDLE; }
void mag_cal_cancel() {}
