// Navigation values from a serial GPS navigator (port 1): ground track and
// speed, the active waypoint, cross-track error, magnetic variation and the
// position, each with its own validity countdown. Read by the navigation
// pages, the data fields, the menus and the magnetic-field reference.
//
// Inputs ("SERIAL 1" through "GPS NAV SRC"): 1 the aviation serial format at
// 9600 baud, 2 and 3 NMEA 0183 at 4800 / 9600 baud, 4 the transponder's GPS.
// Bytes reach the parsers one at a time through gps_nav_receive_byte; the
// serial task gps_nav_task reads them from the port reader the host installs
// (none in the desktop system, so the store stays empty there).
#pragma once

#include <cstdint>

#include "gps/gps_update.h"  // GpsGroup, GpsUpdate

// Input modes (GpsNavStore::input_mode).
enum : int32_t {
    GPS_INPUT_NONE = 0,
    GPS_INPUT_AVIATION = 1,   // aviation serial format, 9600 baud
    GPS_INPUT_NMEA_4800 = 2,  // NMEA 0183, 4800 baud
    GPS_INPUT_NMEA_9600 = 3,  // NMEA 0183, 9600 baud
    GPS_INPUT_XPDR = 4,       // the transponder's GPS, no serial input
};

// A value is fresh for this many second ticks after it arrived.
constexpr int32_t GPS_FRESH_TICKS = 5;

struct GpsNavStore {
    // Directions as they arrived: true (NMEA, the transponder) or magnetic
    // (the aviation format), as each one's flag says. The getters give them
    // magnetic with the variation in use.
    float track = 0.0f;                // ground track, degrees
    bool track_true = false;
    int32_t ground_speed = 0;          // knots
    float distance = 0.0f;             // to the active waypoint, nm
    float xtk = 0.0f;                  // cross-track error, nm, negative to the right
    float desired_track = 0.0f;        // degrees
    bool desired_track_true = false;
    char waypoint[6] = {};             // active waypoint, up to 5 characters
    float bearing = 0.0f;              // bearing to the waypoint, degrees
    bool bearing_true = false;
    int32_t magvar = 0;                // from the input, whole degrees, west negative
    // The magnetic model's variation at the fix, for inputs that send none
    // (set from above, gps_nav_model_variation_set).
    int32_t model_magvar = 0;
    bool model_magvar_known = false;
    float latitude = 0.0f;             // degrees, south negative
    float longitude = 0.0f;            // degrees, west negative
    float altitude = 0.0f;             // transponder GPS only, feet
    int32_t receiving_count = 0;       // set to 5 by every received byte
    bool receiving = false;
    int32_t count[GPS_GROUP_COUNT] = {};   // set to 5 when the value arrives
    bool valid[GPS_GROUP_COUNT] = {};      // count >= 1, recomputed each second
    bool has_value[GPS_GROUP_COUNT] = {};  // set and not cleared since
    // A desired track of the navigator's own ($PGRMH, aviation I) is
    // current: the RMB bearing does not stand in for it.
    int32_t own_desired_track_count = 0;
    bool position_valid = false;
    bool data_seen = false;            // set by every accepted value
    // The receiver's last word on its fix (RMC, GGA, GLL), fresh for
    // fix_status_count seconds.
    bool fix = false;
    int32_t fix_status_count = 0;
    GpsDate date{};                    // the last date a fix or ZDA gave
    // NMEA sentences the store took, and sentences refused as damaged: a
    // wrong checksum (a receiver at another baud rate sends only those) or
    // cut short without one.
    uint32_t sentences_read = 0;
    uint32_t sentences_damaged = 0;
    int32_t input_mode = GPS_INPUT_NONE;
};

// Resets the store and both serial parsers (store empty, input mode 0, no
// port reader).
void gps_nav_init();

// Getters.
uint8_t gps_nav_serial_input();        // "SERIAL 1" (ParamStore 28) as a byte
float gps_nav_track_deg();             // 0..360
bool gps_nav_track_valid();
float gps_nav_true_track_deg();        // 0..360
bool gps_nav_track_magvar_valid();     // a track and a variation to make it true or magnetic
int32_t gps_nav_ground_speed_kt();
bool gps_nav_ground_speed_valid();
float gps_nav_distance_nm();
bool gps_nav_distance_valid();
float gps_nav_bearing_deg();           // 0..360
bool gps_nav_bearing_valid();
float gps_nav_desired_track_deg();     // 0..360
bool gps_nav_desired_track_valid();
float gps_nav_xtk_nm();
bool gps_nav_xtk_valid();
const char* gps_nav_waypoint_id();
bool gps_nav_waypoint_valid();
int32_t gps_nav_magvar_deg();          // the variation in use (0 when none is known)
// The directions the getters give are true: the input sends true ones and no
// variation is known (none from the input, and the model has no position or
// is not defined there, near the poles).
bool gps_nav_directions_true();
bool gps_nav_receiving();
// A position from a fix in the last four seconds (void data never gives one).
bool gps_nav_position_valid();
// A fix: a position or a ground speed. Without a track the aircraft stands
// still ("NO TRACK", not "NO GPS").
bool gps_nav_has_fix();
// The receiver's sentences say it has no fix (status V, quality 0 ...).
bool gps_nav_fix_void();
// The date of the last fix or ZDA sentence; false when none arrived.
bool gps_nav_date(GpsDate* date);
// NMEA sentences taken, and sentences refused as damaged, so far.
uint32_t gps_nav_sentences_read();
uint32_t gps_nav_sentences_damaged();
float gps_nav_latitude_deg();
float gps_nav_longitude_deg();
float gps_nav_altitude();
int32_t gps_nav_input_mode();

// Once per second (1000 ms timer): counts every value's freshness down.
void gps_nav_tick();

// The magnetic model's variation at the current fix, degrees east positive,
// for inputs that send none; not a number where the model is not defined or
// there is no position. Set from above the store (the model lives with the
// flight data), rounded to whole degrees as the store keeps variations.
void gps_nav_model_variation_set(float deg);

// Called by the installer menu with "GPS NAV SRC", "SERIAL 1" and "SERIAL 2"
// whenever one of them changes; sets the input mode and the port-1 baud rate.
void gps_nav_set_input(int32_t nav_source, int32_t serial_1, int32_t serial_2);

// One received byte of the serial GPS input, handled by the parser of the
// input mode in force (modes 1 to 3; other modes ignore it).
void gps_nav_receive_byte(uint8_t byte);

// The port-1 byte reader of gps_nav_task: returns true and the byte when one
// is available. None is installed by default.
using GpsByteReader = bool (*)(uint8_t& byte);
void gps_nav_set_byte_reader(GpsByteReader reader);

// The serial input task: drains the port reader into gps_nav_receive_byte
// (modes 1 to 3) or takes the transponder's fix (mode 4).
void gps_nav_task();

// A copy of the store, for tests and monitors.
GpsNavStore gps_nav_snapshot();

// Merges one decoded update into the store.
void gps_nav_apply(const GpsUpdate& update);
