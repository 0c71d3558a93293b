#include "device/sim_devices.h"

#include "device/flight_input.h"
#include "device/param_store.h"
#include "util/trig.h"
#include "util/vec_math.h"
#include "device/run_sources.h"
#include "util/air_data.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t k_warmup_ticks = 20000;   // 200 s of gyro warm-up
constexpr uint8_t k_ident_seconds = 18;
constexpr int32_t k_gyro_stabilise_steps = 51;
constexpr int32_t k_gyro_calibrate_steps = 201;
constexpr int32_t k_gyro_save_steps = 51;
constexpr int32_t k_gyro_steps_full = 200;   // steps that make 100 %

// The pitot-static difference a zero measurement finds (the unit's own
// pressure counts): small on a good run, far beyond the limit on a failed
// one. Every third measurement fails, so the installer sees that path too.
constexpr float k_pitot_good_difference = 0.4f;
constexpr float k_pitot_failed_difference = 12.6f;
constexpr int32_t k_pitot_fail_every = 3;

// The transponder answers a ground-test request after a second; a request it
// has not answered after three seconds is dropped.
constexpr uint32_t k_ground_test_answer_ticks = 100;
constexpr uint32_t k_ground_test_drop_ticks = 300;

// The Earth's field where the simulated aircraft stands, in the level frame,
// microtesla: 20 north, none east (magnetic and true north agree) and
// sqrt(50^2 - 20^2) down: 50 in all, the strength the instrument assumes.
constexpr float k_field_north_ut = 20.0f;
constexpr float k_field_down_ut = 45.825757f;

// What a magnetometer adds to the field it measures: a hard-iron offset and
// a gain per axis (reading = gain x field + offset), so that an uncalibrated
// heading is visibly off and a calibration has something to find.
struct SimMagnetometer {
    Vec3 offset;
    Vec3 gain;
};
// The internal unit sits in the instrument; the remote unit is installed at
// the instrument's angles and reports them as its own attitude. Both see the
// field at that attitude. The internal unit's error is mostly hard iron,
// which the turning method finds (its gain error of 2 % is left, about 0.6
// degrees); the remote unit's gain error of 5 % is for the compass rose,
// which finds scales too.
constexpr SimMagnetometer k_internal_mag{{5.0f, -3.0f, 2.0f}, {1.0f, 0.98f, 1.0f}};
constexpr SimMagnetometer k_remote_mag{{-4.0f, 6.0f, -2.5f}, {0.95f, 1.0f, 1.0f}};

struct VibeChannel {
    int32_t level = 0;
    int32_t max = 0;
};

struct DeviceState {
    DevSleepHook sleep_hook = nullptr;       // host configuration, kept by dev_init

    uint32_t ticks = 0;                      // 10 ms units
    float baro_setting = 2992.0f;            // hundredths of an inch of mercury
    float heading = 0.0f;
    int32_t heading_adjust_total = 0;

    uint8_t ident_seconds = 0;
    uint8_t xpdr_mode = 2;
    int32_t squawk = 1200;
    std::array<char, 9> flight_id{};         // 8 characters and the NUL
    uint32_t xpdr_status = 0;                // simulated conditions
    int32_t vfr_code = 1200;
    bool xpdr_replying = true;
    // The command record: a ring of the most recent commands.
    std::array<XpdrCall, DEV_XPDR_LOG_SIZE> xpdr_log{};
    size_t xpdr_log_next = 0;                // where the next command goes
    size_t xpdr_log_count = 0;
    uint32_t xpdr_log_total = 0;

    float turn_rate = 0.0f;                  // degrees per second the aircraft turns by itself
    float turn_sign = 1.0f;                  // -1 while it flies its turns the other way
    float turned_deg = 0.0f;                 // turned since it last changed direction
    bool mag_field = true;                   // false: every magnetometer axis reads 0
    bool internal_mag_available = true;
    bool remote_mag_available = true;
    bool remote_attitude_own = false;        // the remote unit at its own angles, not the instrument's
    float remote_roll = 0.0f;
    float remote_pitch = 0.0f;

    int32_t pitot_state = 2;
    int32_t pitot_count = 10;
    int32_t pitot_runs = 0;                  // measurements started
    bool pitot_failed = false;               // result of the last finished measurement
    float pitot_difference = 0.0f;

    int32_t ground_test_pending = 0;         // requests sent, not yet answered
    uint32_t ground_test_sent_at = 0;        // tick of the request
    bool ground_test_active = false;         // the transponder confirmed its ground test mode
    bool ground_test_answering = true;
    int32_t gyro_state = GYRO_CAL_IDLE;
    int32_t gyro_count = 0;
    int32_t gyro_runs = 0;

    int32_t vibe_flag = 0;
    VibeChannel vibe_accel;
    VibeChannel vibe_gyro;

    int32_t mag_task_flag = 1;
    bool oat_fitted = true;                  // the outside-air temperature probe

    // The vibration levels' pseudo-random source, seeded with a constant so
    // that a run replays exactly.
    uint32_t random_state = 1;
};

// dev_alloc's storage: allocations live for the whole run, so dev_init does
// not give them back.
struct DevArena {
    alignas(8) std::array<unsigned char, 64 * 1024> bytes{};
    size_t used = 0;
};

DeviceState s_dev;
DevArena s_arena;
const XpdrCall k_no_call{}; // what dev_xpdr_log_entry gives outside the record

// The classic C library generator (the example of the C standard): 15-bit
// results 0..32767 from a 32-bit state.
int32_t dev_random()
{
    s_dev.random_state = s_dev.random_state * 1103515245u + 12345u;
    return static_cast<int32_t>((s_dev.random_state / 65536u) % 32768u);
}

void wait_ms(uint32_t ms)
{
    if (s_dev.sleep_hook != nullptr)
        s_dev.sleep_hook(ms);
}

// The transponder's side of a ground-test request: the answer a second
// after it, or, when the transponder stays silent, the request dropped.
void ground_test_follow()
{
    if (s_dev.ground_test_pending == 0)
        return;
    const uint32_t waited = s_dev.ticks - s_dev.ground_test_sent_at;
    if (s_dev.ground_test_answering && waited >= k_ground_test_answer_ticks) {
        s_dev.ground_test_pending = 0;
        s_dev.ground_test_active = true;
    } else if (waited >= k_ground_test_drop_ticks) {
        s_dev.ground_test_pending = 0;
    }
}

// Without a flight simulator the simulated aircraft stands parked (wings 4
// degrees down to the right and nose 2 up on an uneven apron, no airflow),
// or, while it turns by itself (--turn), flies level at a steady airspeed in
// a coordinated turn: banked for the rate, the ball in the middle, the load
// factor of the bank.
constexpr float PARKED_ROLL_DEG = 4.0f;
constexpr float PARKED_PITCH_DEG = 2.0f;
constexpr float PARKED_SLIP = -0.4f;
constexpr float CRUISE_IAS_KT = 100.0f;
// The pressure altitude of the apron (and of the level turn), feet, and
// the day's temperature there.
constexpr float PARKED_ALT_FT = 8191.0f;
constexpr float PARKED_OAT_C = 20.0f;
constexpr float GRAVITY_MPS2 = 9.80665f;
constexpr float MPS_PER_KT = 0.514444f;
constexpr float RAD_PER_DEG = 0.017453292f;

constexpr float TURNS_EACH_WAY_DEG = 720.0f;

bool flying() { return s_dev.turn_rate != 0.0f; }

// The bank of a coordinated turn at the steady rate: tan(bank) = speed x
// rate / g, with the true airspeed.
float turn_bank_deg()
{
    const float tas = air_true_airspeed_kt(CRUISE_IAS_KT, PARKED_ALT_FT, PARKED_OAT_C);
    const float rate = s_dev.turn_rate * s_dev.turn_sign;
    return trig_atan(tas * MPS_PER_KT * rate * RAD_PER_DEG / GRAVITY_MPS2) / RAD_PER_DEG;
}

// With a flight simulator the sensors read what it sends: the value while it
// is fresh, the last one (reported invalid) after that.
bool flight_data() { return run_flight_data_given(); }

bool fresh(FlightValue v) { return flight_input_fresh(v, s_dev.ticks); }

float reading(FlightValue v) { return flight_input_last(v); }

// The aircraft's own heading, without the pilot's DG adjustment: the
// simulator's magnetic heading when it flies, else the gyro heading.
float aircraft_heading()
{
    if (flight_data())
        return dev_heading() - static_cast<float>(s_dev.heading_adjust_total);
    return s_dev.heading - static_cast<float>(s_dev.heading_adjust_total);
}

// The field a magnetometer reads: the Earth's field at the aircraft's own
// heading (the gyro heading without the pilot's DG adjustment), turned into
// the sensor's axes at the given attitude, with the sensor's own errors.
Vec3 sim_mag_reading(const SimMagnetometer& mag, float roll, float pitch)
{
    if (!s_dev.mag_field)
        return Vec3{};
    const float yaw = aircraft_heading() * 0.017453292f;
    const Vec3 level{k_field_north_ut * trig_cos(yaw), -k_field_north_ut * trig_sin(yaw), k_field_down_ut};
    // The tilt takes the sensor's axes into the level frame; its transpose
    // takes the level field back into the sensor's axes.
    Mat3 tilt;
    rotation_from_angles(tilt, roll, pitch, 0.0f);
    const float* m = tilt.m;
    const Vec3 body{m[0] * level.x + m[3] * level.y + m[6] * level.z,
                    m[1] * level.x + m[4] * level.y + m[7] * level.z,
                    m[2] * level.x + m[5] * level.y + m[8] * level.z};
    return Vec3{mag.gain.x * body.x + mag.offset.x, mag.gain.y * body.y + mag.offset.y,
                mag.gain.z * body.z + mag.offset.z};
}

Vec3 internal_mag_reading() { return sim_mag_reading(k_internal_mag, dev_roll(), dev_pitch()); }
Vec3 remote_mag_reading() { return sim_mag_reading(k_remote_mag, dev_remote_roll(), dev_remote_pitch()); }

// Gravity in the instrument's axes at its attitude, in g: what the
// accelerometer reads at rest (z down, so +1 when level).
Vec3 accel_reading()
{
    const float r = dev_roll() * 0.017453292f;
    const float p = dev_pitch() * 0.017453292f;
    return Vec3{-trig_sin(p), trig_cos(p) * trig_sin(r), trig_cos(p) * trig_cos(r)};
}

void vibe_step(VibeChannel& ch)
{
    int32_t level = ch.level + (dev_random() % 20) - 10;
    if (level < 0)
        level = 0;
    if (level > 100)
        level = 100;
    ch.level = level;
    if (level > ch.max)
        ch.max = level;
}

uint32_t vibe_read(const VibeChannel& ch, uint32_t* out_max)
{
    if (out_max != nullptr)
        *out_max = static_cast<uint32_t>(ch.max);
    return static_cast<uint32_t>(ch.level);
}

void gyro_cal_step();

void xpdr_log(XpdrCommand command, int32_t value, const char* text = nullptr)
{
    XpdrCall& call = s_dev.xpdr_log[s_dev.xpdr_log_next];
    call = XpdrCall{};
    call.command = command;
    call.value = value;
    if (text != nullptr)
        for (size_t i = 0; i < sizeof call.text - 1 && text[i] != '\0'; ++i)
            call.text[i] = text[i];
    s_dev.xpdr_log_next = (s_dev.xpdr_log_next + 1) % DEV_XPDR_LOG_SIZE;
    if (s_dev.xpdr_log_count < DEV_XPDR_LOG_SIZE)
        ++s_dev.xpdr_log_count;
    ++s_dev.xpdr_log_total;
}

} // namespace

// --- Time and housekeeping -------------------------------------------------

void dev_set_sleep_hook(DevSleepHook hook) { s_dev.sleep_hook = hook; }

namespace {
void xpdr_restore();
} // namespace

void dev_init()
{
    const DevSleepHook hook = s_dev.sleep_hook;
    s_dev = DeviceState{};
    s_dev.sleep_hook = hook;
    s_dev.ident_seconds = 0;
    s_dev.xpdr_mode = 2;
    s_dev.squawk = 1200;
    xpdr_restore();
}

void dev_tick_advance(uint32_t units)
{
    s_dev.ticks += units;
    if (s_dev.turn_rate != 0.0f) {
        // Two full turns one way, then two the other, as a turning
        // calibration is flown.
        const float step = s_dev.turn_rate * static_cast<float>(units) / 100.0f;
        dev_heading_sim_turn(step * s_dev.turn_sign);
        s_dev.turned_deg += std::fabs(step);
        if (s_dev.turned_deg >= TURNS_EACH_WAY_DEG) {
            s_dev.turned_deg -= TURNS_EACH_WAY_DEG;
            s_dev.turn_sign = -s_dev.turn_sign;
        }
    }
    ground_test_follow();
    // What the devices do as time passes, once a frame tick: whoever reads
    // them and however often, they read the same.
    gyro_cal_step();
    if (s_dev.vibe_flag != 0) {
        vibe_step(s_dev.vibe_accel);
        vibe_step(s_dev.vibe_gyro);
    }
}
uint32_t dev_ticks() { return s_dev.ticks; }

int32_t dev_warmup_left()
{
    if (s_dev.ticks >= k_warmup_ticks)
        return 0;
    return static_cast<int32_t>((k_warmup_ticks - s_dev.ticks) / 1000);
}

void dev_pause(uint32_t n) { wait_ms(n * 10); }

void dev_second_tick()
{
    if (s_dev.ident_seconds != 0)
        --s_dev.ident_seconds;
}

void* dev_alloc(size_t n)
{
    if (n == 0 || n > s_arena.bytes.size())
        return nullptr;
    const size_t rounded = (n + 7) & ~static_cast<size_t>(7);
    if (rounded > s_arena.bytes.size() - s_arena.used)
        return nullptr;
    void* p = s_arena.bytes.data() + s_arena.used;
    s_arena.used += rounded;
    return p;
}

uint32_t dev_checksum() { return 0x12345678u; }
uint32_t dev_settings_fault() { return 0; }
uint32_t dev_hour_minutes() { return 0; }
DevBootloaderVersion dev_bootloader_version() { return {{3, 1, 0}}; }

void dev_remote_version(DevRemoteVersion* out)
{
    if (out == nullptr)
        return;
    out->word[0] = 0xFF000001u;
    out->word[1] = 0xFFFFFF00u;
    out->word[2] = 0xFFFFFFFFu;
    out->word[3] = 0x000000FFu;
}

uint8_t dev_remote_version_byte(const DevRemoteVersion& v, int index)
{
    if (index < 0 || index >= 16)
        return 0;
    return static_cast<uint8_t>(v.word[index / 4] >> (8 * (index % 4)));
}

uint32_t dev_remote_id() { return 0xABABABABu; }
bool dev_option_a() { return true; }
bool dev_option_b() { return true; }
int32_t dev_ground_test_pending() { return s_dev.ground_test_pending; }

void dev_ground_test_request()
{
    s_dev.ground_test_pending = 1;
    s_dev.ground_test_sent_at = s_dev.ticks;
}

bool dev_ground_test_active() { return s_dev.ground_test_active; }
void dev_ground_test_sim_set_answering(bool answering) { s_dev.ground_test_answering = answering; }
void dev_orientation_changed() {}
void dev_serial_changed() {}
void dev_store_trim() {}
void dev_set_baud(int32_t, int32_t) {}

// --- Attitude, heading and magnetometers -----------------------------------

float dev_roll()
{
    if (flight_data())
        return reading(FV_ROLL);
    return flying() ? turn_bank_deg() : PARKED_ROLL_DEG;
}

// In level flight the instrument reads 0 (its PITCH TRIM is set so), and in
// the level turn too: the angle of attack grows as 1 / cos(bank), and the
// bank tilts it by cos(bank) out of the pitch.
float dev_pitch()
{
    if (flight_data())
        return reading(FV_PITCH);
    return flying() ? 0.0f : PARKED_PITCH_DEG;
}

float dev_slip()
{
    if (flight_data())
        return reading(FV_SLIP);
    return flying() ? 0.0f : PARKED_SLIP;
}

float dev_load_factor()
{
    if (flight_data())
        return reading(FV_LOAD_FACTOR);
    // Along the instrument's vertical axis: gravity at the apron's slope, or
    // the lift of the banked turn.
    if (flying())
        return 1.0f / trig_cos(turn_bank_deg() * RAD_PER_DEG);
    return trig_cos(PARKED_ROLL_DEG * RAD_PER_DEG) * trig_cos(PARKED_PITCH_DEG * RAD_PER_DEG);
}

// The normal acceleration the link module is sent is the load factor the G
// gauge shows: one accelerometer, one aircraft.
float dev_normal_accel() { return dev_load_factor(); }

float dev_accel_b() { return 0.0f; }
float dev_accel_c() { return 0.0f; }
float dev_accel_x() { return accel_reading().x; }
float dev_accel_y() { return accel_reading().y; }
float dev_accel_z() { return accel_reading().z; }
float dev_mag_x() { return internal_mag_reading().x; }
float dev_mag_y() { return internal_mag_reading().y; }
float dev_mag_z() { return internal_mag_reading().z; }
float dev_remote_mag_x() { return remote_mag_reading().x; }
float dev_remote_mag_y() { return remote_mag_reading().y; }
float dev_remote_mag_z() { return remote_mag_reading().z; }
float dev_remote_pitch() { return s_dev.remote_attitude_own ? s_dev.remote_pitch : dev_pitch(); }
float dev_remote_roll() { return s_dev.remote_attitude_own ? s_dev.remote_roll : dev_roll(); }
// Without fresh attitude from the simulator the gyros count as not aligned:
// the pages show their failure flags.
int32_t dev_attitude_valid() { return !flight_data() || (fresh(FV_ROLL) && fresh(FV_PITCH)) ? 1 : 0; }
int32_t dev_alignment_complete() { return dev_attitude_valid(); }
int32_t dev_alignment_restart() { return 0; }

float dev_heading()
{
    if (!flight_data())
        return s_dev.heading;
    // The simulator's magnetic heading (true when it sends none), with the
    // pilot's directional-gyro adjustment on top.
    const bool magnetic = flight_input_fresh(FV_HEADING_MAG, s_dev.ticks) || !fresh(FV_HEADING_TRUE);
    const float heading = reading(magnetic ? FV_HEADING_MAG : FV_HEADING_TRUE);
    return wrap360(heading + static_cast<float>(s_dev.heading_adjust_total));
}

bool dev_heading_valid() { return !flight_data() || fresh(FV_HEADING_MAG) || fresh(FV_HEADING_TRUE); }

void dev_heading_adjust(int32_t n)
{
    s_dev.heading += static_cast<float>(n);
    s_dev.heading_adjust_total += n;
}

void dev_heading_set(int32_t n)
{
    // Replaces the adjustment made so far by n.
    s_dev.heading = s_dev.heading - static_cast<float>(s_dev.heading_adjust_total)
                    + static_cast<float>(n);
    s_dev.heading_adjust_total = n;
}

void dev_heading_sim_turn(float degrees) { s_dev.heading += degrees; }
void dev_heading_sim_set_turn_rate(float degrees_per_second)
{
    s_dev.turn_rate = std::isfinite(degrees_per_second) ? degrees_per_second : 0.0f;
    s_dev.turn_sign = 1.0f;
    s_dev.turned_deg = 0.0f;
}

bool internal_mag_available() { return s_dev.internal_mag_available; }
bool internal_mag_fitted() { return true; }
bool remote_mag_available() { return s_dev.remote_mag_available; }
void dev_mag_sim_set_field(bool on) { s_dev.mag_field = on; }

void dev_mag_sim_set_remote_attitude(float roll, float pitch)
{
    s_dev.remote_attitude_own = true;
    s_dev.remote_roll = roll;
    s_dev.remote_pitch = pitch;
}

void dev_mag_sim_set_available(bool internal, bool remote)
{
    s_dev.internal_mag_available = internal;
    s_dev.remote_mag_available = remote;
}
bool remote_mag_configured() { return param_get(PARAM_SERIAL_4) == 1; }
void report_heading_steady(bool) {}
void report_cal_status(int32_t, int32_t) {}
int32_t dev_mag_task_flag() { return s_dev.mag_task_flag; }
void dev_mag_task_flag_set(int32_t flag) { s_dev.mag_task_flag = flag; }

// --- Air data --------------------------------------------------------------

float dev_baro_setting() { return s_dev.baro_setting / 100.0f; }
void dev_baro_adjust(int32_t n) { s_dev.baro_setting += static_cast<float>(n); }

namespace {
constexpr int32_t BARO_CORRECTION_MIN = 2794; // 946 hPa, rounded to hundredths of an inch
constexpr int32_t BARO_CORRECTION_MAX = 3101; // 1050 hPa
} // namespace

int32_t dev_baro_correction(int32_t hundredths)
{
    // Altitude correction in feet: a cubic fit, about -9 ft at 29.92 and
    // rising roughly 900 ft per inch. It covers every setting SET BARO can
    // make, 28.10..31.00 inches or 946..1050 hPa (27.94..31.01 inches), so
    // the altitude never jumps at the ends of the hectopascal range.
    if (hundredths < BARO_CORRECTION_MIN || hundredths > BARO_CORRECTION_MAX)
        return 0;
    const double x = hundredths / 100.0;
    const double a = (x - 28.0) * 100.0;
    const double fit = -3e-7 * a * a * a + 0.0014 * a * a - 9.7612 * a + 1833.92;
    return static_cast<int32_t>(std::trunc(-fit));
}

int32_t dev_measured_alt()
{
    return static_cast<int32_t>(std::lround(flight_data() ? reading(FV_PRESSURE_ALT) : PARKED_ALT_FT));
}

float dev_alt_trim_ft(float measured_alt_ft)
{
    // The trims as the installer can set them; anything else a store may
    // hold counts as the nearest end.
    const auto trim = [](CalIndex i) { return static_cast<float>(std::clamp(cal_get(i), -ALT_TRIM_MAX_FT, ALT_TRIM_MAX_FT)); };
    const float lo = trim(CAL_ALT_TRIM_LO);
    const int32_t hi_word = cal_get(CAL_ALT_TRIM_HI);
    const float lo_at = static_cast<float>(cal_get(CAL_ALT_LO_AT));
    const float hi_at = static_cast<float>(cal_get(CAL_ALT_HI_AT));
    if (hi_word == ALT_TRIM_NOT_SET || !(hi_at > lo_at) || !(measured_alt_ft > lo_at))
        return lo;
    const float hi = trim(CAL_ALT_TRIM_HI);
    if (measured_alt_ft >= hi_at)
        return hi;
    return lo + (hi - lo) * (measured_alt_ft - lo_at) / (hi_at - lo_at);
}

float dev_pressure_alt()
{
    const float measured = flight_data() ? reading(FV_PRESSURE_ALT) : PARKED_ALT_FT;
    return measured + dev_alt_trim_ft(measured);
}

int32_t dev_indicated_alt()
{
    // The instrument's own altimeter setting on the (trimmed) pressure
    // altitude, with the same correction the setting of 29.92 makes 0.
    const int32_t setting = static_cast<int32_t>(std::trunc(s_dev.baro_setting));
    const float alt = dev_pressure_alt() + static_cast<float>(dev_baro_correction(setting) - dev_baro_correction(2992));
    return static_cast<int32_t>(std::lround(std::clamp(alt, -1.0e6f, 1.0e6f)));
}

float dev_density_alt() { return air_density_alt_ft(dev_pressure_alt(), dev_oat()); }

float dev_ias()
{
    const float raw = flight_data() ? reading(FV_IAS) : (flying() ? CRUISE_IAS_KT : 0.0f);
    return raw + static_cast<float>(param_get(PARAM_IAS_TRIM));
}

float dev_tas()
{
    if (flight_data())
        return reading(FV_TAS);
    return air_true_airspeed_kt(dev_ias(), dev_pressure_alt(), dev_oat());
}

float dev_vs() { return flight_data() ? reading(FV_VS) : 0.0f; }

float dev_aoa()
{
    if (flight_data())
        return reading(FV_AOA);
    // Parked, no air flows past the vane.
    return flying() ? sim_wing_aoa_deg(CRUISE_IAS_KT, dev_load_factor()) : 0.0f;
}

float dev_oat()
{
    const float raw = flight_data() ? reading(FV_OAT) : PARKED_OAT_C;
    return raw + static_cast<float>(param_get(PARAM_OAT_TRIM)) / 10.0f;
}

float sim_wing_aoa_deg(float ias_kt, float load_factor)
{
    const float slowing = SIM_LEVEL_IAS_KT / std::max(ias_kt, 1.0f);
    return SIM_AOA_AT_LEVEL_DEG * load_factor * slowing * slowing;
}

bool dev_air_data_valid() { return !flight_data() || fresh(FV_PRESSURE_ALT); }
bool dev_ias_valid() { return !flight_data() || fresh(FV_IAS); }
bool dev_tas_valid() { return !flight_data() || fresh(FV_TAS); }
bool dev_vs_valid() { return !flight_data() || fresh(FV_VS); }
bool dev_aoa_valid() { return !flight_data() || fresh(FV_AOA); }
bool dev_dalt_valid() { return !flight_data() || (fresh(FV_PRESSURE_ALT) && fresh(FV_OAT)); }
bool dev_oat_fitted() { return s_dev.oat_fitted; }
void dev_oat_sim_set_fitted(bool fitted) { s_dev.oat_fitted = fitted; }
bool dev_oat_valid() { return !flight_data() || fresh(FV_OAT); }

// --- Power and display -----------------------------------------------------

int32_t dev_battery_state() { return 2; }
float dev_battery_percent() { return 100.0f; }
int32_t dev_charging() { return 1; }
int32_t dev_on_battery() { return 0; }
float dev_bus_volts() { return 12.23f; }
void dev_sound(int32_t, int32_t) {}
void dev_sound_ack() {}
bool dev_wake_hook() { return false; }
void dev_wake_action() {}
void dev_power_action() {}

// --- Calibration and monitoring procedures ---------------------------------

void dev_pitot_zero_start()
{
    s_dev.pitot_state = 2;
    s_dev.pitot_count = 10;
}

bool dev_pitot_zero_step(bool* failed, float* difference)
{
    if (s_dev.pitot_state == 0) {
        // Finished: the result stands, and no further pause is taken.
        if (failed != nullptr)
            *failed = s_dev.pitot_failed;
        if (difference != nullptr)
            *difference = s_dev.pitot_difference;
        return true;
    }
    wait_ms(100);
    if (s_dev.pitot_state == 2) {
        ++s_dev.pitot_runs;
        s_dev.pitot_failed = s_dev.pitot_runs % k_pitot_fail_every == 0;
        s_dev.pitot_difference = s_dev.pitot_failed ? k_pitot_failed_difference : k_pitot_good_difference;
    }
    bool done = false;
    if (s_dev.pitot_count > 0) {
        --s_dev.pitot_count;
        s_dev.pitot_state = 1;
    } else {
        s_dev.pitot_state = 0;
        done = true;
    }
    // Until the measurement is done its outputs say nothing has failed yet.
    if (failed != nullptr)
        *failed = done && s_dev.pitot_failed;
    if (difference != nullptr)
        *difference = done ? s_dev.pitot_difference : 0.0f;
    return done;
}

void dev_pitot_zero_cancel()
{
    s_dev.pitot_state = 0;
    s_dev.pitot_count = 0;
    s_dev.pitot_failed = false;
    s_dev.pitot_difference = 0.0f;
}

int32_t dev_pitot_zero_state() { return s_dev.pitot_state; }

namespace {

void gyro_enter(int32_t state)
{
    s_dev.gyro_state = state;
    s_dev.gyro_count = 0;
}

} // namespace

void dev_gyro_cal_start() { gyro_enter(GYRO_CAL_STABILISE); }
void dev_gyro_cal_reset() { gyro_enter(GYRO_CAL_RESETTING); }

namespace {

void gyro_cal_step()
{
    switch (s_dev.gyro_state) {
    case GYRO_CAL_STABILISE:
        if (++s_dev.gyro_count >= k_gyro_stabilise_steps)
            gyro_enter(GYRO_CAL_CALIBRATING);
        break;
    case GYRO_CAL_CALIBRATING:
        if (++s_dev.gyro_count >= k_gyro_calibrate_steps) {
            ++s_dev.gyro_runs;
            // Every third run fails, so the installer sees the failure path.
            gyro_enter(s_dev.gyro_runs % 3 == 0 ? GYRO_CAL_FAILED : GYRO_CAL_SAVING);
        }
        break;
    case GYRO_CAL_SAVING:
        // The change to complete keeps the count (51).
        if (++s_dev.gyro_count >= k_gyro_save_steps)
            s_dev.gyro_state = GYRO_CAL_COMPLETE;
        break;
    case GYRO_CAL_RESETTING:
        gyro_enter(GYRO_CAL_IDLE);
        break;
    default: // idle, complete and failed stay
        break;
    }
}

} // namespace

int32_t dev_gyro_cal_state() { return s_dev.gyro_state; }
int32_t dev_gyro_cal_percent() { return s_dev.gyro_count * 100 / k_gyro_steps_full; }

void dev_vibe_start(int32_t flag) { s_dev.vibe_flag = flag; }

void dev_vibe_stop()
{
    s_dev.vibe_flag = 0;
    s_dev.vibe_accel = VibeChannel{};
    s_dev.vibe_gyro = VibeChannel{};
}

uint32_t dev_vibe_accel(uint32_t* out_max) { return vibe_read(s_dev.vibe_accel, out_max); }
uint32_t dev_vibe_gyro(uint32_t* out_max) { return vibe_read(s_dev.vibe_gyro, out_max); }

// --- Transponder interface -------------------------------------------------

namespace {

// The transponder keeps its code, mode and identification through a power
// cycle, as a transponder does: each command also goes into the resume
// store, and the next start takes them from there.
constexpr uint8_t HIGHEST_MODE = 2;

void xpdr_keep(int32_t kept_bit) { resume_set(RESUME_XPDR_KEPT, resume_get(RESUME_XPDR_KEPT) | kept_bit); }

// Eight characters in two words, the first character in the low byte.
void flight_id_keep(const std::array<char, 9>& id)
{
    int32_t words[2] = {0, 0};
    for (int i = 0; i < 8; ++i)
        words[i / 4] |= static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(id[i])) << (8 * (i % 4)));
    resume_set(RESUME_XPDR_FLIGHT_ID_1, words[0]);
    resume_set(RESUME_XPDR_FLIGHT_ID_2, words[1]);
    xpdr_keep(XPDR_KEPT_FLIGHT_ID);
}

} // namespace

std::array<char, 9> dev_xpdr_kept_flight_id()
{
    const int32_t words[2] = {resume_get(RESUME_XPDR_FLIGHT_ID_1), resume_get(RESUME_XPDR_FLIGHT_ID_2)};
    std::array<char, 9> id{};
    for (int i = 0; i < 8; ++i) {
        const char c = static_cast<char>((static_cast<uint32_t>(words[i / 4]) >> (8 * (i % 4))) & 0xFF);
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' '))
            break;
        id[i] = c;
    }
    return id;
}

bool dev_squawk_code_valid(int32_t code)
{
    if (code < 0 || code > 7777)
        return false;
    for (int32_t c = code; c != 0; c /= 10)
        if (c % 10 > 7)
            return false;
    return true;
}

bool dev_xpdr_kept_squawk(int32_t* code)
{
    *code = resume_get(RESUME_XPDR_SQUAWK);
    return (resume_get(RESUME_XPDR_KEPT) & XPDR_KEPT_SQUAWK) != 0 && dev_squawk_code_valid(*code);
}

namespace {

// The transponder as it was kept, over the start values of dev_init.
void xpdr_restore()
{
    const int32_t kept = resume_get(RESUME_XPDR_KEPT);
    const int32_t mode = resume_get(RESUME_XPDR_MODE);
    int32_t code = 0;
    if (dev_xpdr_kept_squawk(&code))
        s_dev.squawk = code;
    if ((kept & XPDR_KEPT_MODE) != 0 && mode >= 0 && mode <= HIGHEST_MODE)
        s_dev.xpdr_mode = static_cast<uint8_t>(mode);
    if ((kept & XPDR_KEPT_FLIGHT_ID) != 0)
        s_dev.flight_id = dev_xpdr_kept_flight_id();
}

} // namespace

uint32_t dev_xpdr_status() { return s_dev.xpdr_status; }
uint8_t dev_xpdr_mode() { return s_dev.xpdr_mode; }

void dev_xpdr_mode_set(uint8_t mode)
{
    s_dev.xpdr_mode = mode;
    resume_set(RESUME_XPDR_MODE, mode);
    xpdr_keep(XPDR_KEPT_MODE);
    xpdr_log(XpdrCommand::MODE, mode);
}

int32_t dev_squawk() { return s_dev.squawk; }

void dev_squawk_set(int32_t code)
{
    s_dev.squawk = code;
    resume_set(RESUME_XPDR_SQUAWK, code);
    xpdr_keep(XPDR_KEPT_SQUAWK);
    xpdr_log(XpdrCommand::SQUAWK, code);
}

int32_t dev_vfr_code() { return s_dev.vfr_code; }

void dev_ident_start()
{
    // A running IDENT is not restarted.
    const bool starts = s_dev.ident_seconds == 0;
    if (starts)
        s_dev.ident_seconds = k_ident_seconds;
    xpdr_log(XpdrCommand::IDENT, starts ? 1 : 0);
}

bool dev_ident_active() { return s_dev.ident_seconds != 0; }
bool dev_xpdr_replying() { return s_dev.xpdr_replying; }
int32_t dev_nic() { return 8; }
int32_t dev_nacp() { return 10; }
const char* dev_flight_id() { return s_dev.flight_id.data(); }

void dev_flight_id_set(const char* text)
{
    // The transponder holds eight characters; anything longer is cut.
    std::array<char, 9> id{};
    size_t n = 0;
    if (text != nullptr)
        while (n < 8 && text[n] != '\0') {
            id[n] = text[n];
            ++n;
        }
    while (n > 0 && id[n - 1] == ' ')
        id[--n] = '\0';
    s_dev.flight_id = id;
    flight_id_keep(id);
    xpdr_log(XpdrCommand::FLIGHT_ID, 0, id.data());
}

const char* dev_tail_number() { return "N123"; }

void dev_xpdr_sim_set_status(uint32_t status) { s_dev.xpdr_status = status; }
void dev_xpdr_sim_set_vfr_code(int32_t code) { s_dev.vfr_code = code; }
void dev_xpdr_sim_set_replying(bool replying) { s_dev.xpdr_replying = replying; }

size_t dev_xpdr_log_count() { return s_dev.xpdr_log_count; }

const XpdrCall& dev_xpdr_log_entry(size_t i)
{
    if (i >= s_dev.xpdr_log_count)
        return k_no_call;
    const size_t oldest = (s_dev.xpdr_log_next + DEV_XPDR_LOG_SIZE - s_dev.xpdr_log_count) % DEV_XPDR_LOG_SIZE;
    return s_dev.xpdr_log[(oldest + i) % DEV_XPDR_LOG_SIZE];
}

uint32_t dev_xpdr_log_total() { return s_dev.xpdr_log_total; }

void dev_xpdr_log_clear()
{
    s_dev.xpdr_log_next = 0;
    s_dev.xpdr_log_count = 0;
    s_dev.xpdr_log_total = 0;
}

bool dev_xpdr_gps_fix_valid() { return false; }
float dev_xpdr_gps_ground_speed() { return 0.0f; }
float dev_xpdr_gps_magvar() { return 0.0f; }
float dev_xpdr_gps_true_track() { return 0.0f; }
float dev_xpdr_gps_latitude() { return 0.0f; }
float dev_xpdr_gps_longitude() { return 0.0f; }
float dev_xpdr_gps_altitude() { return 0.0f; }
