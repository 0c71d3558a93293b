// The standard atmosphere as the air-data computer uses it: the temperature
// of a pressure altitude, density altitude and true airspeed. Feet, knots,
// degrees Celsius.
#pragma once

// The standard temperature at a pressure altitude: 15 C at sea level, 1.98 C
// less for every 1000 ft (the troposphere, up to 36,000 ft).
float air_isa_temperature_c(float pressure_alt_ft);

// The pilot's rule: about 118.8 ft of density altitude for every degree
// above the standard temperature.
float air_density_alt_ft(float pressure_alt_ft, float oat_c);

// The indicated airspeed at the air's density: ias x sqrt(rho0 / rho), with
// the pressure ratio (1 - 6.8756e-6 h)^5.25 (the standard exponent is
// 5.2559; the quarter power keeps it to multiplications and square roots,
// 0.03 % of the speed at 15,000 ft, and the same bits on every machine).
// A negative indicated airspeed gives 0.
float air_true_airspeed_kt(float ias_kt, float pressure_alt_ft, float oat_c);
