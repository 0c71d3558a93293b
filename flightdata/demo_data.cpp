#include "flightdata/demo_data.h"

#include <cmath>

#include "device/param_store.h"
#include "device/run_sources.h"
#include "device/sim_devices.h"
#include "flightdata/heading_bug.h"
#include "util/vec_math.h"

static DemoState s_demo;

void demo_init() { s_demo = DemoState{}; }

void demo_reset()
{
    s_demo.demo_roll = 0.0f;
    s_demo.demo_pitch = 0.0f;
    s_demo.vs_acc = 0.0f;
    s_demo.demo_vs_fpm = 0;
    s_demo.g_acc = 0.0f;
    s_demo.demo_g = 0.0f;
    s_demo.demo_alt_ft = 6000;
}

void demo_step()
{
    DemoState& d = s_demo;

    // Roll rocks between about -5 and +5 degrees.
    d.demo_roll += static_cast<float>(d.roll_dir) * 0.02f;
    if (std::fabs(d.demo_roll) > 5.0f)
        d.roll_dir = -d.roll_dir;

    // The load factor follows 1 + pitch / 12 with a lag of about 40 frames.
    d.demo_g = d.g_acc / 40.0f;
    d.g_acc += (d.demo_pitch / 12.0f + 1.0f) - d.demo_g;

    // The vertical speed lags the pitch by about 200 frames; the altitude
    // follows it, kept inside 5000..15000 ft.
    const float l = d.vs_acc / 200.0f;
    d.vs_acc += d.demo_pitch - l;
    d.demo_vs_fpm = static_cast<int32_t>(lroundf(l * 180.0f));
    const int32_t v = d.demo_vs_fpm;
    d.demo_alt_ft += (v / 100) * d.alt_dir;
    if (d.demo_alt_ft > 15000) {
        d.demo_alt_ft = 15000;
        d.alt_dir = -1;
    } else if (d.demo_alt_ft < 5000) {
        d.demo_alt_ft = 5000;
        d.alt_dir = 1;
    }

    // Pitch climbs three times slower than it descends, between -5 and +10.
    if (d.pitch_dir >= 0)
        d.demo_pitch += static_cast<float>(d.pitch_dir) * 0.02f;
    else
        d.demo_pitch += static_cast<float>(d.pitch_dir) * 0.06f;
    if (d.demo_pitch > 10.0f && d.pitch_dir == 1)
        d.pitch_dir = -1;
    else if (d.demo_pitch < -5.0f && d.pitch_dir == -1)
        d.pitch_dir = 1;

    // The ball follows a fifth of the roll with a lag of about 10 frames.
    d.demo_slip = d.slip_acc / 10.0f;
    d.slip_acc += d.demo_roll / 5.0f - d.demo_slip;

    // The route: the waypoint 0.002 nm closer, then the route starts again.
    d.demo_distance_nm -= 0.002f;
    if (d.demo_distance_nm < 0.0f)
        d.demo_distance_nm = 20.0f;

    // The track creeps towards the heading bug, the short way round.
    const float off_bug = wrap180(d.demo_track - heading_bug_deg());
    d.demo_track = wrap360(d.demo_track - 0.01f * off_bug);
}

int32_t demo_mode_in_force() { return run_flight_data_given() ? 0 : param_get_byte(PARAM_DEMO_MODE); }

// A GPS or a flight simulator given to the run is real navigation: it beats
// the made-up route for the whole run, whatever DEMO MODE says.
bool demo_nav_in_use() { return demo_mode_in_force() != 0 && !run_gps_source_given(); }

float demo_roll_get() { return s_demo.demo_roll; }
float demo_pitch_get() { return s_demo.demo_pitch; }
float demo_g_get() { return s_demo.demo_g; }
int32_t demo_vs_get() { return s_demo.demo_vs_fpm; }
int32_t demo_alt_get() { return s_demo.demo_alt_ft; }

int32_t demo_baro_correction(float inhg)
{
    float a = (inhg - 28.0f) * 100.0f;
    float cubic = -3e-7f * a * a * a + 0.0014f * a * a - 9.7612f * a + 1833.92f;
    return static_cast<int32_t>(lroundf(-cubic));
}

// The device setting is in inches of mercury in either BARO UNITS; only
// the overlays and fields show it in hectopascals.
int32_t demo_indicated_alt_get() { return s_demo.demo_alt_ft + demo_baro_correction(dev_baro_setting()); }

float demo_airspeed_get() { return 100.0f - 4.0f * s_demo.demo_pitch; }

float demo_slip_get() { return s_demo.demo_slip; }

float demo_aoa_get() { return demo_mode_in_force() == 1 ? s_demo.demo_pitch : dev_pitch(); }

float demo_distance_get() { return s_demo.demo_distance_nm; }

float demo_ground_speed_get() { return 155.0f; }
float demo_xte_get() { return -0.5f; }

float demo_track_get() { return s_demo.demo_track; }

float demo_desired_track_get() { return 24.0f; }
float demo_bearing_get() { return 16.0f; }
// The trim word is an integer; its third is taken in whole degrees.
float demo_oat_get() { return static_cast<float>(param_get(PARAM_OAT_TRIM) / 3 + 23); }
const char* demo_waypoint_get() { return " KABQ"; }
