// The GPS HSI and arc presentations of the heading page.
#pragma once

#include <cstdint>

// Knob turns change the arc's range; the event is never consumed.
int32_t arc_range_handle(int32_t event);
