// What one decoded GPS line changes in the navigation store: per value group
// keep, set (with the new value) or clear. The decoders fill it without
// touching the store; gps_nav_apply merges it.
#pragma once

#include "gps/gps_nav_store.h"

#include <cstdint>

enum class GpsAction : uint8_t { Keep, Set, Clear };

struct GpsItem {
    GpsAction action = GpsAction::Keep;
    float value = 0.0f;
};

struct GpsUpdate {
    GpsItem item[GPS_GROUP_COUNT] = {};
    char waypoint[6] = {};            // with item[GPS_WAYPOINT] Set
    // Track, bearing and desired track given as true directions: the merge
    // subtracts the magnetic variation (NMEA). Aviation-format values are
    // magnetic already.
    bool directions_true = false;
    // The bearing also becomes the desired track when that has run out (NMEA
    // recommended-minimum navigation sentence).
    bool bearing_feeds_desired_track = false;
    bool has_fix_status = false;      // NMEA recommended-minimum sentence
    bool fix = false;
    bool track_event = false;         // restart the heading pages' track stabilisation
};

// Merges one update into the store (variation first, so directions that need
// it use the new value).
void gps_nav_apply(const GpsUpdate& update);
