// The HSI and arc come with their own change; until then the arc range
// handling does nothing.
#include "nav/hsi_arc.h"

int32_t arc_range_handle(int32_t event) { return event; }
