#include "host/files/decimal_text.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Digits only, at least one; false on overflow past limit.
bool digits_value(std::string_view text, uint64_t limit, uint64_t* out) {
    if (text.empty()) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (!is_digit(c)) return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
        if (v > limit) return false;
    }
    *out = v;
    return true;
}

}  // namespace

bool decimal_int_parse(std::string_view text, int64_t lo, int64_t hi, int64_t* out) {
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) text.remove_prefix(1);
    // Magnitudes past 2^62 are out of every range this program uses.
    uint64_t magnitude = 0;
    if (!digits_value(text, uint64_t{1} << 62, &magnitude)) return false;
    const int64_t v = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    if (v < lo || v > hi) return false;
    *out = v;
    return true;
}

bool decimal_seconds_parse(std::string_view text, uint64_t max_ms, uint64_t* out_ms) {
    const size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    std::string_view fraction = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    if (dot != std::string_view::npos && fraction.empty()) return false;  // "2." is a typing slip
    uint64_t seconds = 0;
    if (whole.empty()) {
        if (fraction.empty()) return false;  // ".5" is fine, "." and "" are not
    } else if (!digits_value(whole, max_ms / 1000 + 1, &seconds)) {
        return false;
    }
    uint64_t ms = seconds * 1000;
    uint64_t scale = 100;
    bool round_up = false;
    for (size_t i = 0; i < fraction.size(); ++i) {
        if (!is_digit(fraction[i])) return false;
        const uint64_t d = static_cast<uint64_t>(fraction[i] - '0');
        if (i < 3) {
            ms += d * scale;
            scale /= 10;
        } else if (i == 3) {
            round_up = d >= 5;
        }
    }
    if (round_up) ++ms;
    if (ms > max_ms) return false;
    *out_ms = ms;
    return true;
}
