#include "flightdata/wmm.h"

#include <cmath>
#include <limits>

#include "util/trig.h"

namespace {

constexpr int N = WMM_MAX_DEGREE + 1;  // array size: degrees and orders 0..12

// WGS-84 ellipsoid, squares of the semi-major and semi-minor axes (km^2),
// as the unit stores them (the first is one float step above 6378.137^2).
constexpr float SEMI_MAJOR_SQ = 40680636.0f;
constexpr float SEMI_MINOR_SQ = 40408300.0f;
constexpr float REFERENCE_RADIUS_KM = 6371.2f;
constexpr float DEG_TO_RAD = 0.017453292f;
constexpr float RAD_TO_DEG = 57.29578f;

// Below this horizontal intensity (nT) the compass direction is meaningless:
// at the magnetic poles and at the geographic poles, where north is undefined.
constexpr float MIN_HORIZONTAL_NT = 100.0f;

// The model in the form the synthesis uses: the Schmidt quasi-normalised
// coefficients turned into unnormalised ones, g of degree n, order m at
// [m][n] and h at [n][m-1] (lower and upper triangle of one square), their
// secular variation laid out the same way, and the recursion constants of
// the associated Legendre functions.
struct WmmModel {
    float c[N][N] = {};
    float cd[N][N] = {};
    float k[N][N] = {};
    float fn[N] = {};  // n + 1
    float fm[N] = {};  // m
};

void wmm_model_init(WmmModel& model) {
    for (const WmmCoefficient& row : wmm_coefficients) {
        const int n = row.n;
        const int m = row.m;
        model.c[m][n] = row.g;
        model.cd[m][n] = row.g_dot;
        if (m != 0) {
            model.c[n][m - 1] = row.h;
            model.cd[n][m - 1] = row.h_dot;
        }
    }

    // Schmidt factors S(n, m), built up by degree and then by order:
    // S(n, 0) = S(n-1, 0)(2n-1)/n, S(n, m) = S(n, m-1) sqrt((n-m+1) j / (n+m))
    // with j = 2 for m = 1 and 1 above.
    float snorm[N][N] = {};
    snorm[0][0] = 1.0f;
    for (int n = 1; n < N; ++n) {
        snorm[0][n] = snorm[0][n - 1] * static_cast<float>(2 * n - 1) / static_cast<float>(n);
        int j = 2;
        for (int m = 0; m <= n; ++m) {
            model.k[m][n] = static_cast<float>((n - 1) * (n - 1) - m * m) /
                            static_cast<float>((2 * n - 1) * (2 * n - 3));
            if (m > 0) {
                const float flnmj = static_cast<float>((n - m + 1) * j) / static_cast<float>(n + m);
                snorm[m][n] = snorm[m - 1][n] * std::sqrt(flnmj);
                j = 1;
                model.c[n][m - 1] = snorm[m][n] * model.c[n][m - 1];
                model.cd[n][m - 1] = snorm[m][n] * model.cd[n][m - 1];
            }
            model.c[m][n] = snorm[m][n] * model.c[m][n];
            model.cd[m][n] = snorm[m][n] * model.cd[m][n];
        }
        model.fn[n] = static_cast<float>(n + 1);
        model.fm[n] = static_cast<float>(n);
    }
    model.k[1][1] = 0.0f;
}

}  // namespace

WmmResult wmm_point(float lat_deg, float lon_deg, float year) {
    WmmModel model;
    wmm_model_init(model);

    const float dt = year - WMM_EPOCH;
    const float alt = 0.0f;  // km above the ellipsoid

    const float rlat = lat_deg * DEG_TO_RAD;
    const float rlon = lon_deg * DEG_TO_RAD;
    const float srlat = trig_sin(rlat);
    const float crlat = trig_cos(rlat);
    const float srlon = trig_sin(rlon);
    const float crlon = trig_cos(rlon);
    const float srlat2 = srlat * srlat;
    const float crlat2 = crlat * crlat;

    // Geodetic to geocentric: ct, st are cosine and sine of the geocentric
    // colatitude, r the geocentric radius (km), ca, sa the cosine and sine
    // of the angle between the two verticals.
    const float a2 = SEMI_MAJOR_SQ;
    const float b2 = SEMI_MINOR_SQ;
    const float c2 = a2 - b2;
    const float a4 = a2 * a2;
    const float b4 = b2 * b2;
    const float c4 = a4 - b4;
    const float q = std::sqrt(a2 - c2 * srlat2);
    const float q1 = alt * q;
    const float q2 = ((q1 + a2) / (q1 + b2)) * ((q1 + a2) / (q1 + b2));
    const float ct = srlat / std::sqrt(q2 * crlat2 + srlat2);
    const float st = std::sqrt(1.0f - ct * ct);
    const float r2 = alt * alt + 2.0f * q1 + (a4 - c4 * srlat2) / (q * q);
    const float r = std::sqrt(r2);
    const float d = std::sqrt(a2 * crlat2 + b2 * srlat2);
    const float ca = (alt + d) / r;
    const float sa = c2 * crlat * srlat / (r * d);

    // Sines and cosines of m times the longitude.
    float sp[N] = {};
    float cp[N] = {};
    sp[0] = 0.0f;
    cp[0] = 1.0f;
    sp[1] = srlon;
    cp[1] = crlon;
    for (int m = 2; m < N; ++m) {
        sp[m] = sp[1] * cp[m - 1] + cp[1] * sp[m - 1];
        cp[m] = cp[1] * cp[m - 1] - sp[1] * sp[m - 1];
    }

    // Unnormalised associated Legendre functions p[m][n] of cos(colatitude)
    // and their derivatives dp[m][n] with respect to the colatitude; pp
    // stands in for p(n, 1) / sin(colatitude) at the geographic poles.
    float p[N][N] = {};
    float dp[N][N] = {};
    float tc[N][N] = {};
    float pp[N] = {};
    p[0][0] = 1.0f;
    pp[0] = 1.0f;

    const float aor = REFERENCE_RADIUS_KM / r;
    float ar = aor * aor;
    float br = 0.0f;   // radial (outward)
    float bt = 0.0f;   // along the colatitude (southward)
    float bp = 0.0f;   // along the longitude (eastward), before dividing by st
    float bpp = 0.0f;  // eastward at the poles
    for (int n = 1; n < N; ++n) {
        ar = ar * aor;
        for (int m = 0; m <= n; ++m) {
            if (n == m) {
                p[m][n] = st * p[m - 1][n - 1];
                dp[m][n] = st * dp[m - 1][n - 1] + ct * p[m - 1][n - 1];
            } else if (n == 1 && m == 0) {
                p[m][n] = ct * p[m][n - 1];
                dp[m][n] = ct * dp[m][n - 1] - st * p[m][n - 1];
            } else {
                if (m > n - 2) {
                    p[m][n - 2] = 0.0f;
                    dp[m][n - 2] = 0.0f;
                }
                p[m][n] = ct * p[m][n - 1] - model.k[m][n] * p[m][n - 2];
                dp[m][n] = ct * dp[m][n - 1] - st * p[m][n - 1] - model.k[m][n] * dp[m][n - 2];
            }

            // Coefficients brought to the date.
            tc[m][n] = model.c[m][n] + dt * model.cd[m][n];
            if (m != 0) {
                tc[n][m - 1] = model.c[n][m - 1] + dt * model.cd[n][m - 1];
            }

            const float par = ar * p[m][n];
            float temp1;
            float temp2;
            if (m == 0) {
                temp1 = tc[m][n] * cp[m];
                temp2 = tc[m][n] * sp[m];
            } else {
                temp1 = tc[m][n] * cp[m] + tc[n][m - 1] * sp[m];
                temp2 = tc[m][n] * sp[m] - tc[n][m - 1] * cp[m];
            }
            bt = bt - ar * temp1 * dp[m][n];
            bp += model.fm[m] * temp2 * par;
            br += model.fn[n] * temp1 * par;

            // At a geographic pole only the order-1 terms carry an east
            // component, through the limit of p(n, 1) / sin(colatitude).
            if (st == 0.0f && m == 1) {
                if (n == 1) {
                    pp[n] = pp[n - 1];
                } else {
                    pp[n] = ct * pp[n - 1] - model.k[m][n] * pp[n - 2];
                }
                const float parp = ar * pp[n];
                bpp += model.fm[m] * temp2 * parp;
            }
        }
    }
    if (st == 0.0f) {
        bp = bpp;
    } else {
        bp /= st;
    }

    // Back from the geocentric to the geodetic frame.
    WmmResult out;
    out.north = -bt * ca - br * sa;
    out.east = bp;
    out.down = bt * sa - br * ca;
    out.horizontal = std::sqrt(out.north * out.north + out.east * out.east);
    out.total = std::sqrt(out.horizontal * out.horizontal + out.down * out.down);
    out.declination = trig_atan2(out.east, out.north) * RAD_TO_DEG;
    out.inclination = trig_atan2(out.down, out.horizontal) * RAD_TO_DEG;
    // No compass direction near a magnetic pole, and none at a geographic
    // pole, where north itself is undefined (in single precision the
    // colatitude sine is exactly 0 within about 1.5 km of the pole; the
    // horizontal field there is some 1800 nT, so the intensity test alone
    // would not catch it). Check with >= so that a NaN intensity also gives
    // no declination.
    if (!(out.horizontal >= MIN_HORIZONTAL_NT) || st == 0.0f) {
        out.declination = std::numeric_limits<float>::quiet_NaN();
    }
    return out;
}

float wmm_declination_deg(int32_t lat_e7, int32_t lon_e7, float altitude, float year) {
    (void)altitude;  // the model runs at height 0
    const float lat = static_cast<float>(lat_e7) / 10000000.0f;
    const float lon = static_cast<float>(lon_e7) / 10000000.0f;
    // A latitude beyond the poles comes only from a corrupt report; it has
    // no declination rather than one of some mirrored point.
    if (!(lat >= -90.0f && lat <= 90.0f)) {
        return std::numeric_limits<float>::quiet_NaN();
    }
    return wmm_point(lat, lon, year).declination;
}
