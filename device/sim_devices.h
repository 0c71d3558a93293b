// The instrument's sensors, time base, power state and transponder, as the
// desktop system simulates them: fixed values, a few variables and simple
// ramps, so that every page has plausible data without hardware. When the run
// has a flight simulator (run_flight_data_given), attitude, heading, air
// data, load factor, angle of attack, temperature and slip read its values
// (device/flight_input) instead, and a sensor whose values stop for a second
// reports itself invalid.
// The link byte transport (dev_link_read_byte, dev_link_write) belongs to the
// host.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "device/param_store.h"

// --- Time and housekeeping -------------------------------------------------

// The host's wait for a pause of `ms` milliseconds. A window run sleeps; a
// headless run advances its virtual clock. With no hook installed a pause
// returns at once (tests). dev_init keeps the installed hook.
using DevSleepHook = void (*)(uint32_t ms);
void dev_set_sleep_hook(DevSleepHook hook);

void dev_init();                       // IDENT 0, transponder mode 2, squawk 1200 (or what it kept, ResumeStore); every variable to its start value
// The devices' clock, called by the host once a frame tick with 2: tick
// counter += units (10 ms units), the steady turn for that time, and one step
// of everything else that moves with time (the gyro calibration, the
// vibration levels, the transponder's answer). Every other device function
// only reads.
void dev_tick_advance(uint32_t units = 2);
uint32_t dev_ticks();                  // the tick counter, 10 ms units
int32_t dev_warmup_left();             // gyro warm-up seconds left: 20 down to 0 over the first 200 s
void dev_pause(uint32_t n);            // waits n x 10 ms through the host's hook
void dev_second_tick();                // counts the IDENT timer down
void* dev_alloc(size_t n);             // n bytes, rounded up to 8, from a fixed arena; nullptr when full
uint32_t dev_checksum();               // 0x12345678, the installer's software checksum
uint32_t dev_settings_fault();         // 0: no fault flags for the stored settings
uint32_t dev_hour_minutes();           // 0
// The boot loader's version, three bytes: major in byte 1, minor in byte 2,
// build in byte 0 (the installer shows them as "1.0.3"). Fixed.
struct DevBootloaderVersion {
    uint8_t byte[3];
};
DevBootloaderVersion dev_bootloader_version();

// Remote magnetometer identification record: four 32-bit words. The version
// bytes are the low bytes of the first word upward (version[0] = low byte of
// word 0); a first byte of 255 means no remote unit was detected.
struct DevRemoteVersion {
    uint32_t word[4];
};
static_assert(sizeof(DevRemoteVersion) == 16, "four 32-bit words");
void dev_remote_version(DevRemoteVersion* out);
uint8_t dev_remote_version_byte(const DevRemoteVersion& v, int index); // byte 0..15 of the record
uint32_t dev_remote_id();              // 0xABABABAB
bool dev_option_a();                   // installer menu availability: true
bool dev_option_b();                   // true
// Transponder ground test: a request goes to the transponder, which answers
// a second later by entering its ground test mode (and stays in it until it
// is powered off); a request it leaves unanswered is dropped after three
// seconds.
int32_t dev_ground_test_pending();     // requests sent and not answered yet: 0 or 1
void dev_ground_test_request();
bool dev_ground_test_active();         // the transponder confirmed its ground test mode
// Test hook: a transponder that never answers (dev_init: it answers).
void dev_ground_test_sim_set_answering(bool answering);
void dev_orientation_changed();
void dev_serial_changed();
void dev_store_trim();
void dev_set_baud(int32_t port, int32_t rate);

// --- Attitude, heading and magnetometers -----------------------------------

// Counted opposite to the display's roll: right wing down positive. Parked
// 4.0; in the turn the bank for the rate.
float dev_roll();
float dev_pitch();                     // parked 2.0; 0 in the level turn
float dev_slip();                      // parked -0.4; 0 in the coordinated turn
float dev_load_factor();               // g along the vertical axis: 0.997 parked, 1 / cos(bank) in the turn
float dev_normal_accel();              // the load factor: 0.997 parked
float dev_accel_b();                   // 0.0
float dev_accel_c();                   // 0.0
// Accelerometer, in g: gravity in the instrument's axes (x forward, y right,
// z down) at the device roll and pitch, +1 on z when level.
float dev_accel_x();
float dev_accel_y();
float dev_accel_z();
// The magnetometers, microtesla, in their own axes: the Earth's field (20
// north, 45.8 down: 50 in all) at the aircraft's heading, which is the gyro
// heading without the pilot's DG adjustment, seen at the instrument's
// attitude (the remote unit is installed to match it). Each adds a hard-iron
// offset and a gain error of its own, so an uncalibrated heading is some
// degrees off.
float dev_mag_x();
float dev_mag_y();
float dev_mag_z();
float dev_remote_mag_x();
float dev_remote_mag_y();
float dev_remote_mag_z();
// Attitude reported by the remote unit: installed to match the instrument's
// angles, the same as dev_pitch and dev_roll.
float dev_remote_pitch();
float dev_remote_roll();
int32_t dev_attitude_valid();          // 1
int32_t dev_alignment_complete();      // 1
int32_t dev_alignment_restart();       // 0
float dev_heading();                   // the device (gyro) heading, degrees
// The heading is current: always without a flight simulator; with one, while
// it sends a heading (magnetic or true).
bool dev_heading_valid();
void dev_heading_adjust(int32_t n);    // heading += n; adjust total += n
void dev_heading_set(int32_t n);       // heading = heading - adjust total + n; adjust total = n
// The simulated aircraft turning, for the compass calibrations: at once by
// the given degrees, or by itself at a steady rate applied with every tick
// (the host's --turn: flying a coordinated level turn, see dev_roll). Both
// turn the gyro heading and the field the magnetometers see. dev_init stops
// the turn.
void dev_heading_sim_turn(float degrees);
void dev_heading_sim_set_turn_rate(float degrees_per_second);
bool internal_mag_available();         // true unless a test says otherwise
bool internal_mag_fitted();            // true
bool remote_mag_available();           // true unless a test says otherwise
// Test hooks (dev_init undoes them): every magnetometer axis reads 0 (field
// off), the remote unit installed at angles of its own (it reports them and
// sees the field at them), and which magnetometers deliver readings.
void dev_mag_sim_set_field(bool on);
void dev_mag_sim_set_remote_attitude(float roll, float pitch);
void dev_mag_sim_set_available(bool internal, bool remote);
bool remote_mag_configured();          // PARAM_SERIAL_4 is 1
void report_heading_steady(bool steady);
void report_cal_status(int32_t code, int32_t value);
int32_t dev_mag_task_flag();           // a stored flag of the magnetometer task (1 at start)
void dev_mag_task_flag_set(int32_t flag);

// --- Air data --------------------------------------------------------------

float dev_baro_setting();              // inches of mercury (29.92 at start)
void dev_baro_adjust(int32_t n);       // baro setting += n hundredths
int32_t dev_baro_correction(int32_t hundredths); // feet; 0 outside 27.94..31.01 inches (946..1050 hPa)

// The altitudes. The measured altitude is what the static port reads, as
// pressure altitude (at 29.92 inches): the simulator's, or the apron's 8191
// ft. The installer's two altitude trims correct it along a line: ALT TRIM
// LO (CalStore 0) was set at the measured altitude in CalStore 29, ALT TRIM
// HI (CalStore 28, not set while it holds ALT_TRIM_NOT_SET) at the one in
// CalStore 30; between the two the trim is interpolated, below and above
// them it is the nearer one, and without a HI point above the LO one it is
// LO everywhere. The pressure altitude is the measured one with the trim,
// the indicated altitude that with the altimeter setting.
constexpr CalIndex CAL_ALT_TRIM_LO{0};
constexpr CalIndex CAL_ALT_TRIM_HI{28};
constexpr CalIndex CAL_ALT_LO_AT{29};
constexpr CalIndex CAL_ALT_HI_AT{30};
constexpr int32_t ALT_TRIM_NOT_SET = INT32_MAX;
constexpr int32_t ALT_TRIM_MAX_FT = 500;
int32_t dev_measured_alt();
float dev_alt_trim_ft(float measured_alt_ft);
float dev_pressure_alt();              // measured + trim: 8191 feet parked and untrimmed
int32_t dev_indicated_alt();           // pressure altitude + correction(setting) - correction(29.92)
float dev_density_alt();               // from the pressure altitude and the temperature

// Airspeed, knots, with IAS TRIM (knots) on it: parked 0, 100 in the turn;
// TAS from it, the pressure altitude and the temperature (the simulator's
// own TAS with a flight simulator).
float dev_ias();
float dev_tas();
float dev_vs();                        // feet per minute: 0 parked and in the level turn
float dev_aoa();                       // degrees: 0 parked (no airflow), the wing's in the turn
float dev_oat();                       // degrees Celsius, 20 parked, with OAT TRIM (tenths) on it

// The simulated aircraft's wing, shared with the demonstration: 4.3 degrees
// of angle of attack at 100 knots and 1 g, rising with the load factor and
// the square of the slowing (12 at 60 knots).
constexpr float SIM_LEVEL_IAS_KT = 100.0f;
constexpr float SIM_AOA_AT_LEVEL_DEG = 4.32f;
float sim_wing_aoa_deg(float ias_kt, float load_factor);

bool dev_air_data_valid();
bool dev_ias_valid();
bool dev_tas_valid();
bool dev_vs_valid();
bool dev_aoa_valid();
bool dev_dalt_valid();
bool dev_oat_fitted();                 // true unless a test says otherwise
// Test hook (dev_init undoes it): an instrument without the temperature probe.
void dev_oat_sim_set_fitted(bool fitted);
bool dev_oat_valid();

// --- Power and display -----------------------------------------------------

int32_t dev_battery_state();           // 2: charge level known (1 testing, others failed)
float dev_battery_percent();           // 100.0
int32_t dev_charging();                // 1
int32_t dev_on_battery();              // 0
float dev_bus_volts();                 // 12.23
void dev_sound(int32_t channel, int32_t state);
void dev_sound_ack();
bool dev_wake_hook();                  // false
void dev_wake_action();
void dev_power_action();

// --- Calibration and monitoring procedures ---------------------------------

void dev_pitot_zero_start();           // state 2 (waiting for the operator), count 10
// One measurement step; waits 100 ms through the sleep hook. Returns true when
// the measurement is done; once done, further calls return the same result at
// once, without a pause. `failed` and `difference` (the pitot-static
// difference found) are written when given: false and 0.0 until done, then
// the result (0.4; every third measurement fails with 12.6).
bool dev_pitot_zero_step(bool* failed = nullptr, float* difference = nullptr);
int32_t dev_pitot_zero_state();        // 0 idle, 1 measuring, 2 waiting for the operator
void dev_pitot_zero_cancel();          // idle, no result

// Gyro calibration states.
enum : int32_t {
    GYRO_CAL_IDLE = 0,
    GYRO_CAL_STABILISE = 1,
    GYRO_CAL_CALIBRATING = 2,
    GYRO_CAL_SAVING = 3,
    GYRO_CAL_COMPLETE = 4,
    GYRO_CAL_FAILED = 5,
    GYRO_CAL_RESETTING = 6,
};
void dev_gyro_cal_start();             // state 1
void dev_gyro_cal_reset();             // state 6
// The calibration moves on with every frame tick: in state 1 each tick
// counts, and the 51st goes to state 2; in state 2 the 201st increments the
// run count and goes to state 3, or to 5 on every third run; in state 3 the
// 51st goes to 4; 6 goes to 0; 0, 4 and 5 stay.
int32_t dev_gyro_cal_state();
int32_t dev_gyro_cal_percent();        // count x 100 / 200

// While the monitor flag is set, each frame tick moves both levels by -10 to
// +9 (limited to 0..100).
void dev_vibe_start(int32_t flag);
void dev_vibe_stop();                  // clears the flag and the levels
uint32_t dev_vibe_accel(uint32_t* out_max); // level 0..100; the peak so far into out_max when given
uint32_t dev_vibe_gyro(uint32_t* out_max);

// --- Transponder interface -------------------------------------------------

// Condition bits of the transponder's status word; 0 means all is well.
constexpr uint32_t XPDR_STATUS_NO_COMM = 1u << 0;   // no communication
constexpr uint32_t XPDR_STATUS_FAIL = 1u << 1;
constexpr uint32_t XPDR_STATUS_NO_POSITION = 1u << 2;
constexpr uint32_t XPDR_STATUS_WAITING = 1u << 3;   // starting up
constexpr uint32_t XPDR_STATUS_MAINTENANCE = 1u << 4;
constexpr uint32_t XPDR_STATUS_RESTART = 1u << 6;
constexpr uint32_t XPDR_STATUS_FAULT = 1u << 7;

uint32_t dev_xpdr_status();            // the condition bits (0 unless the simulation is told otherwise)
uint8_t dev_xpdr_mode();               // 0 standby, 1 on, 2 altitude reporting
void dev_xpdr_mode_set(uint8_t mode);
int32_t dev_squawk();                  // decimal digits are the four code digits
void dev_squawk_set(int32_t code);
int32_t dev_vfr_code();                // 1200 unless the simulation is told otherwise
void dev_ident_start();                // 18-second IDENT unless one runs
bool dev_ident_active();
bool dev_xpdr_replying();              // true unless the simulation is told otherwise
int32_t dev_nic();                     // 8
int32_t dev_nacp();                    // 10
const char* dev_flight_id();           // up to 8 characters, NUL-terminated
void dev_flight_id_set(const char* text); // at most 8 characters; trailing blanks removed
// The identification the transponder keeps through a power cycle (the
// ResumeStore's words, as dev_init restores them): up to the first
// character that is not A..Z, 0..9 or a blank, NUL-terminated.
std::array<char, 9> dev_xpdr_kept_flight_id();
// A code a transponder takes: 0..7777 with every decimal digit 0..7.
bool dev_squawk_code_valid(int32_t code);
// The code the transponder kept through a power cycle, when it kept one it
// can take.
bool dev_xpdr_kept_squawk(int32_t* code);
const char* dev_tail_number();         // "N123"

// The simulated transponder keeps its status word at 0, its VFR code at 1200
// and always replies. Tests and developers set other conditions to reach the
// other paths of the control head; dev_init restores the defaults.
void dev_xpdr_sim_set_status(uint32_t status);
void dev_xpdr_sim_set_vfr_code(int32_t code);
void dev_xpdr_sim_set_replying(bool replying);

// The simulated transponder's record of the commands it received, so that a
// test sees what the control head sent and in which order. It keeps the most
// recent DEV_XPDR_LOG_SIZE commands: when it is full the oldest falls out,
// and dev_xpdr_log_total still counts every command. dev_init empties it.
enum class XpdrCommand : uint8_t {
    SQUAWK,      // dev_squawk_set: value is the code
    MODE,        // dev_xpdr_mode_set: value is the mode
    IDENT,       // dev_ident_start: value 1 when it started a countdown, 0 when one ran
    FLIGHT_ID,   // dev_flight_id_set: text is the identification as stored
};
struct XpdrCall {
    XpdrCommand command = XpdrCommand::SQUAWK;
    int32_t value = 0;
    char text[9] = {};
};
constexpr size_t DEV_XPDR_LOG_SIZE = 64;
size_t dev_xpdr_log_count();                 // commands kept, at most DEV_XPDR_LOG_SIZE
const XpdrCall& dev_xpdr_log_entry(size_t i); // 0 the oldest kept; an empty call outside the count
uint32_t dev_xpdr_log_total();               // every command since dev_init or the last clear
void dev_xpdr_log_clear();

// The transponder's own GPS fix, read by the GPS navigation store's
// transponder input. The simulated transponder has no fix: false and 0.0.
bool dev_xpdr_gps_fix_valid();
float dev_xpdr_gps_ground_speed();     // knots
float dev_xpdr_gps_magvar();           // degrees, west negative
float dev_xpdr_gps_true_track();       // degrees true
float dev_xpdr_gps_latitude();         // degrees, south negative
float dev_xpdr_gps_longitude();        // degrees, west negative
float dev_xpdr_gps_altitude();         // feet
