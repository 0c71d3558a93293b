// The instrument's own trigonometry against the x87's extended-precision
// functions (64-bit mantissas, far finer than either result): the float
// functions give the nearest float, the double ones stay within two units in
// the last place, across the arguments the pages use and well beyond.
#include "util/trig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

float float_from_bits(uint32_t b) {
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

// Distance in units in the last place of the double reference.
double ulps(double got, long double want) {
    const double w = static_cast<double>(want);
    const double ulp = std::nextafter(std::fabs(w), std::numeric_limits<double>::infinity()) - std::fabs(w);
    return static_cast<double>(std::fabs(static_cast<long double>(got) - want) / ulp);
}

// Every 97th float from 2^-20 to 4096 radians and from there a coarser walk
// to 10^6, both signs: the anti-aliasing of the pages sees the last bit.
template <class Check>
void for_float_arguments(Check check) {
    const uint32_t lo = 0x35800000u;  // 2^-20
    for (uint32_t b = lo; b < 0x45800000u; b += 97) {  // below 4096
        check(float_from_bits(b));
        check(-float_from_bits(b));
    }
    for (uint32_t b = 0x45800000u; b < 0x49742400u; b += 4099) check(float_from_bits(b));  // to 10^6
}

TEST(Trig, FloatSineAndCosineAreTheNearestFloat) {
    int64_t checked = 0, wrong_sin = 0, wrong_cos = 0;
    for_float_arguments([&](float x) {
        ++checked;
        if (trig_sin(x) != static_cast<float>(sinl(x))) ++wrong_sin;
        if (trig_cos(x) != static_cast<float>(cosl(x))) ++wrong_cos;
    });
    EXPECT_GT(checked, 1500000);
    EXPECT_EQ(wrong_sin, 0);
    EXPECT_EQ(wrong_cos, 0);
}

TEST(Trig, FloatArcTangentsAreTheNearestFloat) {
    int64_t wrong_atan = 0, wrong_atan2 = 0;
    for_float_arguments([&](float x) {
        if (trig_atan(x) != static_cast<float>(atanl(x))) ++wrong_atan;
        // Points all round the circle, at every distance the pages draw at.
        const float y = 1.0f - x * 0.37f;
        if (trig_atan2(y, x) != static_cast<float>(atan2l(y, x))) ++wrong_atan2;
        if (trig_atan2(x, -y) != static_cast<float>(atan2l(x, -y))) ++wrong_atan2;
    });
    EXPECT_EQ(wrong_atan, 0);
    EXPECT_EQ(wrong_atan2, 0);
}

TEST(Trig, DoubleFunctionsWithinTwoUnitsInTheLastPlace) {
    double worst_sin = 0, worst_cos = 0, worst_atan = 0, worst_atan2 = 0;
    for (double x = -1000.0; x < 1000.0; x += 0.0013717) {
        worst_sin = std::fmax(worst_sin, ulps(trig_sin(x), sinl(x)));
        worst_cos = std::fmax(worst_cos, ulps(trig_cos(x), cosl(x)));
        worst_atan = std::fmax(worst_atan, ulps(trig_atan(x), atanl(x)));
        const double y = 3.0 - x * 1.7;
        worst_atan2 = std::fmax(worst_atan2, ulps(trig_atan2(y, x), atan2l(y, x)));
    }
    // Latitudes in radians, as the position checks take their cosine.
    for (double x = -1.6; x < 1.6; x += 1e-6) worst_cos = std::fmax(worst_cos, ulps(trig_cos(x), cosl(x)));
    EXPECT_LE(worst_sin, 2.0);
    EXPECT_LE(worst_cos, 2.0);
    EXPECT_LE(worst_atan, 2.0);
    EXPECT_LE(worst_atan2, 2.0);
}

// Odd and even: a mirrored picture is mirrored to the last bit.
TEST(Trig, SymmetricToTheLastBit) {
    for (float x = 0.0f; x < 50.0f; x += 0.00731f) {
        ASSERT_EQ(trig_sin(-x), -trig_sin(x)) << x;
        ASSERT_EQ(trig_cos(-x), trig_cos(x)) << x;
        ASSERT_EQ(trig_atan(-x), -trig_atan(x)) << x;
        ASSERT_EQ(trig_atan2(-x, 2.0f), -trig_atan2(x, 2.0f)) << x;
    }
}

TEST(Trig, Atan2EdgesAsTheCStandardGivesThem) {
    const float inf = std::numeric_limits<float>::infinity();
    const float pi = static_cast<float>(M_PI);
    const float half = static_cast<float>(M_PI / 2);
    const float quarter = static_cast<float>(M_PI / 4);
    struct Row {
        float y, x, want;
    };
    static const Row rows[] = {
        {0.0f, 1.0f, 0.0f},          // on the x axis, ahead
        {-0.0f, 1.0f, -0.0f},        // the sign of a zero y is kept
        {0.0f, -1.0f, pi},           // behind: +pi above the axis
        {-0.0f, -1.0f, -pi},         // and -pi below it
        {0.0f, 0.0f, 0.0f},          // the origin: by the signs of the zeros
        {0.0f, -0.0f, pi},
        {-0.0f, -0.0f, -pi},
        {1.0f, 0.0f, half},          // straight up and down
        {-1.0f, -0.0f, -half},
        {1.0f, 1.0f, quarter},       // the diagonals exactly
        {-2.0f, -2.0f, -3 * quarter},
        {inf, inf, quarter},
        {inf, -inf, 3 * quarter},
        {-inf, 5.0f, -half},
        {3.0f, inf, 0.0f},
        {3.0f, -inf, pi},
        {-3.0f, -inf, -pi},
        {1e-38f, 3e38f, 0.0f},       // a ratio below every float
    };
    for (const Row& r : rows) {
        const float got = trig_atan2(r.y, r.x);
        EXPECT_EQ(got, r.want) << "atan2(" << r.y << ", " << r.x << ")";
        EXPECT_EQ(std::signbit(got), std::signbit(r.want)) << "atan2(" << r.y << ", " << r.x << ")";
        const double got_double = trig_atan2(double(r.y), double(r.x));
        EXPECT_EQ(got_double, static_cast<double>(atan2l(r.y, r.x))) << "double atan2(" << r.y << ", " << r.x << ")";
        EXPECT_EQ(std::signbit(got_double), std::signbit(r.want)) << "double atan2(" << r.y << ", " << r.x << ")";
    }
    EXPECT_EQ(trig_atan(inf), half);
    EXPECT_EQ(trig_atan(-inf), -half);
}

TEST(Trig, NothingOutsideItsRangeWhateverTheArgument) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(std::isnan(trig_sin(inf)));
    EXPECT_TRUE(std::isnan(trig_cos(-inf)));
    EXPECT_TRUE(std::isnan(trig_sin(nan)));
    EXPECT_TRUE(std::isnan(trig_atan(nan)));
    EXPECT_TRUE(std::isnan(trig_atan2(nan, 1.0f)));
    EXPECT_TRUE(std::isnan(trig_atan2(1.0f, nan)));
    EXPECT_TRUE(std::isnan(trig_sin(std::numeric_limits<double>::infinity())));
    // Beyond 10^6 radians accuracy goes, the bounds stay.
    for (float x = 1e6f; x < 3e38f; x *= 1.37f) {
        const float s = trig_sin(x), c = trig_cos(x);
        ASSERT_TRUE(s >= -1.0f && s <= 1.0f) << x;
        ASSERT_TRUE(c >= -1.0f && c <= 1.0f) << x;
        ASSERT_NEAR(s * s + c * c, 1.0f, 1e-6f) << x;
    }
    EXPECT_EQ(trig_sin(0.0f), 0.0f);
    EXPECT_TRUE(std::signbit(trig_sin(-0.0f)));
    EXPECT_EQ(trig_cos(0.0f), 1.0f);
}

}  // namespace
