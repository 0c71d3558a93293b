// What one decoded GPS line changes in the navigation store: per value group
// keep, set (with the new value), hold or clear. The decoders fill it without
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

// Hold keeps the value the store has and counts it fresh again, when it has
// one: a receiver with a valid fix that stands still sends no track, and the
// last track it sent is still the aircraft's.
enum class GpsAction : uint8_t { Keep, Set, Clear, Hold };

struct GpsItem {
    GpsAction action = GpsAction::Keep;
    float value = 0.0f;
};

// A UTC date from the receiver (year 0: none).
struct GpsDate {
    uint16_t year = 0;
    uint8_t month = 0;  // 1..12
    uint8_t day = 0;    // 1..31
};

struct GpsUpdate {
    GpsItem item[GPS_GROUP_COUNT] = {};
    char waypoint[6] = {};            // with item[GPS_WAYPOINT] Set
    // Track, bearing and desired track given as true directions: the store
    // makes them magnetic with the variation it knows (NMEA, the transponder).
    // Aviation-format values are magnetic already.
    bool directions_true = false;
    // The bearing also becomes the desired track while no desired track of
    // the navigator's own is current (NMEA recommended-minimum navigation
    // sentence).
    bool bearing_feeds_desired_track = false;
    // The sentence says whether the receiver has a fix (NMEA RMC, GGA, GLL):
    // fix false means it marked its data void.
    bool has_fix_status = false;
    bool fix = false;
    // Values that carry no validity of their own (a VTG without the NMEA 2.3
    // mode indicator): taken only while the receiver does not report its fix
    // void, as it does in the same second with RMC, GGA or GLL.
    bool needs_fix = false;
    bool track_event = false;         // restart the heading pages' track stabilisation
    GpsDate date{};                   // the fix's date, when the sentence carries one
};
