#include "flightdata/compass_cal.h"

#include <array>
#include <cfloat>
#include <cmath>

#include "device/sim_devices.h"
#include "flightdata/field_reference.h"
#include "util/trig.h"
#include "util/vec_math.h"

namespace {

constexpr float RAD_TO_DEG = 57.29578f;
// The CalStore keeps offsets and scales x 100000 in 32-bit integers.
constexpr float CAL_UNIT = 100000.0f;
constexpr float INT32_LIMIT = 2147483648.0f;   // 2^31
// A scale beyond 4 is one the start-up load refuses.
constexpr float SCALE_MAX = 4.0f;

// A turn bound that is not set yet.
constexpr float NOT_SET = FLT_MAX;
// A heading step this large between two runs (200 ms) is the heading passing
// north, not a turn.
constexpr float WRAP_JUMP_DEG = 270.0f;

// Compass rose: the averaged X component must spread at least this far over
// the twelve sectors, or the aircraft was not really turned.
constexpr float ROSE_MIN_SPREAD_UT = 8.333333f;
// Starting bounds of the averaged X component, and the floor of the
// largest deviations dx and dy.
constexpr float ROSE_X_MIN_START = 400.0f;
constexpr float ROSE_X_MAX_START = -400.0f;
constexpr float ROSE_DEVIATION_FLOOR = -50.0f;

// Turning method: 50^2, the field the internal unit's vertical is worked out
// from.
constexpr float FIELD_SQ_UT2 = 2500.0f;
constexpr float DEG_TO_RAD = 1.0f / RAD_TO_DEG;

struct CompassRoseSector {
    int32_t sector_heading = 0;   // degrees: 0, 30, ..., 330
    float sum_mag_x = 0.0f;       // sums of the mounted readings; averages after computing
    float sum_mag_y = 0.0f;
    float sum_mag_z = 0.0f;
    int32_t sample_count = 0;
    float sum_acc_x = 0.0f;       // accelerometer sums; averages after computing
    float sum_acc_y = 0.0f;
    float sum_acc_z = 0.0f;
    float sum_pitch = 0.0f;       // device attitude sums; averages after computing
    float sum_roll = 0.0f;
    bool sector_active = false;   // readings are being taken
    int32_t samples_left = COMPASS_ROSE_SAMPLES;
};

struct CompassRoseTable {
    std::array<CompassRoseSector, COMPASS_ROSE_SECTORS> sectors{};
    int32_t current_sector = COMPASS_ROSE_SECTORS - 1;
    // Each sector's averaged field turned into the level frame. A sector whose
    // attitude cannot be worked out keeps what it held before.
    std::array<Vec3, COMPASS_ROSE_SECTORS> level_vectors{};
};

// The turning method checks its result against the gyro: one reading of
// the circles for every 10 degrees of heading, with the attitude and the
// gyro heading it was taken at.
constexpr int TURN_CHECK_BINS = 36;
struct TurnCheckReading {
    Vec3 raw;
    float roll = 0.0f, pitch = 0.0f;
    float gyro_heading = 0.0f;
    bool taken = false;
};

struct TurnCalTracker {
    std::array<TurnCheckReading, TURN_CHECK_BINS> check{};
    float min_x = FLT_MAX, max_x = -FLT_MAX;
    float min_y = FLT_MAX, max_y = -FLT_MAX;
    float min_z = FLT_MAX, max_z = -FLT_MAX;
    float centre_x = 0.0f, centre_y = 0.0f, centre_z = 0.0f;
    float turn_min = NOT_SET;     // extremes of the unwrapped heading in this turn
    float turn_max = NOT_SET;
    float turn_prev = NOT_SET;    // the previous device heading
    float turn_unwrap = 0.0f;     // multiple of 360 added to the device heading
    int32_t countdown = TURN_CAL_RUNS;
    uint32_t turns_left = TURN_CAL_TURNS;
};

struct MagCalControl {
    int32_t cal_state = MAG_CAL_IDLE;
    int32_t cal_method = MAG_CAL_ROSE;
    bool collecting = false;
    bool result_ready = false;
    MagCalResult result{};
    float heading_error_deg = -1.0f;  // the turning method's last check; -1 none
};

struct CompassCal {
    MagCalControl control{};
    CompassRoseTable rose{};
    TurnCalTracker turn{};
};

CompassCal s_cal;

void rose_table_start() {
    CompassRoseTable& t = s_cal.rose;
    t.current_sector = COMPASS_ROSE_SECTORS - 1;
    for (int k = 0; k < COMPASS_ROSE_SECTORS; ++k) {
        t.sectors[k] = CompassRoseSector{};
        t.sectors[k].sector_heading = 30 * k;
    }
}

void finish(bool success, const MagCalResult& result) {
    MagCalControl& c = s_cal.control;
    c.collecting = false;
    c.result = result;
    c.result.success = success;
    c.result_ready = true;
    c.cal_state = success ? MAG_CAL_DONE : MAG_CAL_FAILED;
}

bool storable(float v) {
    if (!std::isfinite(v)) return false;
    const float stored = std::trunc(v * CAL_UNIT);
    return stored >= -INT32_LIMIT && stored < INT32_LIMIT;
}

// Offsets and scales the magnetometer can use and the CalStore can hold.
bool result_usable(const MagCalResult& r) {
    for (int i = 0; i < 3; ++i) {
        if (!storable(r.offset[i]) || !storable(r.scale[i])) return false;
        if (r.scale[i] == 0.0f || std::fabs(r.scale[i]) > SCALE_MAX) return false;
    }
    return true;
}

// The twelve averaged sectors worked out into offsets and scales.
bool rose_compute(MagCalResult* out) {
    CompassRoseTable& t = s_cal.rose;
    float sum_x = 0.0f;
    float min_x = ROSE_X_MIN_START;
    float max_x = ROSE_X_MAX_START;
    for (CompassRoseSector& s : t.sectors) {
        if (s.sample_count <= 0) return false;   // a sector never visited
        const float n = static_cast<float>(s.sample_count);
        s.sum_mag_x /= n;
        s.sum_mag_y /= n;
        s.sum_mag_z /= n;
        s.sum_acc_x /= n;
        s.sum_acc_y /= n;
        s.sum_acc_z /= n;
        s.sum_pitch /= n;
        s.sum_roll /= n;
        sum_x += s.sum_mag_x;
        min_x = std::fmin(min_x, s.sum_mag_x);
        max_x = std::fmax(max_x, s.sum_mag_x);
    }

    // Each sector levelled by the attitude its accelerometer readings give.
    for (int k = 0; k < COMPASS_ROSE_SECTORS; ++k) {
        const CompassRoseSector& s = t.sectors[k];
        const float roll = trig_atan2(s.sum_acc_y, s.sum_acc_z) * RAD_TO_DEG;
        const float pitch =
            trig_atan(-s.sum_acc_x / std::sqrt(s.sum_acc_y * s.sum_acc_y + s.sum_acc_z * s.sum_acc_z)) * RAD_TO_DEG;
        if (std::isnan(roll) || std::isnan(pitch)) continue;
        Mat3 tilt;
        rotation_from_angles(tilt, roll, pitch, 0.0f);
        mat3_mul_vec(t.level_vectors[k], tilt, Vec3{s.sum_mag_x, s.sum_mag_y, s.sum_mag_z});
    }

    float offset_x = 0.0f;
    float offset_y = 0.0f;
    for (const Vec3& v : t.level_vectors) {
        offset_x += v.x;
        offset_y += v.y;
    }
    offset_x /= COMPASS_ROSE_SECTORS;
    offset_y /= COMPASS_ROSE_SECTORS;

    // The largest signed deviations from the centre in X and Y; the smaller
    // axis is stretched to match the larger.
    float dx = ROSE_DEVIATION_FLOOR;
    float dy = ROSE_DEVIATION_FLOOR;
    for (const Vec3& v : t.level_vectors) {
        dx = std::fmax(dx, v.x - offset_x);
        dy = std::fmax(dy, v.y - offset_y);
    }
    float scale_x = 1.0f;
    float scale_y = 1.0f;
    if (dy > dx) {
        scale_x = dy / dx;
    } else {
        scale_y = dx / dy;
    }

    if (sum_x == 0.0f || max_x - min_x < ROSE_MIN_SPREAD_UT) return false;

    // The vertical offset: what each levelled sector reads on Z beyond the
    // vertical the reference field leaves beside its horizontal part. A
    // sector whose horizontal part alone exceeds the reference has no such
    // vertical and adds nothing.
    const float field = field_ref_from_store();
    float sum_z = 0.0f;
    for (const Vec3& v : t.level_vectors) {
        const float hx = scale_x * (v.x - offset_x);
        const float hy = scale_y * (v.y - offset_y);
        const float vertical_sq = field * field - hx * hx - hy * hy;
        if (vertical_sq >= 0.0f) sum_z += v.z - std::sqrt(vertical_sq);
    }
    const float offset_z = sum_z / COMPASS_ROSE_SECTORS;

    *out = MagCalResult{};
    out->offset[0] = offset_x;
    out->offset[1] = offset_y;
    out->offset[2] = offset_z;
    out->scale[0] = scale_x;
    out->scale[1] = scale_y;
    out->scale[2] = 1.0f;
    return result_usable(*out);
}

// A cancel request of either method: idle on this run. True when it was one.
bool cancel_step() {
    MagCalControl& c = s_cal.control;
    if (c.cal_state != MAG_CAL_CANCEL) return false;
    c.collecting = false;
    c.cal_state = MAG_CAL_IDLE;
    return true;
}

float axis_min(float bound, float v) { return bound < v ? bound : v; }
float axis_max(float bound, float v) { return bound > v ? bound : v; }

}  // namespace

void compass_cal_init() {
    s_cal = CompassCal{};
    rose_table_start();
}

void mag_cal_set_method(int32_t method) {
    if (method == MAG_CAL_ROSE || method == MAG_CAL_TURNING) s_cal.control.cal_method = method;
}

int32_t mag_cal_method() { return s_cal.control.cal_method; }

void mag_cal_start() {
    if (s_cal.control.cal_state == MAG_CAL_IDLE) s_cal.control.cal_state = MAG_CAL_START;
}

void mag_cal_cancel() {
    if (s_cal.control.cal_state != MAG_CAL_IDLE) s_cal.control.cal_state = MAG_CAL_CANCEL;
    s_cal.control.collecting = false;
}

int32_t mag_cal_state() { return s_cal.control.cal_state; }
bool mag_cal_collecting() { return s_cal.control.collecting; }

int32_t mag_cal_progress() {
    const TurnCalTracker& t = s_cal.turn;
    int32_t turns = static_cast<int32_t>((TURN_CAL_TURNS - t.turns_left) * 100 / TURN_CAL_TURNS);
    if (t.turn_min != NOT_SET && t.turn_max != NOT_SET) {
        turns += static_cast<int32_t>(std::trunc((t.turn_max - t.turn_min) * 100.0f / 360.0f * 0.25f));
    }
    const int32_t time = (TURN_CAL_RUNS - t.countdown) * 100 / TURN_CAL_RUNS;
    return turns > time ? turns : time;
}

void compass_rose_next() {
    CompassRoseTable& t = s_cal.rose;
    t.current_sector = (t.current_sector + 1) % COMPASS_ROSE_SECTORS;
    t.sectors[t.current_sector].sector_active = true;
}

int32_t compass_rose_heading() { return s_cal.rose.sectors[s_cal.rose.current_sector].sector_heading; }

int32_t compass_rose_next_heading() {
    return s_cal.rose.sectors[(s_cal.rose.current_sector + 1) % COMPASS_ROSE_SECTORS].sector_heading;
}

bool compass_rose_active() { return s_cal.rose.sectors[s_cal.rose.current_sector].sector_active; }

int32_t compass_rose_sectors_left() {
    int32_t left = 0;
    for (const CompassRoseSector& s : s_cal.rose.sectors) left += s.samples_left != 0 ? 1 : 0;
    return left;
}

void rose_collect(float x, float y, float z) {
    CompassRoseSector& s = s_cal.rose.sectors[s_cal.rose.current_sector];
    if (!s.sector_active) return;
    if (s.samples_left > 0) {
        s.sum_mag_x += x;
        s.sum_mag_y += y;
        s.sum_mag_z += z;
        s.sum_acc_x += dev_accel_x();
        s.sum_acc_y += dev_accel_y();
        s.sum_acc_z += dev_accel_z();
        s.sum_pitch += dev_pitch();
        s.sum_roll += dev_roll();
        s.sample_count += 1;
        s.samples_left -= 1;
    }
    if (s.samples_left == 0) s.sector_active = false;
}

void rose_step() {
    MagCalControl& c = s_cal.control;
    if (cancel_step()) return;
    switch (c.cal_state) {
    case MAG_CAL_START:
        if (!remote_mag_available() && !internal_mag_available()) {
            finish(false, MagCalResult{});
            return;
        }
        rose_table_start();
        c.cal_state = MAG_CAL_COLLECTING;
        break;
    case MAG_CAL_COLLECTING: {
        c.collecting = true;
        CompassRoseSector& last = s_cal.rose.sectors[COMPASS_ROSE_SECTORS - 1];
        if (s_cal.rose.current_sector == COMPASS_ROSE_SECTORS - 1 && last.samples_left == 0) {
            c.collecting = false;
            last.sector_active = false;
            c.cal_state = MAG_CAL_COMPUTING;
        }
        break;
    }
    case MAG_CAL_COMPUTING: {
        MagCalResult r;
        const bool ok = rose_compute(&r);
        report_cal_status(0, ok ? 1 : 0);
        finish(ok, r);
        break;
    }
    default:   // idle, done and failed stay
        break;
    }
}

void turn_collect(float x, float y, float z) {
    TurnCalTracker& t = s_cal.turn;
    {
        const float gyro = wrap360(dev_heading());
        TurnCheckReading& r = t.check[static_cast<size_t>(gyro / 10.0f) % TURN_CHECK_BINS];
        r.raw = Vec3{x, y, z};
        r.roll = dev_roll();
        r.pitch = dev_pitch();
        r.gyro_heading = gyro;
        r.taken = true;
    }
    t.min_x = axis_min(t.min_x, x);
    t.max_x = axis_max(t.max_x, x);
    t.min_y = axis_min(t.min_y, y);
    t.max_y = axis_max(t.max_y, y);
    t.min_z = axis_min(t.min_z, z);
    t.max_z = axis_max(t.max_z, z);
    t.centre_x = t.min_x + (t.max_x - t.min_x) * 0.5f;
    t.centre_y = t.min_y + (t.max_y - t.min_y) * 0.5f;
    t.centre_z = t.min_z + (t.max_z - t.min_z) * 0.5f;

    // Turns count on the unwrapped heading from the second reading on, so a
    // heading that only flickers across north is no turn.
    const float h = dev_heading();
    if (t.turn_prev != NOT_SET) {
        const float d = h - t.turn_prev;
        if (d > WRAP_JUMP_DEG) t.turn_unwrap -= 360.0f;
        if (d < -WRAP_JUMP_DEG) t.turn_unwrap += 360.0f;
    }
    const float m = h + t.turn_unwrap;
    if (t.turn_min == NOT_SET) {
        t.turn_min = m;
    } else if (t.turn_max == NOT_SET) {
        if (m < t.turn_min) {
            t.turn_max = t.turn_min;
            t.turn_min = m;
        } else if (m > t.turn_min) {
            t.turn_max = m;
        }
    } else {
        t.turn_min = std::fmin(t.turn_min, m);
        t.turn_max = std::fmax(t.turn_max, m);
        if (t.turn_max - t.turn_min >= 360.0f) {
            if (t.turns_left > 0) t.turns_left -= 1;
            t.turn_min = NOT_SET;
            t.turn_max = NOT_SET;
            t.turn_unwrap = 0.0f;
        }
    }
    t.turn_prev = h;
}

namespace {

// The largest difference, beyond the mean one, between the magnetic heading
// the offsets give for the readings of the circles (the internal unit, its
// vertical from the other two axes as the magnetometer takes it) and the
// gyro's heading at each: how far off the heading would be. A check with
// fewer than half the circle's readings counts as failed.
float turn_check_error(const TurnCalTracker& t, const float offset[3]) {
    std::array<float, TURN_CHECK_BINS> diff{};
    int n = 0;
    float sx = 0.0f, sy = 0.0f;
    for (const TurnCheckReading& r : t.check) {
        if (!r.taken) continue;
        Vec3 c{r.raw.x - offset[0], r.raw.y - offset[1], 0.0f};
        c.z = std::sqrt(std::fmax(0.0f, FIELD_SQ_UT2 - c.x * c.x - c.y * c.y));
        const float d = wrap180(level_heading_deg(c, r.roll, r.pitch) - r.gyro_heading);
        diff[static_cast<size_t>(n++)] = d;
        sx += trig_cos(d * DEG_TO_RAD);
        sy += trig_sin(d * DEG_TO_RAD);
    }
    if (n < TURN_CHECK_BINS / 2) return 180.0f;
    // The gyro's heading is the magnetic one up to a constant (the DG is not
    // aligned with north): the mean difference is not an error.
    const float mean = trig_atan2(sy, sx) / DEG_TO_RAD;
    float worst = 0.0f;
    for (int i = 0; i < n; ++i) worst = std::fmax(worst, std::fabs(wrap180(diff[static_cast<size_t>(i)] - mean)));
    return worst;
}

}  // namespace

void turn_step() {
    MagCalControl& c = s_cal.control;
    TurnCalTracker& t = s_cal.turn;
    if (cancel_step()) return;
    switch (c.cal_state) {
    case MAG_CAL_START:
        if (!internal_mag_available()) {
            finish(false, MagCalResult{});
            return;
        }
        t = TurnCalTracker{};
        c.heading_error_deg = -1.0f;
        c.cal_state = MAG_CAL_COLLECTING;
        break;
    case MAG_CAL_COLLECTING:
        t.countdown -= 1;
        c.collecting = true;
        if (t.countdown <= 0 || t.turns_left == 0) {
            c.collecting = false;
            c.cal_state = MAG_CAL_COMPUTING;
        }
        break;
    case MAG_CAL_COMPUTING: {
        if (t.turns_left == TURN_CAL_TURNS) {   // not one full turn
            finish(false, MagCalResult{});
            return;
        }
        MagCalResult r;
        r.offset[0] = t.centre_x;
        r.offset[1] = t.centre_y;
        r.offset[2] = t.centre_z;
        // A centre that holds more than the unit's own offsets (the vertical
        // field a banked or nose-up turn puts on an axis, flown one way) or
        // a unit whose axes differ in gain would leave the heading off: the
        // result is taken only when it follows the gyro round the circle.
        c.heading_error_deg = turn_check_error(t, r.offset);
        const bool ok = result_usable(r) && c.heading_error_deg <= TURN_CAL_HEADING_LIMIT_DEG;
        if (ok) report_cal_status(0, 1);
        finish(ok, r);
        break;
    }
    default:
        break;
    }
}

float mag_cal_heading_error() { return s_cal.control.heading_error_deg; }

bool mag_cal_result_take(MagCalResult* out) {
    MagCalControl& c = s_cal.control;
    if (!c.result_ready) return false;
    c.result_ready = false;
    if (out != nullptr) *out = c.result;
    return true;
}
