// Temporary empty bodies for functions whose modules are still being written.
// Whoever implements one of these deletes it from here in the same change.

#include "gps/gps_nav_store.h"

// nav (heading page and heading tape): clears turn_since_fix and tape_turn_since_fix.
void turn_since_fix_clear() {}

// device (simulated transponder): no GPS fix.
bool dev_xpdr_gps_fix_valid() { return false; }
float dev_xpdr_gps_ground_speed() { return 0.0f; }
float dev_xpdr_gps_magvar() { return 0.0f; }
float dev_xpdr_gps_true_track() { return 0.0f; }
float dev_xpdr_gps_latitude() { return 0.0f; }
float dev_xpdr_gps_longitude() { return 0.0f; }
float dev_xpdr_gps_altitude() { return 0.0f; }

// pages/alerts (angle-of-attack indicator): no fraction until it exists.
float aoa_fraction(float) { return 0.0f; }
// nav traffic page: the turn accumulator it clears does not exist yet.
void traffic_turn_since_fix_clear() {}
