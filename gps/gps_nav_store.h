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
    int32_t track = 0;                 // ground track, magnetic, whole degrees
    int32_t ground_speed = 0;          // knots
    float distance = 0.0f;             // to the active waypoint, nm
    float xtk = 0.0f;                  // cross-track error, nm, negative to the right
    float desired_track = 0.0f;        // magnetic, degrees
    char waypoint[6] = {};             // active waypoint, up to 5 characters
    float bearing = 0.0f;              // magnetic bearing to the waypoint, degrees
    int32_t magvar = 0;                // whole degrees, west negative
    float latitude = 0.0f;             // degrees, south negative
    float longitude = 0.0f;            // degrees, west negative
    float altitude = 0.0f;             // transponder GPS only, feet
    int32_t receiving_count = 0;       // set to 5 by every received byte
    bool receiving = false;
    int32_t count[GPS_GROUP_COUNT] = {};   // set to 5 when the value arrives
    bool valid[GPS_GROUP_COUNT] = {};      // count >= 1, recomputed each second
    bool position_valid = false;
    bool data_seen = false;            // set by every accepted value
    bool fix = false;                  // NMEA recommended-minimum status
    int32_t input_mode = GPS_INPUT_NONE;
};

// Resets the store and both serial parsers (store empty, input mode 0, no
// port reader).
void gps_nav_init();

// Getters.
uint8_t gps_nav_serial_input();        // "SERIAL 1" (ParamStore 28) as a byte
float gps_nav_track_deg();             // 0..360
bool gps_nav_track_valid();
float gps_nav_true_track_deg();        // track + variation, 0..360
bool gps_nav_track_magvar_valid();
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
int32_t gps_nav_magvar_deg();
bool gps_nav_receiving();
bool gps_nav_position_valid();
float gps_nav_latitude_deg();
float gps_nav_longitude_deg();
float gps_nav_altitude();
int32_t gps_nav_input_mode();

// Once per second (1000 ms timer): counts every value's freshness down.
void gps_nav_tick();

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

// Merges one decoded update into the store (variation first, so directions
// that need it use the new value).
void gps_nav_apply(const GpsUpdate& update);
