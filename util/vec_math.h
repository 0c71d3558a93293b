// Single-precision vectors, 3x3 matrices and angle helpers, in degrees.
#pragma once

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// Row-major: element (row r, column c) at m[3 * r + c].
struct Mat3 {
    float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

float vec3_length(const Vec3& v);

// out = M v. out and v must be different objects. Returns out.
Vec3& mat3_mul_vec(Vec3& out, const Mat3& m, const Vec3& v);

// The rotation taking a vector measured in a sensor's body axes (x forward,
// y right, z down) into the frame levelled by roll and pitch and turned by
// yaw: M = Rz(yaw) * Ry(pitch) * Rx(roll), angles in degrees, right-handed
// about each axis (roll right wing down, pitch nose up, yaw nose right
// positive). All zero gives the identity.
void rotation_from_angles(Mat3& out, float roll, float pitch, float yaw);

// The direction, degrees in [-180, 180], in which a field measured in body
// axes points once levelled by roll and pitch: the magnetic heading of a
// calibrated magnetometer reading. The levelled vector into *level when
// given.
float level_heading_deg(const Vec3& body, float roll, float pitch, Vec3* level = nullptr);

// value brought into [0, period], the period itself included: 360 stays 360,
// 720 gives 360, -360 gives 0, -10 gives 350.
float wrap_positive(float value, int period);

// a - b brought into [-180, 180).
float angle_diff(float a, float b);

// x reduced into [0, 360).
float wrap360(float x);
// A difference of two directions brought back by one turn at most: below
// -180 it gains 360, above 180 it loses 360.
float wrap180(float d);
