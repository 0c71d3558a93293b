#include "frame/field_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "util/vec_math.h"

namespace {

// Float to int that stays defined for any float: non-finite values read as
// 0 and the rest are held inside the 32-bit range. Rounded to the nearest or
// truncated towards zero.
int32_t to_int(float x, bool rounded)
{
    if (!std::isfinite(x))
        return 0;
    if (x > 2.0e9f)
        return 2000000000;
    if (x < -2.0e9f)
        return -2000000000;
    return rounded ? static_cast<int32_t>(lroundf(x)) : static_cast<int32_t>(x);
}

int32_t round_to_int(float x) { return to_int(x, true); }
int32_t trunc_to_int(float x) { return to_int(x, false); }

template <size_t N, typename... Args>
void put(char (&out)[N], const char* format, Args... args)
{
    if constexpr (sizeof...(Args) == 0)
        std::snprintf(out, N, "%s", format);
    else
        std::snprintf(out, N, format, args...);
}

} // namespace

int32_t baro_hpa(int32_t hundredths_inhg)
{
    return round_to_int(static_cast<float>(hundredths_inhg) / 100.0f * HPA_PER_INHG);
}

FieldText baro_text(int32_t hundredths_inhg, bool hpa)
{
    FieldText t;
    hundredths_inhg = hundredths_inhg < -999999 ? -999999 : hundredths_inhg > 999999 ? 999999 : hundredths_inhg;
    if (hpa) {
        put(t.text, "%04d", static_cast<int>(baro_hpa(hundredths_inhg)));
    } else {
        const int32_t d = hundredths_inhg;
        put(t.text, "%s%d.%02d", d < 0 ? "-" : "", static_cast<int>(std::abs(d) / 100),
            static_cast<int>(std::abs(d) % 100));
    }
    return t;
}

FieldText track_text(float deg)
{
    FieldText t;
    const int32_t n = round_to_int(wrap360(static_cast<float>(round_to_int(deg))));
    put(t.text, "%03d", static_cast<int>(n % 360));
    return t;
}

FieldText bus_volts_text(float volts)
{
    FieldText t;
    const int32_t tenths = trunc_to_int(volts * 10.0f);
    put(t.text, "%s%d.%d", tenths < 0 ? "-" : "", static_cast<int>(std::abs(tenths) / 10),
        static_cast<int>(std::abs(tenths) % 10));
    return t;
}

FieldText gload_text(float g)
{
    FieldText t;
    const int32_t tenths = round_to_int(g * 10.0f);
    const char* sign = tenths > 0 ? "+" : tenths < 0 ? "-" : "";
    put(t.text, "%s%d.%d", sign, static_cast<int>(std::abs(tenths) / 10), static_cast<int>(std::abs(tenths) % 10));
    return t;
}

FieldText oat_text(float celsius, bool fahrenheit)
{
    FieldText t;
    const int32_t v = round_to_int(fahrenheit ? celsius * 1.8f + 32.0f : celsius);
    put(t.text, "%s%d", v > 0 ? "+" : "", static_cast<int>(v));
    return t;
}

FieldText speed_text(float knots, bool mph)
{
    FieldText t;
    put(t.text, "%d", static_cast<int>(trunc_to_int(mph ? knots * KNOTS_TO_MPH : knots)));
    return t;
}

FieldText distance_text(float nm)
{
    FieldText t;
    const int32_t tenths = round_to_int(nm * 10.0f);
    if (std::abs(tenths) >= 1000)
        put(t.text, "%d", static_cast<int>(tenths / 10));
    else
        put(t.text, "%s%d.%d", tenths < 0 ? "-" : "", static_cast<int>(std::abs(tenths) / 10),
            static_cast<int>(std::abs(tenths) % 10));
    return t;
}

FieldText xte_text(float nm)
{
    FieldText t;
    const int32_t tenths = std::abs(round_to_int(nm * 10.0f));
    put(t.text, "%d.%d", static_cast<int>(tenths / 10), static_cast<int>(tenths % 10));
    return t;
}

VsText vs_text(int32_t fpm)
{
    VsText v;
    int32_t n = fpm > -100 && fpm < 100 ? 0 : fpm / 10 * 10;
    if (n < -999990 || n > 999990) // beyond any climb: kept to the field's width
        n = n < 0 ? -999990 : 999990;
    const char* sign = n > 0 ? "+" : n < 0 ? "-" : "";
    const int32_t mag = std::abs(n);
    if (mag < 1000) {
        put(v.whole.text, "%s%d", sign, static_cast<int>(mag));
        return v;
    }
    v.split = true;
    put(v.parts.thousands, "%s%d", sign, static_cast<int>(mag / 1000));
    put(v.parts.rest, "%03d", static_cast<int>(mag % 1000 / 100 * 100));
    return v;
}

FieldSplitText salt_text(int32_t feet)
{
    FieldSplitText s;
    feet = feet < -999999 ? -999999 : feet > 999999 ? 999999 : feet;
    const int32_t thousands = feet / 1000;
    put(s.thousands, "%d", static_cast<int>(thousands));
    put(s.rest, "%03d", static_cast<int>(std::abs(feet) % 1000 / 100 * 100));
    s.r = thousands < 10 ? -5 : 0;
    return s;
}

FieldSplitText dalt_text(float feet)
{
    FieldSplitText s;
    const int32_t v = round_to_int(feet / 100.0f) * 100;
    const int32_t thousands = v / 1000;
    if (v < 0 && v > -1000) {
        put(s.thousands, "-0");
        s.r = 5;
    } else {
        put(s.thousands, "%d", static_cast<int>(thousands));
        s.r = std::abs(thousands) < 10 ? 0 : 5;
    }
    put(s.rest, "%03d", static_cast<int>(std::abs(v % 1000)));
    return s;
}

FieldSplitText alt_text(int32_t feet)
{
    FieldSplitText s;
    feet = feet < -999999 ? -999999 : feet > 999999 ? 999999 : feet;
    const int32_t mag = std::abs(feet);
    put(s.thousands, "%s%d", feet < 0 ? "-" : "", static_cast<int>(mag / 1000));
    put(s.rest, "%03d", static_cast<int>(mag % 1000 / 10 * 10));
    s.r = mag / 1000 < 10 ? 0 : 5;
    return s;
}
