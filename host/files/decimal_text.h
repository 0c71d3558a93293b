// Plain decimal numbers as the command line and the input scripts take them:
// ASCII digits, a leading '-' only where a range allows negative values, a
// fraction only for times. No blanks, no '+', no hexadecimal, no exponent:
// " 1", "0x2" and "1e3" are refused instead of being read as something else.
#pragma once

#include <cstdint>
#include <string_view>

// An integer in lo..hi.
bool decimal_int_parse(std::string_view text, int64_t lo, int64_t hi, int64_t* out);

// A time in seconds ("12", "1.5", "0.025") up to max_ms, as whole
// milliseconds (digits past the third decimal are rounded to the nearest).
bool decimal_seconds_parse(std::string_view text, uint64_t max_ms, uint64_t* out_ms);
