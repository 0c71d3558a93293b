// What a flight-simulator parser may leave in its frame, whatever the bytes:
// nothing when it refused them, and only finite values inside their ranges.
#pragma once

#include "device/flight_input.h"

#include <cmath>

inline void check_flight_frame(bool accepted, const FlightFrame& f)
{
    if ((!accepted && f.present != 0) || (f.present >> FV_COUNT) != 0)
        __builtin_trap();
    for (int v = 0; v < FV_COUNT; ++v) {
        if (!f.has(static_cast<FlightValue>(v)))
            continue;
        FlightFrame again;
        if (!std::isfinite(f.value[v]) || !again.set_checked(static_cast<FlightValue>(v), f.value[v]))
            __builtin_trap();
    }
}
