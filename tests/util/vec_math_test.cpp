#include "util/vec_math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float k_rad = 3.14159265358979f / 180.0f;

TEST(AngleDiff, BringsDifferenceIntoHalfOpenRange)
{
    struct Row {
        float a, b, want;
    };
    static const Row rows[] = {
        {10, 350, 20},     // across north, forwards
        {350, 10, -20},    // across north, backwards
        {180, 0, -180},    // +180 is outside: the range is [-180, 180)
        {0, 180, -180},
        {-180, 0, -180},
        {540, 0, -180},    // remainder 180 folds to -180
        {-540, 0, -180},
        {179.5f, 0, 179.5f},
        {-190, 0, 170},
        {720, 0, 0},
        {0, 0, 0},
        {-725, 5, -10},    // -730 keeps its sign: remainder -10
    };
    for (const Row& r : rows)
        EXPECT_FLOAT_EQ(angle_diff(r.a, r.b), r.want) << r.a << " - " << r.b;
}

TEST(WrapPositive, KeepsThePeriodItself)
{
    struct Row {
        float value;
        int period;
        float want;
    };
    static const Row rows[] = {
        {360, 360, 360},    // the period itself stays
        {720, 360, 360},    // not 0
        {-360, 360, 0},
        {-10, 360, 350},
        {0, 360, 0},
        {370, 360, 10},
        {359.5f, 360, 359.5f},
        {-0.5f, 360, 359.5f},
        {25, 24, 1},
        {7200, 360, 360},   // far out, still ends on the period
        {-7200, 360, 0},
        {7210, 360, 10},
        {-7210, 360, 350},
    };
    for (const Row& r : rows)
        EXPECT_FLOAT_EQ(wrap_positive(r.value, r.period), r.want) << r.value << " / " << r.period;
}

TEST(WrapPositive, EndsForValuesFarOutsideThePeriod)
{
    // At 1e10 a float step of 360 changes nothing; the wrap must still end in range.
    for (float v : {1e10f, -1e10f, 3.4e38f, -3.4e38f}) {
        const float w = wrap_positive(v, 360);
        EXPECT_GE(w, 0.0f) << v;
        EXPECT_LE(w, 360.0f) << v;
    }
    EXPECT_FLOAT_EQ(wrap_positive(-5, 0), -5); // no period: returned as it is
}

TEST(Mat3, MultipliesRowMajor)
{
    const Mat3 id{};
    const Vec3 v{1.5f, -2.0f, 3.25f};
    Vec3 out;
    Vec3& r = mat3_mul_vec(out, id, v);
    EXPECT_EQ(&r, &out);
    EXPECT_EQ(out.x, v.x);
    EXPECT_EQ(out.y, v.y);
    EXPECT_EQ(out.z, v.z);

    // Row-major: the first column of M is what (1, 0, 0) picks out.
    const Mat3 m{{1, 2, 3, 4, 5, 6, 7, 8, 9}};
    mat3_mul_vec(out, m, Vec3{1, 0, 0});
    EXPECT_EQ(out.x, 1);
    EXPECT_EQ(out.y, 4);
    EXPECT_EQ(out.z, 7);
    mat3_mul_vec(out, m, Vec3{1, 1, 2});
    EXPECT_EQ(out.x, 9);
    EXPECT_EQ(out.y, 21);
    EXPECT_EQ(out.z, 33);

    EXPECT_FLOAT_EQ(vec3_length(Vec3{3, 4, 12}), 13);
}

TEST(RotationFromAngles, ZeroAnglesGiveIdentity)
{
    Mat3 m{{9, 9, 9, 9, 9, 9, 9, 9, 9}};
    rotation_from_angles(m, 0, 0, 0);
    const float id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(m.m[i], id[i]) << i;
}

TEST(RotationFromAngles, LevelsWhatATiltedSensorMeasures)
{
    // A sensor with x forward, y right, z down, rolled right wing down by r
    // and pitched nose up by p, sees the level frame's axes (north, east,
    // down) as the body vectors written here from the geometry. The rotation
    // must bring each back to its level axis.
    struct Row {
        float roll, pitch;
    };
    static const Row rows[] = {{0, 0}, {30, 0}, {0, 20}, {-45, 10}, {60, -35}, {170, 5}};
    for (const Row& t : rows) {
        const float cr = std::cos(t.roll * k_rad), sr = std::sin(t.roll * k_rad);
        const float cp = std::cos(t.pitch * k_rad), sp = std::sin(t.pitch * k_rad);
        const Vec3 body_down{-sp, sr * cp, cr * cp};
        const Vec3 body_north{cp, sr * sp, cr * sp};
        const Vec3 body_east{0, cr, -sr};
        const Vec3 level[3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
        const Vec3 body[3] = {body_down, body_north, body_east};

        Mat3 m;
        rotation_from_angles(m, t.roll, t.pitch, 0);
        for (int k = 0; k < 3; ++k) {
            Vec3 out;
            mat3_mul_vec(out, m, body[k]);
            EXPECT_NEAR(out.x, level[k].x, 1e-6) << t.roll << "/" << t.pitch << " axis " << k;
            EXPECT_NEAR(out.y, level[k].y, 1e-6) << t.roll << "/" << t.pitch << " axis " << k;
            EXPECT_NEAR(out.z, level[k].z, 1e-6) << t.roll << "/" << t.pitch << " axis " << k;
        }
    }
}

TEST(RotationFromAngles, YawTurnsAboutTheVertical)
{
    // Level, nose turned 90 degrees right: body forward points east.
    Mat3 m;
    rotation_from_angles(m, 0, 0, 90);
    Vec3 out;
    mat3_mul_vec(out, m, Vec3{1, 0, 0});
    EXPECT_NEAR(out.x, 0, 1e-6);
    EXPECT_NEAR(out.y, 1, 1e-6);
    EXPECT_NEAR(out.z, 0, 1e-6);

    // Yaw is applied after levelling: the down vector stays down.
    rotation_from_angles(m, 25, -15, 140);
    const float cr = std::cos(25 * k_rad), sr = std::sin(25 * k_rad);
    const float cp = std::cos(-15 * k_rad), sp = std::sin(-15 * k_rad);
    mat3_mul_vec(out, m, Vec3{-sp, sr * cp, cr * cp});
    EXPECT_NEAR(out.x, 0, 1e-6);
    EXPECT_NEAR(out.y, 0, 1e-6);
    EXPECT_NEAR(out.z, 1, 1e-6);
}

// The direction helpers of the pages: [0, 360) and one turn back.
TEST(AngleHelpers, Wrap360AndWrap180)
{
    struct Case { float in, out360, out180; bool exact = true; };
    static const Case cases[] = {
        {0.0f, 0.0f, 0.0f},
        {360.0f, 0.0f, 0.0f},        // 360 is north again: 0
        {-10.0f, 350.0f, -10.0f},
        {190.0f, 190.0f, -170.0f},
        {-190.0f, 170.0f, 170.0f},
        {725.0f, 5.0f, 365.0f},      // wrap180 turns back once only
        {-1e-8f, 0.0f, -1e-8f},      // would round to 360 after adding it
        {1.0e10f, 0.0f, 1.0e10f, false},  // far out: in range, without hanging
    };
    for (const Case& c : cases) {
        const float w = wrap360(c.in);
        EXPECT_GE(w, 0.0f) << c.in;
        EXPECT_LT(w, 360.0f) << c.in;
        if (c.exact) {
            EXPECT_FLOAT_EQ(w, c.out360) << c.in;
        }
        EXPECT_FLOAT_EQ(wrap180(c.in), c.out180) << c.in;
    }
}

}  // namespace

