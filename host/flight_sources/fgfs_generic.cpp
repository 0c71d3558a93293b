#include "host/flight_sources/fgfs_generic.h"

#include <cstdlib>
#include <cstring>

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// FlightGear's slip-skid ball (/instrumentation/slip-skid-ball/indicated-slip-skid)
// is ten times the lateral over the normal acceleration at the pilot, positive
// with the ball to the LEFT: a right-rudder skid reads positive. Its Cessna's
// ball turns 5.729 degrees a unit and stops at 9.3 degrees, so the end of the
// tube is at 1.623; that is the instrument's stop, the other way round.
constexpr double FGFS_SLIP_AT_STOP = 9.3 / 5.729;

// The instrument's slip reading for FlightGear's ball.
double slip_from_fgfs(double ball) { return -ball * (FLIGHT_SLIP_AT_STOP / FGFS_SLIP_AT_STOP); }

}  // namespace

bool plain_decimal(const char* text, size_t length, double* out) {
    // [+-] digits [. digits] [(e|E) [+-] digits], at least one mantissa digit.
    if (length == 0 || length > FGFS_FIELD_MAX) return false;
    size_t i = 0;
    if (text[i] == '+' || text[i] == '-') ++i;
    size_t mantissa = 0;
    while (i < length && digit(text[i])) ++i, ++mantissa;
    if (i < length && text[i] == '.') {
        ++i;
        while (i < length && digit(text[i])) ++i, ++mantissa;
    }
    if (mantissa == 0) return false;
    if (i < length && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < length && (text[i] == '+' || text[i] == '-')) ++i;
        size_t exponent = 0;
        while (i < length && digit(text[i])) ++i, ++exponent;
        if (exponent == 0) return false;
    }
    if (i != length) return false;
    char buf[FGFS_FIELD_MAX + 1];
    std::memcpy(buf, text, length);
    buf[length] = '\0';
    *out = std::strtod(buf, nullptr);
    return true;
}

FgfsResult fgfs_generic_parse(const char* data, size_t length, FlightFrame& out) {
    out = FlightFrame{};
    if (length == 0 || length > FGFS_DATAGRAM_MAX) return FgfsResult::NoLine;
    size_t end = 0;
    while (end < length && data[end] != '\n') ++end;
    if (end > 0 && data[end - 1] == '\r') --end;
    if (end == 0) return FgfsResult::NoLine;

    // Count and bound the fields first: a line of another shape changes nothing.
    int fields = 1;
    size_t field_start = 0;
    for (size_t i = 0; i <= end; ++i) {
        if (i < end && data[i] != ',') continue;
        if (i - field_start > FGFS_FIELD_MAX) return FgfsResult::WrongFields;
        if (i < end) ++fields;
        field_start = i + 1;
    }
    if (fields != FGFS_FIELD_COUNT) return FgfsResult::WrongFields;

    FlightFrame frame;
    int index = 0;
    field_start = 0;
    for (size_t i = 0; i <= end; ++i) {
        if (i < end && data[i] != ',') continue;
        // Blanks around a number are allowed (a %8.3f format pads).
        size_t a = field_start, b = i;
        while (a < b && data[a] == ' ') ++a;
        while (b > a && data[b - 1] == ' ') --b;
        double v = 0.0;
        if (plain_decimal(data + a, b - a, &v)) {
            if (index == FV_SLIP) v = slip_from_fgfs(v);
            frame.set_checked(static_cast<FlightValue>(index), v);
        }
        ++index;
        field_start = i + 1;
    }
    out = frame;
    return FgfsResult::Ok;
}
