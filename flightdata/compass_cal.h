// Compass calibration: hard-iron offsets and scale factors of the
// magnetometer, by one of two methods.
//   0 the twelve-point compass rose: on the ground the aircraft is turned to
//     twelve headings 30 degrees apart and 50 readings are averaged at each
//     (ZRMAG CAL);
//   1 the turning method: in flight, circles are flown while the extremes of
//     each axis are tracked (INT MAG CAL).
// Both run as one state machine stepped by the 200 ms magnetometer task,
// which hands it the readings and takes its result. Everything is collected
// and worked out here, apart from the calibration in use: nothing the
// magnetometer uses changes until a calibration succeeds, so a cancelled or
// failed one leaves the previous calibration as it was.
#pragma once

#include <cstdint>

// Calibration states.
constexpr int32_t MAG_CAL_IDLE = 0;
constexpr int32_t MAG_CAL_START = 1;       // start requested
constexpr int32_t MAG_CAL_COLLECTING = 2;
constexpr int32_t MAG_CAL_COMPUTING = 3;
constexpr int32_t MAG_CAL_DONE = 4;
constexpr int32_t MAG_CAL_FAILED = 5;
constexpr int32_t MAG_CAL_CANCEL = 6;      // cancel requested: idle on the next run

constexpr int32_t MAG_CAL_ROSE = 0;
constexpr int32_t MAG_CAL_TURNING = 1;

constexpr int COMPASS_ROSE_SECTORS = 12;
constexpr int32_t COMPASS_ROSE_SAMPLES = 50;   // readings per sector: 10 s
constexpr int32_t TURN_CAL_RUNS = 3000;        // task runs the turning method may take: 10 min
constexpr uint32_t TURN_CAL_TURNS = 4;         // full turns that end it early

// Back to the start: Idle, compass-rose method, current sector 11, sector k
// at 30k degrees with 50 readings to take. Part of the magnetometer set-up.
void compass_cal_init();

void mag_cal_set_method(int32_t method);   // 0 or 1; anything else is ignored
int32_t mag_cal_method();
// Idle -> start requested; in any other state nothing.
void mag_cal_start();
// Any running or finished calibration -> cancel requested (idle on the next
// task run); an idle one stays idle.
void mag_cal_cancel();
int32_t mag_cal_state();
bool mag_cal_collecting();   // the task hands each reading to the active collector
// Turning method, 0..100: the larger of the turns made (25 per full turn, and
// a quarter of the current turn's share) and the time used.
int32_t mag_cal_progress();

// The operator's compass rose.
void compass_rose_next();               // the next sector, which starts collecting
int32_t compass_rose_heading();         // degrees: the current sector's heading
int32_t compass_rose_next_heading();    // the following sector's heading
bool compass_rose_active();             // the current sector is collecting
int32_t compass_rose_sectors_left();    // sectors with readings still to take

// Called by the magnetometer task: a reading to the collector of the active
// method while collecting (the compass rose takes it already turned by the
// remote unit's mounting matrix), and one step per run while not idle, after
// the reading.
void rose_collect(float x, float y, float z);
void turn_collect(float x, float y, float z);
void rose_step();
void turn_step();

// A calibration's outcome. On success the offsets and scales to use and
// store; every value is finite, a usable scale (not 0, at most 4 in size),
// and fits the CalStore's x 100000 integers. A failure of either method
// leaves the calibration in use and the stored one as they were, as the
// installer is told ("Previous calibration retained").
struct MagCalResult {
    bool success = false;
    float offset[3] = {0.0f, 0.0f, 0.0f};
    float scale[3] = {1.0f, 1.0f, 1.0f};
};
// The turning method checks its offsets against the gyro before it takes
// them: the largest difference, degrees, beyond the mean one, between the
// heading they give for readings of the circles (one every 10 degrees) and
// the gyro heading they were taken at. Above TURN_CAL_HEADING_LIMIT_DEG the
// calibration fails. -1 until a turning calibration has worked its result
// out.
constexpr float TURN_CAL_HEADING_LIMIT_DEG = 2.0f;
float mag_cal_heading_error();

// True once for every calibration that finished (Done or Failed) since the
// last call, with its outcome.
bool mag_cal_result_take(MagCalResult* out);
