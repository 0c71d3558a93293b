// The texts of the value fields and of SET BARO, worked out from plain
// numbers so that every rule can be checked on its own: rounding, signs,
// leading zeros and the split thousands forms.
#pragma once

#include <cstdint>

struct FieldText {
    char text[16] = {};
};

// A split value: the thousands in the large font, the rest in the small one,
// placed r columns to the right of the field's usual place.
struct FieldSplitText {
    char thousands[12] = {};
    char rest[8] = {};
    int r = 0;
};

// Knots to statute miles per hour.
constexpr float KNOTS_TO_MPH = 1.15078f;
// Inches of mercury to hectopascals.
constexpr float HPA_PER_INHG = 33.8639f;

// The baro setting (hundredths of an inch of mercury): "29.92", or in
// hectopascals the rounded value with four digits ("0998", "1013").
FieldText baro_text(int32_t hundredths_inhg, bool hpa);
// The setting in whole hectopascals, rounded.
int32_t baro_hpa(int32_t hundredths_inhg);

// Track, desired track, bearing: rounded, 000 to 359.
FieldText track_text(float deg);
// Bus voltage: integer part, point, first decimal truncated.
FieldText bus_volts_text(float volts);
// Load factor rounded to 0.1, signed except for 0: "+1.2", "0.0", "-0.3".
FieldText gload_text(float g);
// Outside air temperature rounded, "+" before positive values; Fahrenheit
// when asked.
FieldText oat_text(float celsius, bool fahrenheit);
// True airspeed or ground speed in knots, or in miles per hour, truncated.
FieldText speed_text(float knots, bool mph);
// Distance rounded to 0.1 nm: "10.0", from 100 on the whole miles "123".
FieldText distance_text(float nm);
// Cross-track error rounded to 0.1 nm, without its sign.
FieldText xte_text(float nm);

// Vertical speed: within +-100 ft/min it shows 0; otherwise truncated to tens
// with its sign, below 1000 whole ("+400"), else split into thousands and
// hundreds ("+1" and "400").
struct VsText {
    bool split = false;
    FieldText whole;       // when not split
    FieldSplitText parts;  // thousands with sign, hundreds as three digits
};
VsText vs_text(int32_t fpm);

// Selected altitude: thousands and hundreds ("5" "000"), r -5 below 10,000 ft.
FieldSplitText salt_text(int32_t feet);
// Density altitude rounded to 100 ft: thousands (-0 for a small negative
// value) and the rest as three digits; r 5 from 10,000 ft and for -0.
FieldSplitText dalt_text(float feet);
// Altitude: signed thousands and the rest in tens as three digits ("1" and
// "230" for 1234); r 5 from 10,000 ft.
FieldSplitText alt_text(int32_t feet);
