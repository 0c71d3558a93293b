#include "flightdata/gps_variation.h"

#include <algorithm>
#include <cmath>

#include "flightdata/wmm.h"
#include "gps/gps_nav_store.h"

float gps_variation_decimal_year(int year, int month, int day)
{
    static constexpr int DAYS_BEFORE[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int m = std::clamp(month, 1, 12);
    int day_of_year = DAYS_BEFORE[m - 1] + std::clamp(day, 1, 31) - 1;
    if (leap && m > 2)
        ++day_of_year;
    return static_cast<float>(year) + static_cast<float>(day_of_year) / (leap ? 366.0f : 365.0f);
}

float gps_variation_update(float fallback_year)
{
    if (!gps_nav_position_valid()) {
        gps_nav_model_variation_set(NAN);
        return NAN;
    }
    GpsDate date;
    float year = fallback_year;
    if (gps_nav_date(&date))
        year = gps_variation_decimal_year(date.year, date.month, date.day);
    if (!std::isfinite(year))
        year = GPS_VARIATION_FIRST_YEAR;
    year = std::clamp(year, GPS_VARIATION_FIRST_YEAR, GPS_VARIATION_LAST_YEAR);
    const float decl = wmm_point(gps_nav_latitude_deg(), gps_nav_longitude_deg(), year).declination;
    gps_nav_model_variation_set(decl);
    return decl;
}
