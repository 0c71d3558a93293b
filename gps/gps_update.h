// What one decoded GPS line changes in the navigation store: per value group
// keep, set (with the new value) or clear. The decoders fill it without
// touching the store; gps_nav_apply (gps/gps_nav_store.h) merges it.
#pragma once

#include <cstdint>

// The navigation store's value groups, each with its own countdown there
// (index into its counter arrays and into GpsUpdate::item).
enum GpsGroup : uint8_t {
    GPS_TRACK = 0,
    GPS_GROUND_SPEED,
    GPS_DISTANCE,
    GPS_XTK,
    GPS_DESIRED_TRACK,
    GPS_WAYPOINT,
    GPS_BEARING,
    GPS_MAGVAR,
    GPS_LATITUDE,
    GPS_LONGITUDE,
    GPS_GROUP_COUNT
};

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
