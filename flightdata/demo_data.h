// The demonstration flight: one aircraft that rocks its wings, climbs slowly
// and dives three times faster, and whose airspeed, vertical speed, altitude,
// load factor, angle of attack, temperature, true airspeed and density
// altitude all follow from that motion; a fixed route for the navigation
// fields. It climbs from 6000 ft to about 15,000 ft, then flies the same
// manoeuvres nose lower down to about 5000 ft, and so on.
// The host advances it once a frame (demo_step); the getters only read, so
// what a page shows never depends on who else read it. Readers call them in
// place of the device and link values when DEMO MODE asks for it.
#pragma once

#include <cstdint>

struct DemoState {
    float demo_roll = 0.0f;    // degrees, right wing down positive
    float demo_pitch = 0.0f;   // degrees: the flight path; the instrument reads 0 in level flight
    int32_t roll_dir = 1;
    int32_t pitch_dir = 1;
    int32_t alt_dir = 1;       // 1 climbing through the manoeuvres, -1 descending
    float demo_alt_ft = 6000.0f;  // pressure altitude
    float demo_ias_kt = 100.0f;   // indicated airspeed, before the installer's trim
    float demo_tas_kt = 0.0f;
    float demo_vs_fpm = 0.0f;
    float demo_oat_c = 23.0f;     // before the installer's trim
    float demo_aoa = 0.0f;        // degrees
    float g_acc = 40.0f;       // load-factor filter accumulator (1 g)
    float demo_g = 1.0f;
    float slip_acc = 0.0f;
    float demo_slip = 0.0f;
    float demo_distance_nm = 20.0f;
    float demo_track = 0.0f;   // degrees
};

// Program-start state.
void demo_init();
// Attitude, load factor and altitude back to the start; the ramp
// directions, slip, distance and track keep their values.
void demo_reset();
// One step per frame tick (20 ms), by the host.
void demo_step();

// "DEMO MODE" as it holds for this run: the stored setting (0 off, 1 and 2
// the demonstrations), or 0 while a flight simulator drives the sensors
// (the setting itself is not changed). Every reader of the demonstration
// setting asks this one function.
int32_t demo_mode_in_force();

// Whether the navigation readers (GPS fields, the heading page's GPS source,
// HSI and arc, the heading tape's GPS mode, the bug's synchronisation, the
// traffic page's direction) take the demonstration route below instead of
// the GPS navigation store and the link's ownship: any DEMO MODE in force
// other than 0, unless the run has a GPS (then never, for the whole run; the
// attitude and air data still follow DEMO MODE, and the stored setting is
// kept). With a flight simulator no DEMO MODE is in force at all. Every such
// reader asks this one function.
bool demo_nav_in_use();

float demo_roll_get();
float demo_pitch_get();
float demo_g_get();
int32_t demo_vs_get();          // feet per minute
int32_t demo_alt_get();         // measured pressure altitude (before the installer's trim), feet
int32_t demo_indicated_alt_get();  // with the altimeter setting
float demo_airspeed_get();      // indicated, knots
float demo_tas_get();           // true airspeed, knots
float demo_density_alt_get();   // feet
float demo_slip_get();
float demo_aoa_get();
float demo_distance_get();      // nautical miles
float demo_ground_speed_get();  // knots
float demo_xte_get();           // nautical miles
float demo_track_get();         // degrees, creeps towards the heading bug
float demo_desired_track_get();
float demo_bearing_get();
float demo_oat_get();           // degrees Celsius
const char* demo_waypoint_get();

// Altimeter-setting correction in feet for a setting in inches of mercury.
int32_t demo_baro_correction(float inhg);
