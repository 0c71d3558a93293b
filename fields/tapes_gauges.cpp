#include "fields/tapes_gauges.h"

// Nothing to reset or precompute until the tapes and gauges are drawn.
void vs_trend_reset() {}
void airspeed_scale_init() {}
