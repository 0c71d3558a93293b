#pragma once
// World Magnetic Model 2020: the Earth's main field at a position and date.
//
// The instrument uses two results of the model: the declination, which turns
// the true track of the link's ownship and GPS messages into a magnetic
// track, and the total intensity, the expected field strength of the
// magnetometer calibration when the installer picks "GPS-WMM".

#include <cstdint>

// One row of the published coefficient file: degree n, order m, the Gauss
// coefficients g and h (nT) at the epoch and their secular variation (nT/yr).
struct WmmCoefficient {
    uint8_t n = 0;
    uint8_t m = 0;
    float g = 0.0f;
    float h = 0.0f;
    float g_dot = 0.0f;
    float h_dot = 0.0f;
};

constexpr int WMM_MAX_DEGREE = 12;
constexpr int WMM_COEFFICIENT_COUNT = 90;  // n = 1..12, m = 0..n
constexpr float WMM_EPOCH = 2020.0f;

// The WMM2020 coefficients in the published order (n ascending, m ascending
// within n). Generated from WMM2020.COF; see wmm_coefficients.cpp.
extern const WmmCoefficient wmm_coefficients[WMM_COEFFICIENT_COUNT];

// Field at one point, geodetic frame: intensities in nT, angles in degrees.
struct WmmResult {
    float north = 0.0f;        // X
    float east = 0.0f;         // Y
    float down = 0.0f;         // Z
    float horizontal = 0.0f;   // H
    float total = 0.0f;        // F
    float declination = 0.0f;  // D, east positive; NaN where H < 100 nT
    float inclination = 0.0f;  // I, down positive
};

// The field at geodetic latitude and longitude (degrees) at height 0 above
// the WGS-84 ellipsoid, for a decimal year. Single precision throughout; the
// model is set up afresh from the coefficient table on every call.
WmmResult wmm_point(float lat_deg, float lon_deg, float year);

// Declination in degrees (east positive) at a position in 1e-7 degree, or
// NaN near the poles. The altitude is not used: the model runs at height 0.
float wmm_declination_deg(int32_t lat_e7, int32_t lon_e7, float altitude, float year);

// Refreshes the magnetometer's expected field strength from the source in
// CalStore 21: 1 the model at the GPS or link position, 2 the installer's
// value in CalStore 20, anything else 50 uT. False (and nothing changed) when
// source 1 has no position. It lives with the magnetometer calibration
// (magnetometer.cpp), so the model itself stays free of the stores.
bool mag_field_ref_update();
