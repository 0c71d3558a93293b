#include "flightdata/magnetometer.h"

#include <array>
#include <cmath>

#include "device/param_store.h"
#include "device/sim_devices.h"
#include "flightdata/field_reference.h"
#include "flightdata/wmm.h"
#include "gps/gps_nav_store.h"
#include "traffic/traffic_store.h"
#include "util/trig.h"
#include "util/vec_math.h"

namespace {

// CalStore words of the magnetometer calibration. Offsets and scales are
// held x 100000, angles and the field strength x 10.
constexpr CalIndex CAL_INT_OFFSET_X{1};
constexpr CalIndex CAL_INT_OFFSET_Y{2};
constexpr CalIndex CAL_INT_OFFSET_Z{3};
constexpr CalIndex CAL_INT_SCALE_X{4};   // diagonal of the 3x3 block 4..12
constexpr CalIndex CAL_INT_SCALE_Y{8};
constexpr CalIndex CAL_INT_SCALE_Z{12};
// 15..17, the installer's entries, are declared in magnetometer.h.
constexpr CalIndex CAL_MOUNT_PITCH{18};
constexpr CalIndex CAL_MOUNT_ROLL{19};
// 20 and 21, the field reference, are declared in field_reference.h.
constexpr CalIndex CAL_REM_OFFSET_X{22};
constexpr CalIndex CAL_REM_OFFSET_Y{23};
constexpr CalIndex CAL_REM_OFFSET_Z{24};
constexpr CalIndex CAL_REM_SCALE_X{25};
constexpr CalIndex CAL_REM_SCALE_Y{26};
constexpr CalIndex CAL_REM_SCALE_Z{27};

constexpr float CAL_UNIT = 100000.0f;
// A stored offset beyond 800 uT is no offset at all; only a set with all
// three beyond it means "never calibrated".
constexpr int32_t OFFSET_UNSET = 80000000;
// A scale beyond 4 (or of 0) cannot come from a calibration.
constexpr float SCALE_MAX = 4.0f;

constexpr float DEFAULT_FIELD_UT = FIELD_REF_DEFAULT_UT;
// The date the installer's field reference is computed for.
constexpr float FIELD_REF_YEAR = 2022.0f;
constexpr float FIELD_SQ_UT2 = 2500.0f;  // 50^2: the internal unit's vertical from the other two
constexpr float RAD_TO_DEG = 57.29578f;

// AID MODE values.
constexpr uint8_t AID_NONE = 0;
constexpr uint8_t AID_MAG1 = 1;
constexpr uint8_t AID_MAG2 = 2;
constexpr uint8_t AID_ZRMAG = 3;

constexpr int32_t MISSES_BEFORE_AID_DROP = 5;
constexpr int SAMPLE_COUNT = 5;
constexpr int CHANGE_COUNT = 50;
constexpr float STEADY_MEAN_DEG = 0.125f;
constexpr float STEADY_MEAN_ABS_DEG = 0.75f;

using MagAxisReader = float (*)();

struct MagCalibration {
    float offset_x = 0.0f;
    float offset_y = 0.0f;
    float offset_z = 0.0f;
    float scale_x = 1.0f;
    float scale_y = 1.0f;
    float scale_z = 1.0f;
    float mount_roll = 0.0f;
    float mount_pitch = 0.0f;
    float mount_yaw = 0.0f;
    Mat3 mount_matrix{};
    bool calibrated = false;
    float field_ref_ut = DEFAULT_FIELD_UT;
    uint8_t field_source = 0;  // 0 default, 1 GPS with the model, 2 entered
};

struct MagHeadingState {
    float mag_heading = 0.0f;  // -180..+180
    bool heading_valid = false;
    int32_t miss_count = 0;
    std::array<float, SAMPLE_COUNT> sample_x{};
    std::array<float, SAMPLE_COUNT> sample_y{};
    std::array<float, SAMPLE_COUNT> sample_z{};
    int32_t sample_index = 0;
    bool samples_full = false;
    float prev_avg_heading = 0.0f;
    float heading_change = 0.0f;
    std::array<float, CHANGE_COUNT> change_history{};
    uint8_t change_index = 0;
    bool changes_full = false;
    float change_mean = 0.0f;
    float change_mean_abs = 0.0f;
    bool steady_known = false;
    bool steady = false;
    float level_x = 0.0f;
    float level_y = 0.0f;
    float level_z = 0.0f;
    std::array<MagAxisReader, 3> source_axis{dev_mag_x, dev_mag_y, dev_mag_z};
};

struct MagnetometerState {
    MagCalibration cal{};
    MagHeadingState hdg{};
    // The magnetometer whose readings and calibration are in use: the remote
    // ZR-Mag, or the internal one.
    bool source_remote = false;
};

MagnetometerState s_mag;

bool offset_unset(int32_t stored) { return stored > OFFSET_UNSET || stored < -OFFSET_UNSET; }

bool scale_unusable(float s) { return std::fabs(s) > SCALE_MAX || s == 0.0f; }

void rebuild_mount_matrix() {
    MagCalibration& c = s_mag.cal;
    rotation_from_angles(c.mount_matrix, c.mount_roll, c.mount_pitch, c.mount_yaw);
}

// Five raw readings averaged, then fifty changes of the averaged heading:
// steady when they neither drift (mean) nor wander (mean of magnitudes).
void steadiness_monitor(float x, float y, float z) {
    MagHeadingState& h = s_mag.hdg;
    h.sample_x[h.sample_index] = x;
    h.sample_y[h.sample_index] = y;
    h.sample_z[h.sample_index] = z;
    if (++h.sample_index > SAMPLE_COUNT - 1) {
        h.sample_index = 0;
        h.samples_full = true;
    }
    if (!h.samples_full) return;

    float sx = 0.0f, sy = 0.0f, sz = 0.0f;
    for (int i = 0; i < SAMPLE_COUNT; ++i) {
        sx += h.sample_x[i];
        sy += h.sample_y[i];
        sz += h.sample_z[i];
    }
    const float avg_heading = mag_tilt_heading(sx / SAMPLE_COUNT, sy / SAMPLE_COUNT, sz / SAMPLE_COUNT,
                                               dev_pitch(), dev_roll());

    float change = avg_heading - h.prev_avg_heading;
    if (change >= 180.0f) {
        change -= 360.0f;
    } else if (change <= -180.0f) {
        change += 360.0f;
    }
    h.heading_change = change;
    h.change_history[h.change_index] = change;
    if (++h.change_index >= CHANGE_COUNT) {
        h.change_index = 0;
        h.changes_full = true;
    }

    if (h.changes_full) {
        float sum = 0.0f, sum_abs = 0.0f;
        for (float c : h.change_history) {
            sum += c;
            sum_abs += std::fabs(c);
        }
        h.change_mean = sum / CHANGE_COUNT;
        h.change_mean_abs = sum_abs / CHANGE_COUNT;
        h.steady = std::fabs(h.change_mean) < STEADY_MEAN_DEG && h.change_mean_abs < STEADY_MEAN_ABS_DEG;
        h.steady_known = true;
        report_heading_steady(h.steady);
    }
    h.prev_avg_heading = avg_heading;
}

bool latitude_usable(float lat) { return lat >= -90.0f && lat <= 90.0f; }

// Own position for the field reference: the serial GPS when it has one, else
// the link ownship with a 3-D fix and a position in its record.
bool field_ref_position(float* lat, float* lon) {
    if (gps_nav_position_valid() && latitude_usable(gps_nav_latitude_deg()) &&
        std::isfinite(gps_nav_longitude_deg())) {
        *lat = gps_nav_latitude_deg();
        *lon = gps_nav_longitude_deg();
        return true;
    }
    if (ownship_gps_3d()) {
        const TrafficRecord& own = ownship();
        const float own_lat = static_cast<float>(own.latitude) / 10000000.0f;
        if ((own.valid_flags & TRF_POSITION) != 0 && latitude_usable(own_lat)) {
            *lat = own_lat;
            *lon = static_cast<float>(own.longitude) / 10000000.0f;
            return true;
        }
    }
    return false;
}

// A finished compass calibration: on success its offsets and scales are the
// calibration from now on, stored under the magnetometer in use; a failure
// leaves the calibration in use, and the heading it gives, as they were.
void calibration_commit(const MagCalResult& r) {
    MagCalibration& c = s_mag.cal;
    if (!r.success) return;
    const bool remote = s_mag.source_remote;
    const CalIndex offsets[3] = {remote ? CAL_REM_OFFSET_X : CAL_INT_OFFSET_X, remote ? CAL_REM_OFFSET_Y : CAL_INT_OFFSET_Y,
                                 remote ? CAL_REM_OFFSET_Z : CAL_INT_OFFSET_Z};
    const CalIndex scales[3] = {remote ? CAL_REM_SCALE_X : CAL_INT_SCALE_X, remote ? CAL_REM_SCALE_Y : CAL_INT_SCALE_Y,
                                remote ? CAL_REM_SCALE_Z : CAL_INT_SCALE_Z};
    // The result is known to fit: truncated toward zero, as stored. What is
    // used from now on is what was stored, as the next start loads it, so a
    // restart gives the very same heading.
    float* const offset_in_use[3] = {&c.offset_x, &c.offset_y, &c.offset_z};
    float* const scale_in_use[3] = {&c.scale_x, &c.scale_y, &c.scale_z};
    for (int i = 0; i < 3; ++i) {
        cal_set(offsets[i], static_cast<int32_t>(r.offset[i] * CAL_UNIT));
        cal_set(scales[i], static_cast<int32_t>(r.scale[i] * CAL_UNIT));
        *offset_in_use[i] = static_cast<float>(cal_get(offsets[i])) / CAL_UNIT;
        *scale_in_use[i] = static_cast<float>(cal_get(scales[i])) / CAL_UNIT;
    }
    c.calibrated = true;
}

// Readings, calibration and mounting of the magnetometer SERIAL 4 names,
// from the CalStore, onto a fresh state.
void load_source() {
    s_mag = MagnetometerState{};
    MagCalibration& c = s_mag.cal;
    MagHeadingState& h = s_mag.hdg;

    const bool remote = remote_mag_configured();
    s_mag.source_remote = remote;
    int32_t stored_offset[3];
    if (remote) {
        stored_offset[0] = cal_get(CAL_REM_OFFSET_X);
        stored_offset[1] = cal_get(CAL_REM_OFFSET_Y);
        stored_offset[2] = cal_get(CAL_REM_OFFSET_Z);
        h.source_axis = {dev_remote_mag_x, dev_remote_mag_y, dev_remote_mag_z};
        c.scale_x = static_cast<float>(cal_get(CAL_REM_SCALE_X)) / CAL_UNIT;
        c.scale_y = static_cast<float>(cal_get(CAL_REM_SCALE_Y)) / CAL_UNIT;
        c.scale_z = static_cast<float>(cal_get(CAL_REM_SCALE_Z)) / CAL_UNIT;
        c.mount_pitch = static_cast<float>(cal_get(CAL_MOUNT_PITCH)) / 10.0f;
        c.mount_roll = static_cast<float>(cal_get(CAL_MOUNT_ROLL)) / 10.0f;
        c.mount_yaw = static_cast<float>(cal_get(CAL_MOUNT_YAW)) / 10.0f;
        rebuild_mount_matrix();
        c.field_source = cal_get_byte(CAL_FIELD_SOURCE);
        c.field_ref_ut = field_ref_from_store();
    } else {
        stored_offset[0] = cal_get(CAL_INT_OFFSET_X);
        stored_offset[1] = cal_get(CAL_INT_OFFSET_Y);
        stored_offset[2] = cal_get(CAL_INT_OFFSET_Z);
        h.source_axis = {dev_mag_x, dev_mag_y, dev_mag_z};
        c.scale_x = static_cast<float>(cal_get(CAL_INT_SCALE_X)) / CAL_UNIT;
        c.scale_y = static_cast<float>(cal_get(CAL_INT_SCALE_Y)) / CAL_UNIT;
        c.scale_z = static_cast<float>(cal_get(CAL_INT_SCALE_Z)) / CAL_UNIT;
        // A scale that no calibration can produce (an empty store holds 0)
        // would flatten the readings; run the internal unit unscaled instead.
        if (scale_unusable(c.scale_x) || scale_unusable(c.scale_y) || scale_unusable(c.scale_z)) {
            c.scale_x = c.scale_y = c.scale_z = 1.0f;
        }
        c.mount_roll = c.mount_pitch = c.mount_yaw = 0.0f;
        rebuild_mount_matrix();
    }

    c.calibrated = !(offset_unset(stored_offset[0]) && offset_unset(stored_offset[1]) &&
                     offset_unset(stored_offset[2]));
    if (c.calibrated) {
        c.offset_x = static_cast<float>(stored_offset[0]) / CAL_UNIT;
        c.offset_y = static_cast<float>(stored_offset[1]) / CAL_UNIT;
        c.offset_z = static_cast<float>(stored_offset[2]) / CAL_UNIT;
    }
    if (remote && (scale_unusable(c.scale_x) || scale_unusable(c.scale_y) || scale_unusable(c.scale_z))) {
        c.calibrated = false;
    }
}

}  // namespace

void mag_setup() {
    load_source();
    compass_cal_init();
}

void mag_source_follow() {
    if (remote_mag_configured() == s_mag.source_remote) return;
    // Another magnetometer: its own calibration and a heading of its own. A
    // calibration under way was collecting the other unit's readings, and
    // would store them under this one's words.
    if (mag_cal_state() != MAG_CAL_IDLE) mag_cal_cancel();
    load_source();
}

bool mag_source_remote() { return s_mag.source_remote; }

void mag_mount_set_yaw() {
    // The same sign as the start-up load and the installation take it: the
    // yaw an installer enters turns the mounting now as after a restart.
    s_mag.cal.mount_yaw = static_cast<float>(cal_get(CAL_MOUNT_YAW)) / 10.0f;
    rebuild_mount_matrix();
}

void magnetometer_task() {
    mag_source_follow();
    MagHeadingState& h = s_mag.hdg;
    const bool use_internal = internal_mag_available() && param_get_byte(PARAM_AID_MODE) != AID_ZRMAG;
    const bool remote_ok = remote_mag_available();

    const float x = h.source_axis[0]();
    const float y = h.source_axis[1]();
    const float z = h.source_axis[2]();

    if (!use_internal && !remote_ok) {
        h.miss_count += 1;
        h.heading_valid = false;
        h.mag_heading = 0.0f;
        // Nothing to aid with: a magnetic aiding choice without any
        // magnetometer goes back to NONE (the installer menu sees the store
        // change and shows it).
        const uint8_t aid = param_get_byte(PARAM_AID_MODE);
        if (!remote_mag_configured() && !internal_mag_fitted() && h.miss_count >= MISSES_BEFORE_AID_DROP &&
            (aid == AID_MAG1 || aid == AID_MAG2)) {
            param_set(PARAM_AID_MODE, AID_NONE);
        }
    } else {
        h.miss_count = 0;
        if (mag_cal_collecting()) {
            if (mag_cal_method() == MAG_CAL_ROSE) {
                // The compass rose sums the readings in the instrument's axes.
                float mounted[3];
                mag_mount_apply(x, y, z, mounted);
                rose_collect(mounted[0], mounted[1], mounted[2]);
            } else {
                turn_collect(x, y, z);
            }
        }
        if (s_mag.cal.calibrated) {
            const bool remote_attitude = remote_mag_available();
            const float roll = remote_attitude ? dev_remote_roll() : dev_roll();
            const float pitch = remote_attitude ? dev_remote_pitch() : dev_pitch();
            h.mag_heading = mag_tilt_heading(x, y, z, pitch, roll);
            h.heading_valid = true;
            if (use_internal && !remote_mag_configured()) {
                steadiness_monitor(x, y, z);
            }
        }
        // Without a calibration nothing is computed: the heading stays
        // invalid (it was cleared when the calibration went).
    }

    if (mag_cal_state() != MAG_CAL_IDLE) {
        if (mag_cal_method() == MAG_CAL_ROSE) {
            rose_step();
        } else {
            turn_step();
        }
        MagCalResult result;
        if (mag_cal_result_take(&result)) calibration_commit(result);
    }
}

float mag_tilt_heading(float x, float y, float z, float pitch, float roll) {
    const MagCalibration& c = s_mag.cal;
    MagHeadingState& h = s_mag.hdg;

    Vec3 raw{x, y, z};
    if (remote_mag_configured() && remote_mag_available()) {
        Vec3 mounted;
        mat3_mul_vec(mounted, c.mount_matrix, raw);
        raw = mounted;
    }
    Vec3 cal{(raw.x - c.offset_x) * c.scale_x, (raw.y - c.offset_y) * c.scale_y,
             (raw.z - c.offset_z) * c.scale_z};
    // The internal unit's vertical axis is unreliable; take it from the
    // horizontal two and a 50 uT field.
    if (internal_mag_fitted() && !remote_mag_configured()) {
        cal.z = std::sqrt(std::fmax(0.0f, FIELD_SQ_UT2 - cal.x * cal.x - cal.y * cal.y));
    }

    Vec3 level;
    const float heading = level_heading_deg(cal, roll, pitch, &level);
    h.level_x = level.x;
    h.level_y = level.y;
    h.level_z = level.z;
    return heading;
}

float mag_heading_deg() { return wrap_positive(s_mag.hdg.mag_heading, 360); }
float mag_heading_raw() { return s_mag.hdg.mag_heading; }
bool mag_heading_valid() { return s_mag.hdg.heading_valid; }
bool mag_steady_known() { return s_mag.hdg.steady_known; }
bool mag_heading_steady() { return s_mag.hdg.steady; }

float mag_offset_x() { return s_mag.cal.offset_x; }
float mag_offset_y() { return s_mag.cal.offset_y; }
float mag_offset_z() { return s_mag.cal.offset_z; }
float mag_scale_x() { return s_mag.cal.scale_x; }
float mag_scale_y() { return s_mag.cal.scale_y; }
float mag_scale_z() { return s_mag.cal.scale_z; }
float mag_mount_roll() { return s_mag.cal.mount_roll; }
float mag_mount_pitch() { return s_mag.cal.mount_pitch; }
float mag_mount_yaw() { return s_mag.cal.mount_yaw; }
float mag_level_x() { return s_mag.hdg.level_x; }
float mag_level_y() { return s_mag.hdg.level_y; }
float mag_level_z() { return s_mag.hdg.level_z; }
float mag_field_ref_ut() { return s_mag.cal.field_ref_ut; }
uint8_t mag_field_source() { return s_mag.cal.field_source; }
bool mag_calibrated() { return s_mag.cal.calibrated; }

void mag_raw_reading(float out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = s_mag.hdg.source_axis[i]();
}

bool mag_field_ref_position_known() {
    float lat = 0.0f;
    float lon = 0.0f;
    return field_ref_position(&lat, &lon);
}

void mag_set_offsets(float x, float y, float z) {
    s_mag.cal.offset_x = x;
    s_mag.cal.offset_y = y;
    s_mag.cal.offset_z = z;
}

void mag_set_scales(float x, float y, float z) {
    s_mag.cal.scale_x = x;
    s_mag.cal.scale_y = y;
    s_mag.cal.scale_z = z;
}

void mag_set_calibrated(bool calibrated) {
    s_mag.cal.calibrated = calibrated;
    // Without a calibration there is no heading: the last one is not shown
    // as valid while nothing computes it.
    if (!calibrated) s_mag.hdg.heading_valid = false;
}

void mag_set_mount(float roll, float pitch, float yaw) {
    s_mag.cal.mount_roll = roll;
    s_mag.cal.mount_pitch = pitch;
    s_mag.cal.mount_yaw = yaw;
    rebuild_mount_matrix();
}

void mag_mount_from_level() {
    // The installer's measured attitude of the remote unit (tenths of a
    // degree) less the attitude the instrument's accelerometer reads.
    const float ax = dev_accel_x();
    const float ay = dev_accel_y();
    const float az = dev_accel_z();
    MagCalibration& c = s_mag.cal;
    c.mount_roll = static_cast<float>(cal_get(CAL_MEASURED_ROLL)) / 10.0f - trig_atan2(ay, az) * RAD_TO_DEG;
    c.mount_pitch = static_cast<float>(cal_get(CAL_MEASURED_PITCH)) / 10.0f -
                    trig_atan2(-ax, std::sqrt(ay * ay + az * az)) * RAD_TO_DEG;
    c.mount_yaw = static_cast<float>(cal_get(CAL_MOUNT_YAW)) / 10.0f;
    cal_set(CAL_MOUNT_PITCH, static_cast<int32_t>(c.mount_pitch * 10.0f));
    cal_set(CAL_MOUNT_ROLL, static_cast<int32_t>(c.mount_roll * 10.0f));
    // The mounting in use is the one stored (tenths, truncated), as the next
    // start loads it: the heading does not move at a restart.
    c.mount_pitch = static_cast<float>(cal_get(CAL_MOUNT_PITCH)) / 10.0f;
    c.mount_roll = static_cast<float>(cal_get(CAL_MOUNT_ROLL)) / 10.0f;
    rebuild_mount_matrix();
}

void mag_mount_apply(float x, float y, float z, float out[3]) {
    Vec3 v{x, y, z};
    Vec3 r;
    mat3_mul_vec(r, s_mag.cal.mount_matrix, v);
    out[0] = r.x;
    out[1] = r.y;
    out[2] = r.z;
}

void mag_set_field_ref(float field_ref_ut) { s_mag.cal.field_ref_ut = field_ref_ut; }

bool mag_field_ref_model(float* out_ut) {
    float lat = 0.0f;
    float lon = 0.0f;
    if (!field_ref_position(&lat, &lon)) return false;
    *out_ut = wmm_point(lat, lon, FIELD_REF_YEAR).total / 1000.0f;
    return true;
}

bool mag_field_ref_update() {
    MagCalibration& c = s_mag.cal;
    c.field_source = cal_get_byte(CAL_FIELD_SOURCE);
    switch (c.field_source) {
    case FIELD_FROM_GPS_WMM:
        // No position: the reference stays as it was.
        if (!mag_field_ref_model(&c.field_ref_ut)) return false;
        cal_set(CAL_FIELD_REF, static_cast<int32_t>(std::lround(c.field_ref_ut * 10.0f)));
        return true;
    case FIELD_FROM_USER:
        // An entry outside what the installer can enter is refused, and the
        // reference stays as it was.
        return field_ref_stored(FIELD_FROM_USER, &c.field_ref_ut);
    default:
        c.field_ref_ut = DEFAULT_FIELD_UT;
        return true;
    }
}
