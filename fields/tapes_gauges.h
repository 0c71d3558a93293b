// The airspeed scale, altitude box and gauges of the data fields. The tapes
// and gauges themselves come with the data fields; these are their start-up
// entry points, which the host already calls.
#pragma once

// Resets the vertical-speed trend gauge.
void vs_trend_reset();
// Precomputes the arc tables of the airspeed scale.
void airspeed_scale_init();
