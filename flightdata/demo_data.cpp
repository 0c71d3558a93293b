#include "flightdata/demo_data.h"

#include <cmath>

#include "device/param_store.h"
#include "device/run_sources.h"
#include "device/sim_devices.h"
#include "flightdata/heading_bug.h"
#include "util/air_data.h"
#include "util/trig.h"
#include "util/vec_math.h"

static DemoState s_demo;

namespace {

constexpr float STEP_S = 0.02f;              // one frame tick
constexpr float DEG_TO_RAD = 0.017453292f;

// The wings rock between -5 and +5 degrees at a degree a second.
constexpr float ROLL_STEP = 0.02f;
constexpr float ROLL_LIMIT = 5.0f;
// The nose comes up at a degree a second and goes down at three.
constexpr float PITCH_UP_STEP = 0.02f;
constexpr float PITCH_DOWN_STEP = 0.06f;
// Climbing, the pitch swings between -5 and +10 degrees (on average the
// aircraft climbs about 300 ft a minute); descending, between -8 and +5
// (about 450 ft a minute down).
struct PitchRange {
    float low, high;
};
constexpr PitchRange CLIMBING{-5.0f, 10.0f};
constexpr PitchRange DESCENDING{-8.0f, 5.0f};
// Where the flight turns from climbing to descending and back: far enough
// inside 5000..15000 ft that the swing of one manoeuvre stays inside.
constexpr float TURN_DOWN_FT = 14800.0f;
constexpr float TURN_UP_FT = 5200.0f;
constexpr float START_ALT_FT = 6000.0f;

// Nose up the aircraft slows: 100 knots level, 60 at +10 degrees, 132 at -8.
constexpr float LEVEL_IAS_KT = SIM_LEVEL_IAS_KT;
constexpr float IAS_KT_PER_DEG = 4.0f;
// A hot day: 23 C at the start altitude, the standard lapse above and below.
constexpr float START_OAT_C = 23.0f;
constexpr float LAPSE_C_PER_FT = 1.98f / 1000.0f;

constexpr float FPM_PER_KT = 101.2686f;
constexpr float MPS_PER_KT = 0.514444f;
constexpr float GRAVITY_MPS2 = 9.80665f;
constexpr float G_LAG_STEPS = 40.0f;         // the load factor settles in about a second
// The ball: coordinated turns keep it in the middle; only the adverse yaw
// while the wings roll moves it a little towards the lower wing.
constexpr float SLIP_PER_DEG_PER_S = 0.2f;
constexpr float SLIP_LAG_STEPS = 10.0f;

// The air data that follow from the pitch, the altitude and the load factor.
void air_follows(DemoState& d)
{
    d.demo_ias_kt = LEVEL_IAS_KT - IAS_KT_PER_DEG * d.demo_pitch;
    d.demo_oat_c = START_OAT_C - LAPSE_C_PER_FT * (d.demo_alt_ft - START_ALT_FT);
    d.demo_tas_kt = air_true_airspeed_kt(d.demo_ias_kt, d.demo_alt_ft, d.demo_oat_c);
    d.demo_vs_fpm = d.demo_tas_kt * FPM_PER_KT * trig_sin(d.demo_pitch * DEG_TO_RAD);
    d.demo_aoa = sim_wing_aoa_deg(d.demo_ias_kt, d.demo_g);
}

float ias_trim() { return static_cast<float>(param_get(PARAM_IAS_TRIM)); }
// The pressure altitude the air-data computer has: the measured one with the
// installer's altitude trim.
float trimmed_alt_ft() { return s_demo.demo_alt_ft + dev_alt_trim_ft(s_demo.demo_alt_ft); }
// OAT TRIM in tenths of a degree.
float oat_trim() { return static_cast<float>(param_get(PARAM_OAT_TRIM)) / 10.0f; }

} // namespace

void demo_init()
{
    s_demo = DemoState{};
    air_follows(s_demo);
}

void demo_reset()
{
    s_demo.demo_roll = 0.0f;
    s_demo.demo_pitch = 0.0f;
    s_demo.g_acc = G_LAG_STEPS;
    s_demo.demo_g = 1.0f;
    s_demo.demo_alt_ft = START_ALT_FT;
    air_follows(s_demo);
}

void demo_step()
{
    DemoState& d = s_demo;

    const float roll_rate = static_cast<float>(d.roll_dir) * ROLL_STEP / STEP_S;
    d.demo_roll += static_cast<float>(d.roll_dir) * ROLL_STEP;
    if (std::fabs(d.demo_roll) > ROLL_LIMIT)
        d.roll_dir = -d.roll_dir;

    const PitchRange range = d.alt_dir > 0 ? CLIMBING : DESCENDING;
    const float pitch_step = d.pitch_dir >= 0 ? PITCH_UP_STEP : -PITCH_DOWN_STEP;
    d.demo_pitch += pitch_step;
    if (d.demo_pitch > range.high && d.pitch_dir == 1)
        d.pitch_dir = -1;
    else if (d.demo_pitch < range.low && d.pitch_dir == -1)
        d.pitch_dir = 1;

    air_follows(d);
    // The altitude is what the vertical speed adds up to.
    d.demo_alt_ft += d.demo_vs_fpm * STEP_S / 60.0f;
    if (d.demo_alt_ft > TURN_DOWN_FT)
        d.alt_dir = -1;
    else if (d.demo_alt_ft < TURN_UP_FT)
        d.alt_dir = 1;

    // Load factor: level flight at the bank, plus what bending the flight
    // path up or down takes (speed times the pitch rate), with a lag.
    const float pitch_rate = pitch_step / STEP_S * DEG_TO_RAD;
    const float n = trig_cos(d.demo_pitch * DEG_TO_RAD) / trig_cos(d.demo_roll * DEG_TO_RAD)
                    + d.demo_tas_kt * MPS_PER_KT * pitch_rate / GRAVITY_MPS2;
    d.demo_g = d.g_acc / G_LAG_STEPS;
    d.g_acc += n - d.demo_g;

    d.demo_slip = d.slip_acc / SLIP_LAG_STEPS;
    d.slip_acc += -SLIP_PER_DEG_PER_S * roll_rate - d.demo_slip;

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
int32_t demo_vs_get() { return static_cast<int32_t>(lroundf(s_demo.demo_vs_fpm)); }
int32_t demo_alt_get() { return static_cast<int32_t>(lroundf(s_demo.demo_alt_ft)); }

int32_t demo_baro_correction(float inhg)
{
    float a = (inhg - 28.0f) * 100.0f;
    float cubic = -3e-7f * a * a * a + 0.0014f * a * a - 9.7612f * a + 1833.92f;
    return static_cast<int32_t>(lroundf(-cubic));
}

// The installer's altitude trim at the demonstration's own measured
// altitude, and the altimeter setting. The device setting is in inches of
// mercury in either BARO UNITS; only the overlays and fields show it in
// hectopascals.
int32_t demo_indicated_alt_get()
{
    return static_cast<int32_t>(lroundf(trimmed_alt_ft())) + demo_baro_correction(dev_baro_setting());
}

float demo_airspeed_get() { return s_demo.demo_ias_kt + ias_trim(); }
float demo_oat_get() { return s_demo.demo_oat_c + oat_trim(); }
// What the air-data computer makes of the (trimmed) airspeed and temperature.
float demo_tas_get() { return air_true_airspeed_kt(demo_airspeed_get(), trimmed_alt_ft(), demo_oat_get()); }
float demo_density_alt_get() { return air_density_alt_ft(trimmed_alt_ft(), demo_oat_get()); }
float demo_slip_get() { return s_demo.demo_slip; }
float demo_aoa_get() { return demo_mode_in_force() == 1 ? s_demo.demo_aoa : dev_aoa(); }
float demo_distance_get() { return s_demo.demo_distance_nm; }
float demo_ground_speed_get() { return 155.0f; }
float demo_xte_get() { return -0.5f; }
float demo_track_get() { return s_demo.demo_track; }
float demo_desired_track_get() { return 24.0f; }
float demo_bearing_get() { return 16.0f; }
const char* demo_waypoint_get() { return " KABQ"; }
