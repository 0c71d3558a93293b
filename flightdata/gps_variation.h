// The magnetic variation of the serial GPS input where its sentences carry
// none (most satellite receivers send RMC without one, and GGA, GLL and VTG
// never do): the World Magnetic Model at the fix's position and date. Without
// it the track, bearing and desired track would be true directions shown as
// magnetic, some twenty degrees off in New Zealand.
//
// The model lives with the flight data, above the GPS store, so this module
// reads the store's fix and hands the store the variation; the host calls it
// once a second, after the store's tick.
#pragma once

// The WMM2020 coefficients serve from 2020.0 to 2025.0; a date outside is
// taken at the nearer end rather than carried along the secular variation for
// years it was not made for.
constexpr float GPS_VARIATION_FIRST_YEAR = 2020.0f;
constexpr float GPS_VARIATION_LAST_YEAR = 2025.0f;

// The decimal year of a UTC date (1 January 0 h is year + 0).
float gps_variation_decimal_year(int year, int month, int day);

// Works out the variation at the GPS store's position for the date of its
// last fix or ZDA sentence, or fallback_year (the computer's clock) without
// one, and gives it to the store: not a number (directions stay true) with
// no valid position or where the model is not defined (near the poles).
// Returns the variation given, degrees east positive.
float gps_variation_update(float fallback_year);
