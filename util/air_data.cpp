#include "util/air_data.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float SEA_LEVEL_K = 288.15f;
constexpr float CELSIUS_TO_K = 273.15f;
constexpr float LAPSE_C_PER_FT = 1.98f / 1000.0f;
constexpr float DENSITY_ALT_FT_PER_C = 118.8f;
constexpr float PRESSURE_RATIO_PER_FT = 6.8756e-6f;

// Keeps the ratios finite and positive for any altitude a sensor may report
// (the formula's base reaches 0 at 145,000 ft).
constexpr float PRESSURE_ALT_MAX_FT = 100000.0f;
constexpr float PRESSURE_ALT_MIN_FT = -20000.0f;
constexpr float COLDEST_K = 150.0f;

} // namespace

float air_isa_temperature_c(float pressure_alt_ft) { return 15.0f - LAPSE_C_PER_FT * pressure_alt_ft; }

float air_density_alt_ft(float pressure_alt_ft, float oat_c)
{
    return pressure_alt_ft + DENSITY_ALT_FT_PER_C * (oat_c - air_isa_temperature_c(pressure_alt_ft));
}

float air_true_airspeed_kt(float ias_kt, float pressure_alt_ft, float oat_c)
{
    if (!(ias_kt > 0.0f))
        return 0.0f;
    // Out of range (or not a number) counts as the nearest end, or sea level.
    const float h = std::isfinite(pressure_alt_ft) ? std::clamp(pressure_alt_ft, PRESSURE_ALT_MIN_FT, PRESSURE_ALT_MAX_FT)
                                             : 0.0f;
    const float t = 1.0f - PRESSURE_RATIO_PER_FT * h;
    const float t2 = t * t;
    const float pressure_ratio = t2 * t2 * t * std::sqrt(std::sqrt(t));
    const float kelvin = std::isfinite(oat_c) ? std::max(oat_c + CELSIUS_TO_K, COLDEST_K) : SEA_LEVEL_K;
    const float temperature_ratio = kelvin / SEA_LEVEL_K;
    return ias_kt * std::sqrt(temperature_ratio / pressure_ratio);
}
