#include "device/sim_devices.h"

#include "device/param_store.h"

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

struct VibeChannel {
    int32_t level = 0;
    int32_t max = 0;
};

struct DeviceState {
    DevSleepHook sleep_hook = nullptr;       // host configuration, kept by dev_init

    uint32_t ticks = 0;                      // 10 ms units
    float baro_setting = 2992.0f;            // hundredths of an inch of mercury
    float ias_ramp = 90.0f;                  // shared by dev_ias and dev_tas
    float ias_direction = 1.0f;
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

    int32_t pitot_state = 2;
    int32_t pitot_count = 10;
    int32_t gyro_state = GYRO_CAL_IDLE;
    int32_t gyro_count = 0;
    int32_t gyro_runs = 0;

    int32_t vibe_flag = 0;
    VibeChannel vibe_accel;
    VibeChannel vibe_gyro;

    int32_t mag_task_flag = 1;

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

float ias_ramp_step()
{
    s_dev.ias_ramp += s_dev.ias_direction * 0.1f;
    if (std::fabs(s_dev.ias_ramp) > 200.0f)
        s_dev.ias_direction = -s_dev.ias_direction;
    return s_dev.ias_ramp;
}

uint32_t vibe_step(VibeChannel& ch, uint32_t* out_max)
{
    int32_t level = ch.level + (dev_random() % 20) - 10;
    if (level < 0)
        level = 0;
    if (level > 100)
        level = 100;
    ch.level = level;
    if (level > ch.max)
        ch.max = level;
    if (out_max != nullptr)
        *out_max = static_cast<uint32_t>(ch.max);
    return static_cast<uint32_t>(level);
}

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

void dev_init()
{
    const DevSleepHook hook = s_dev.sleep_hook;
    s_dev = DeviceState{};
    s_dev.sleep_hook = hook;
    s_dev.ident_seconds = 0;
    s_dev.xpdr_mode = 2;
    s_dev.squawk = 1200;
}

void dev_tick_advance(uint32_t units) { s_dev.ticks += units; }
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
int32_t dev_ground_test_pending() { return 0; }
void dev_ground_test_request() {}
void dev_orientation_changed() {}
void dev_serial_changed() {}
void dev_store_trim() {}
void dev_set_baud(int32_t, int32_t) {}

// --- Attitude, heading and magnetometers -----------------------------------

float dev_roll() { return 4.0f; }
float dev_pitch() { return 2.0f; }
float dev_slip() { return -0.4f; }
float dev_load_factor() { return 0.2f; }

float dev_normal_accel()
{
    // The unit's accelerometer sum at rest, kept in single precision.
    return 4.0f / 150.0f + 1.0f / 15.0f + 1.0f;
}

float dev_accel_b() { return 0.0f; }
float dev_accel_c() { return 0.0f; }
float dev_accel_x() { return 0.0f; }
float dev_accel_y() { return 0.0f; }
float dev_accel_z() { return 0.0f; }
float dev_mag_x() { return 0.0f; }
float dev_mag_y() { return 0.0f; }
float dev_mag_z() { return 0.0f; }
float dev_remote_mag_x() { return 0.0f; }
float dev_remote_mag_y() { return 0.0f; }
float dev_remote_mag_z() { return 0.0f; }
float dev_remote_pitch() { return 0.0f; }
float dev_remote_roll() { return 0.0f; }
int32_t dev_attitude_valid() { return 1; }
int32_t dev_alignment_complete() { return 1; }
int32_t dev_alignment_restart() { return 0; }

float dev_heading() { return s_dev.heading; }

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

bool internal_mag_available() { return true; }
bool internal_mag_fitted() { return true; }
bool remote_mag_available() { return true; }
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

float dev_pressure_alt() { return static_cast<float>(dev_baro_correction(2992) + 8200); }

int32_t dev_indicated_alt()
{
    return dev_baro_correction(static_cast<int32_t>(std::trunc(s_dev.baro_setting))) + 8200;
}

float dev_density_alt() { return static_cast<float>(dev_indicated_alt() + 1000); }
int32_t dev_measured_alt() { return 1000; }
float dev_ias() { return ias_ramp_step(); }
float dev_tas() { return ias_ramp_step() + 5.0f; }
float dev_vs() { return 500.0f; }
float dev_aoa() { return 15.0f; }
float dev_oat() { return 20.0f; }
bool dev_air_data_valid() { return true; }
bool dev_ias_valid() { return true; }
bool dev_tas_valid() { return true; }
bool dev_vs_valid() { return true; }
bool dev_aoa_valid() { return true; }
bool dev_dalt_valid() { return true; }
bool dev_oat_fitted() { return true; }
bool dev_oat_valid() { return true; }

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
    wait_ms(100);
    if (failed != nullptr)
        *failed = false;
    if (difference != nullptr)
        *difference = 0.0f;
    if (s_dev.pitot_count > 0) {
        --s_dev.pitot_count;
        s_dev.pitot_state = 1;
        return false;
    }
    s_dev.pitot_state = 0;
    return true;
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

int32_t dev_gyro_cal_step()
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
    return s_dev.gyro_state;
}

int32_t dev_gyro_cal_state() { return s_dev.gyro_state; }
int32_t dev_gyro_cal_percent() { return s_dev.gyro_count * 100 / k_gyro_steps_full; }

void dev_vibe_start(int32_t flag) { s_dev.vibe_flag = flag; }

void dev_vibe_stop()
{
    s_dev.vibe_flag = 0;
    s_dev.vibe_accel = VibeChannel{};
    s_dev.vibe_gyro = VibeChannel{};
}

uint32_t dev_vibe_accel(uint32_t* out_max) { return vibe_step(s_dev.vibe_accel, out_max); }
uint32_t dev_vibe_gyro(uint32_t* out_max) { return vibe_step(s_dev.vibe_gyro, out_max); }

// --- Transponder interface -------------------------------------------------

uint32_t dev_xpdr_status() { return s_dev.xpdr_status; }
uint8_t dev_xpdr_mode() { return s_dev.xpdr_mode; }

void dev_xpdr_mode_set(uint8_t mode)
{
    s_dev.xpdr_mode = mode;
    xpdr_log(XpdrCommand::MODE, mode);
}

int32_t dev_squawk() { return s_dev.squawk; }

void dev_squawk_set(int32_t code)
{
    s_dev.squawk = code;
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
