#include "util/trig.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr double PI = 3.141592653589793;
constexpr double HALF_PI = 1.5707963267948966;
constexpr double TWO_PI = 6.283185307179586;
constexpr double TWO_OVER_PI = 0.6366197723675814;

// pi/2 in three parts for the reduction x - k pi/2: the first two carry 33
// bits each, so that k times them is exact for |k| < 2^20, the third the rest.
constexpr double PIO2_1 = 1.57079632673412561417e+00;
constexpr double PIO2_2 = 6.07710050630396597660e-11;
constexpr double PIO2_3 = 2.02226624879595063154e-21;
// Beyond this many radians k would pass 2^20: such arguments are first
// brought into one turn.
constexpr double REDUCE_DIRECT_MAX = 1.0e6;

// Taylor coefficients, (-1)^n / (2n+1)! and (-1)^n / (2n)!.
constexpr double fact(int n) { return n <= 1 ? 1.0 : n * fact(n - 1); }
constexpr double S3 = -1.0 / fact(3), S5 = 1.0 / fact(5), S7 = -1.0 / fact(7), S9 = 1.0 / fact(9);
constexpr double S11 = -1.0 / fact(11), S13 = 1.0 / fact(13), S15 = -1.0 / fact(15), S17 = 1.0 / fact(17);
constexpr double C2 = -1.0 / fact(2), C4 = 1.0 / fact(4), C6 = -1.0 / fact(6), C8 = 1.0 / fact(8);
constexpr double C10 = -1.0 / fact(10), C12 = 1.0 / fact(12), C14 = -1.0 / fact(14), C16 = 1.0 / fact(16);
constexpr double C18 = -1.0 / fact(18);

// x = k pi/2 + r with |r| <= pi/4 (a hair more where k rounds), k taken mod 4.
double reduce(double x, int* quadrant) {
    if (std::fabs(x) > REDUCE_DIRECT_MAX) x = std::fmod(x, TWO_PI);  // exact, by a rounded 2 pi
    const double k = std::round(x * TWO_OVER_PI);
    *quadrant = static_cast<int>(static_cast<int64_t>(k) & 3);
    if (k == 0.0) return x;  // nothing to take off (and -0 stays -0)
    return ((x - k * PIO2_1) - k * PIO2_2) - k * PIO2_3;
}

// sin and cos of |r| <= pi/4 + a little: the series to beyond double
// precision there (the first term left out is below 1e-19).
double sin_kernel(double r) {
    if (r == 0.0) return r;  // -0 stays -0
    const double z = r * r;
    return r + r * z * (S3 + z * (S5 + z * (S7 + z * (S9 + z * (S11 + z * (S13 + z * (S15 + z * S17)))))));
}

double cos_kernel(double r) {
    const double z = r * r;
    return 1.0 + z * (C2 + z * (C4 + z * (C6 + z * (C8 + z * (C10 + z * (C12 + z * (C14 + z * (C16 + z * C18))))))));
}

double sin_reduced(double x) {
    int q = 0;
    const double r = reduce(x, &q);
    switch (q) {
        case 0: return sin_kernel(r);
        case 1: return cos_kernel(r);
        case 2: return -sin_kernel(r);
        default: return -cos_kernel(r);
    }
}

double cos_reduced(double x) {
    int q = 0;
    const double r = reduce(x, &q);
    switch (q) {
        case 0: return cos_kernel(r);
        case 1: return -sin_kernel(r);
        case 2: return -cos_kernel(r);
        default: return sin_kernel(r);
    }
}

// atan(i / 8) for i = 0..8.
constexpr double ATAN_EIGHTHS[9] = {0.0,
                                    0.12435499454676144,
                                    0.24497866312686414,
                                    0.35877067027057225,
                                    0.4636476090008061,
                                    0.5585993153435624,
                                    0.6435011087932844,
                                    0.7188299996216245,
                                    0.7853981633974483};

// atan(t) for 0 <= t <= 1: atan(c) + atan((t - c) / (1 + t c)) with c the
// nearest eighth, which leaves |u| <= 1/16 for the series.
double atan_unit(double t) {
    const int i = static_cast<int>(t * 8.0 + 0.5);
    const double c = i * 0.125;
    const double u = (t - c) / (1.0 + t * c);
    const double z = u * u;
    const double series =
        u + u * z * (-1.0 / 3 + z * (1.0 / 5 + z * (-1.0 / 7 + z * (1.0 / 9 + z * (-1.0 / 11 + z * (1.0 / 13))))));
    return ATAN_EIGHTHS[i] + series;
}

double atan_any(double x) {
    if (std::isnan(x)) return x;
    const double a = std::fabs(x);
    const double r = a <= 1.0 ? atan_unit(a) : HALF_PI - atan_unit(1.0 / a);  // 1/inf = 0: pi/2
    return std::copysign(r, x);
}

double atan2_any(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    const double ax = std::fabs(x), ay = std::fabs(y);
    double a = 0.0;
    if (ay == 0.0) {
        a = 0.0;  // on the x axis: 0 or pi by the sign of x, below
    } else if (ax == ay) {
        a = PI / 4;  // the diagonals exactly, the infinite ones included
    } else if (ay < ax) {
        a = atan_unit(ay / ax);  // x infinite: 0
    } else {
        a = HALF_PI - atan_unit(ax / ay);  // x zero or y infinite: pi/2
    }
    if (std::signbit(x)) a = PI - a;
    return std::copysign(a, y);
}

}  // namespace

float trig_sin(float x) {
    if (!std::isfinite(x)) return x - x;  // NaN for the infinities and NaN
    return static_cast<float>(sin_reduced(x));
}

float trig_cos(float x) {
    if (!std::isfinite(x)) return x - x;
    return static_cast<float>(cos_reduced(x));
}

float trig_atan(float x) { return static_cast<float>(atan_any(x)); }

float trig_atan2(float y, float x) { return static_cast<float>(atan2_any(y, x)); }

double trig_sin(double x) {
    if (!std::isfinite(x)) return x - x;
    return sin_reduced(x);
}

double trig_cos(double x) {
    if (!std::isfinite(x)) return x - x;
    return cos_reduced(x);
}

double trig_atan(double x) { return atan_any(x); }

double trig_atan2(double y, double x) { return atan2_any(y, x); }
