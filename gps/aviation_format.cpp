#include "gps/aviation_format.h"

#include <cmath>

namespace {

// n decimal digits at line[pos]; false when the line is shorter or a
// character is not a digit.
bool read_digits(const char* line, size_t length, size_t pos, size_t n, int32_t& out)
{
    if (pos + n > length)
        return false;
    int32_t v = 0;
    for (size_t i = pos; i < pos + n; ++i) {
        if (line[i] < '0' || line[i] > '9')
            return false;
        v = v * 10 + (line[i] - '0');
    }
    out = v;
    return true;
}

bool cr_at(const char* line, size_t length, size_t pos)
{
    return pos < length && line[pos] == '\r';
}

// n dashes at line[pos]: the navigator flags a value it has not got (no
// route, no fix) by sending its field as dashes.
bool dashes(const char* line, size_t length, size_t pos, size_t n)
{
    if (pos + n > length)
        return false;
    for (size_t i = pos; i < pos + n; ++i)
        if (line[i] != '-')
            return false;
    return true;
}

void set(GpsUpdate& u, GpsGroup g, float value)
{
    u.item[g].action = GpsAction::Set;
    u.item[g].value = value;
}

void clear(GpsUpdate& u, GpsGroup g)
{
    u.item[g].action = GpsAction::Clear;
    u.item[g].value = 0.0f;
}

// Records A and B: hemisphere, degrees (deg_digits), minutes, hundredths of a
// minute and the CR.
bool decode_position(const char* line, size_t length, GpsUpdate& u, GpsGroup g,
                     size_t deg_digits, char positive, char negative, float limit)
{
    const char hemisphere = length > 1 ? line[1] : '\0';
    int32_t deg = 0, min = 0, pair = 0;
    const bool shaped = (hemisphere == positive || hemisphere == negative)
        && read_digits(line, length, 2, deg_digits, deg)
        && read_digits(line, length, 2 + deg_digits, 2, min)
        && read_digits(line, length, 4 + deg_digits, 2, pair)
        && cr_at(line, length, 6 + deg_digits);
    if (!shaped) {
        clear(u, g);
        return true;
    }
    float v = static_cast<float>(deg) + (static_cast<float>(min) + static_cast<float>(pair) / 100.0f) / 60.0f;
    if (hemisphere == negative)
        v = -v;
    if (std::fabs(v) <= limit)
        set(u, g, v);
    else
        clear(u, g);
    return true;
}

// A plain number of n digits closed by a CR, stored as value / divisor when
// within max, cleared otherwise.
bool decode_scaled(const char* line, size_t length, GpsUpdate& u, GpsGroup g,
                   size_t pos, size_t n, bool need_cr, float divisor, float max)
{
    int32_t raw = 0;
    if (dashes(line, length, pos, n)) {
        clear(u, g);
        return true;
    }
    if (!read_digits(line, length, pos, n, raw) || (need_cr && !cr_at(line, length, pos + n)))
        return false;
    const float v = static_cast<float>(raw) / divisor;
    if (v <= max)
        set(u, g, v);
    else
        clear(u, g);
    return true;
}

} // namespace

bool aviation_line_decode(const char* line, size_t length, GpsUpdate& u)
{
    u = GpsUpdate{};
    if (line == nullptr || length < 2)
        return false;
    switch (line[0]) {
    case 'A':
        return decode_position(line, length, u, GPS_LATITUDE, 2, 'N', 'S', 90.0f);
    case 'B':
        return decode_position(line, length, u, GPS_LONGITUDE, 3, 'E', 'W', 180.0f);
    case 'C': {
        if (!decode_scaled(line, length, u, GPS_TRACK, 1, 3, true, 1.0f, 360.0f))
            return false;
        // A stored track restarts the heading pages' track stabilisation.
        u.track_event = u.item[GPS_TRACK].action == GpsAction::Set;
        return true;
    }
    case 'D':
        return decode_scaled(line, length, u, GPS_GROUND_SPEED, 1, 3, true, 1.0f, 999.0f);
    case 'E':
        return decode_scaled(line, length, u, GPS_DISTANCE, 1, 5, true, 10.0f, 9999.0f);
    case 'G': {
        const char side = line[1];
        if (side == '-' && dashes(line, length, 2, 4)) {
            clear(u, GPS_XTK);
            return true;
        }
        if (side != 'L' && side != 'R')
            return false;
        if (!decode_scaled(line, length, u, GPS_XTK, 2, 4, true, 100.0f, 99.99f))
            return false;
        if (side == 'R')
            u.item[GPS_XTK].value = -u.item[GPS_XTK].value; // right of course is negative
        return true;
    }
    case 'I':
        return decode_scaled(line, length, u, GPS_DESIRED_TRACK, 1, 4, true, 10.0f, 360.0f);
    case 'K': {
        size_t n = 0;
        while (n < 5 && 1 + n < length && line[1 + n] != '\r' && line[1 + n] != '\0') {
            u.waypoint[n] = line[1 + n];
            ++n;
        }
        // The identifier is filled out with dashes to its five places, and
        // all dashes is no active waypoint.
        while (n > 0 && u.waypoint[n - 1] == '-')
            --n;
        u.waypoint[n] = '\0';
        if (n == 0)
            clear(u, GPS_WAYPOINT);
        else
            u.item[GPS_WAYPOINT].action = GpsAction::Set;
        return true;
    }
    case 'L':
        return decode_scaled(line, length, u, GPS_BEARING, 1, 4, false, 10.0f, 360.0f);
    case 'Q': {
        const char side = line[1];
        int32_t raw = 0;
        if (side == '-' && dashes(line, length, 2, 3)) {
            clear(u, GPS_MAGVAR);
            return true;
        }
        if ((side != 'E' && side != 'W') || !read_digits(line, length, 2, 3, raw))
            return false;
        // Tenths of a degree, rounded to whole degrees.
        int32_t v = (raw + 5) / 10;
        if (side == 'W')
            v = -v;
        if (v >= -99 && v <= 99)
            set(u, GPS_MAGVAR, static_cast<float>(v));
        else
            clear(u, GPS_MAGVAR);
        return true;
    }
    default:
        return false;
    }
}
