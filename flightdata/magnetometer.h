#pragma once
// Magnetic heading from the internal magnetometer or the remote ZR-Mag.
//
// A slow task (every 200 ms) picks the magnetometer, applies the stored
// hard-iron offsets and scales and the remote unit's mounting angles,
// tilt-compensates with roll and pitch, publishes the heading with its
// validity, feeds the compass calibration, judges whether the heading is
// steady and drops magnetic aiding when no magnetometer answers.
//
// Field components are in microtesla in the sensor's body axes; angles in
// degrees.

#include <cstdint>

#include "device/param_store.h"

// CalStore words the installer enters for the remote unit's mounting, tenths
// of a degree: the attitude measured while level, and the yaw.
constexpr CalIndex CAL_MEASURED_PITCH{15};
constexpr CalIndex CAL_MEASURED_ROLL{16};
constexpr CalIndex CAL_MOUNT_YAW{17};

// Loads the calibration for the configured magnetometer from the CalStore.
// Once at start-up, after the parameter defaults.
void mag_setup();

// The 200 ms task (every tenth 20 ms frame tick). It starts by following
// SERIAL 4 (mag_source_follow).
void magnetometer_task();
// When SERIAL 4 names another magnetometer than the one in use, switches to
// it: its readings, its stored calibration and mounting, a fresh heading, and
// any compass calibration under way cancelled. The installer menu calls it
// when it stores SERIAL 4, so the switch does not wait for the task.
void mag_source_follow();
// Whether the remote ZR-Mag is the magnetometer in use (else the internal
// one); a calibration stores its result under that unit's words.
bool mag_source_remote();

// Tilt-compensated heading, degrees -180..+180, of a raw reading (x, y, z)
// with the given pitch and roll. Updates the level-frame vector.
float mag_tilt_heading(float x, float y, float z, float pitch, float roll);

float mag_heading_deg();    // heading brought into 0..360 (360 stays 360)
float mag_heading_raw();    // heading as stored, -180..+180
bool mag_heading_valid();

// The steadiness verdict last handed to the device layer, and whether one has
// been given yet (it needs five readings and then fifty heading changes).
bool mag_steady_known();
bool mag_heading_steady();

// Diagnostics (magnetometer view of the installer menu).
float mag_offset_x();
float mag_offset_y();
float mag_offset_z();
float mag_scale_x();
float mag_scale_y();
float mag_scale_z();
float mag_mount_roll();
float mag_mount_pitch();
float mag_mount_yaw();
float mag_level_x();
float mag_level_y();
float mag_level_z();
float mag_field_ref_ut();
uint8_t mag_field_source();
bool mag_calibrated();
// The raw reading of the magnetometer in use, microtesla (the installer's
// interference check).
void mag_raw_reading(float out[3]);
// Whether a position for the magnetic model is known: the serial GPS's, or
// the link ownship's with a 3-D fix.
bool mag_field_ref_position_known();

// The field strength the magnetic model gives at the own position, in
// microtesla, without taking it up; false when no position is known.
bool mag_field_ref_model(float* out_ut);

// The expected field strength from the source in CalStore 21 (declared with
// the magnetic model in wmm.h as well). False, with the reference unchanged,
// when the source has no value: no position for the model, or an entered
// strength outside 25.0..65.0 uT.
bool mag_field_ref_update();

// Written by the compass calibration.
void mag_set_offsets(float x, float y, float z);
void mag_set_scales(float x, float y, float z);
// Clearing it also clears the heading's validity.
void mag_set_calibrated(bool calibrated);
// Sets the remote unit's mounting angles and rebuilds the mounting matrix.
void mag_set_mount(float roll, float pitch, float yaw);
// Mounting yaw from the installer's CalStore 17 (tenths of a degree, taken as
// the start-up load takes it), and the mounting matrix rebuilt.
void mag_mount_set_yaw();
// Mounting roll and pitch of the remote unit from the attitude the installer
// measured (CalStore 16 roll, 15 pitch, tenths) less the accelerometer's, yaw
// from CalStore 17; stores the two (CalStore 19 roll, 18 pitch, tenths
// truncated), takes up the stored angles and rebuilds the mounting matrix.
void mag_mount_from_level();
// (x, y, z) turned by the mounting matrix into the instrument's axes.
void mag_mount_apply(float x, float y, float z, float out[3]);
void mag_set_field_ref(float field_ref_ut);

#include "flightdata/compass_cal.h"  // the collectors and steps the task calls
