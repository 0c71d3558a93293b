#include "util/vec_math.h"

#include <cmath>

#include "util/trig.h"

namespace {

constexpr float k_deg_to_rad = 0.017453292519943295f;

} // namespace

float vec3_length(const Vec3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

Vec3& mat3_mul_vec(Vec3& out, const Mat3& m, const Vec3& v)
{
    out.x = m.m[0] * v.x + m.m[1] * v.y + m.m[2] * v.z;
    out.y = m.m[3] * v.x + m.m[4] * v.y + m.m[5] * v.z;
    out.z = m.m[6] * v.x + m.m[7] * v.y + m.m[8] * v.z;
    return out;
}

void rotation_from_angles(Mat3& out, float roll, float pitch, float yaw)
{
    const float cr = trig_cos(roll * k_deg_to_rad), sr = trig_sin(roll * k_deg_to_rad);
    const float cp = trig_cos(pitch * k_deg_to_rad), sp = trig_sin(pitch * k_deg_to_rad);
    const float cy = trig_cos(yaw * k_deg_to_rad), sy = trig_sin(yaw * k_deg_to_rad);

    // Rz(yaw) * Ry(pitch) * Rx(roll), written out.
    out.m[0] = cy * cp;
    out.m[1] = cy * sp * sr - sy * cr;
    out.m[2] = cy * sp * cr + sy * sr;
    out.m[3] = sy * cp;
    out.m[4] = sy * sp * sr + cy * cr;
    out.m[5] = sy * sp * cr - cy * sr;
    out.m[6] = -sp;
    out.m[7] = cp * sr;
    out.m[8] = cp * cr;
}

float level_heading_deg(const Vec3& body, float roll, float pitch, Vec3* level)
{
    Mat3 tilt;
    rotation_from_angles(tilt, roll, pitch, 0.0f);
    Vec3 l;
    mat3_mul_vec(l, tilt, body);
    if (level != nullptr)
        *level = l;
    return -trig_atan2(l.y, l.x) * 57.29578f;
}

float wrap_positive(float value, int period)
{
    const float p = static_cast<float>(period);
    if (!(p > 0.0f) || !std::isfinite(value))
        return value; // no period to wrap by, or nothing a loop could bring home
    // Far outside the period a float step of p no longer moves the value, so
    // the loops below would never end. Take the remainder first; it is what
    // the loops give in exact arithmetic (a positive multiple of p ends on p).
    if (value > 16.0f * p) {
        const float r = std::fmod(value, p);
        value = (r == 0.0f) ? p : r;
    } else if (value < -16.0f * p) {
        value = std::fmod(value, p);
    }
    while (value < 0.0f)
        value += p;
    while (value > p)
        value -= p;
    return value;
}

float angle_diff(float a, float b)
{
    float d = std::fmod(a - b, 360.0f);
    if (d < -180.0f)
        return d + 360.0f;
    if (d >= 180.0f)
        return d - 360.0f;
    return d;
}

float wrap360(float x)
{
    if (!std::isfinite(x))
        return x;
    // Far out, a step of 360 no longer moves a float: take the remainder.
    if (x >= 5760.0f || x <= -5760.0f)
        x = std::fmod(x, 360.0f);
    while (x >= 360.0f)
        x -= 360.0f;
    while (x < 0.0f)
        x += 360.0f;
    // A tiny negative x gains 360 and rounds to 360 itself.
    return x >= 360.0f ? 0.0f : x;
}

float wrap180(float d)
{
    if (d < -180.0f)
        return d + 360.0f;
    if (d > 180.0f)
        return d - 360.0f;
    return d;
}
