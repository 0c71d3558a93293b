// Temporary empty bodies for functions whose modules are still being written.
// Whoever implements one of these deletes it from here in the same change.

#include "gps/gps_nav_store.h"

// nav (heading page and heading tape): clears turn_since_fix and tape_turn_since_fix.
void turn_since_fix_clear() {}

// pages/alerts (angle-of-attack indicator): no fraction until it exists.
float aoa_fraction(float) { return 0.0f; }
// nav traffic page: the turn accumulator it clears does not exist yet.
void traffic_turn_since_fix_clear() {}
