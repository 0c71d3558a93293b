#include "gps/nmea_input.h"

#include <cmath>
#include <cstring>

namespace {

constexpr size_t MAX_FIELDS = 24;

struct Field {
    const char* text = "";
    size_t length = 0;
    bool empty() const { return length == 0; }
    bool is(const char* s) const { return length == std::strlen(s) && std::memcmp(text, s, length) == 0; }
    char single() const { return length == 1 ? text[0] : '\0'; }
};

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Optional sign, digits and at most one decimal point, at least one digit.
bool parse_number(const Field& f, double& out)
{
    if (f.empty() || f.length > 20)
        return false;
    size_t i = 0;
    bool negative = false;
    if (f.text[0] == '+' || f.text[0] == '-') {
        negative = f.text[0] == '-';
        ++i;
    }
    // Digits as one whole number, then divided by the power of ten of the
    // decimals: exact for the field widths receivers send.
    double mantissa = 0.0;
    int decimals = -1; // -1 before the point
    bool digit_seen = false;
    for (; i < f.length; ++i) {
        const char c = f.text[i];
        if (c == '.') {
            if (decimals >= 0)
                return false;
            decimals = 0;
        } else if (c >= '0' && c <= '9') {
            digit_seen = true;
            mantissa = mantissa * 10.0 + (c - '0');
            if (decimals >= 0)
                ++decimals;
        } else {
            return false;
        }
    }
    static constexpr double POW10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10,
                                       1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20};
    const double value = decimals > 0 ? mantissa / POW10[decimals] : mantissa;
    if (!digit_seen)
        return false;
    out = negative ? -value : value;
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

// A number within [lo, hi] or a clear.
void number_in(GpsUpdate& u, GpsGroup g, const Field& f, double lo, double hi)
{
    double v = 0.0;
    if (parse_number(f, v) && v >= lo && v <= hi)
        set(u, g, static_cast<float>(v));
    else
        clear(u, g);
}

// ddmm.mm / dddmm.mm with its hemisphere letter.
void position(GpsUpdate& u, GpsGroup g, const Field& value, const Field& hemisphere,
              char positive, char negative, double limit)
{
    double v = 0.0;
    const char h = hemisphere.single();
    if (!parse_number(value, v) || v < 0.0 || (h != positive && h != negative)) {
        clear(u, g);
        return;
    }
    const double degrees = std::floor(v / 100.0);
    const double minutes = v - degrees * 100.0;
    double deg = degrees + minutes / 60.0;
    if (minutes >= 60.0 || deg > limit) {
        clear(u, g);
        return;
    }
    if (h == negative)
        deg = -deg;
    set(u, g, static_cast<float>(deg));
}

void decode_rmc(const Field* f, GpsUpdate& u)
{
    u.has_fix_status = true;
    u.fix = !(f[2].empty() || f[2].is("V"));
    position(u, GPS_LATITUDE, f[3], f[4], 'N', 'S', 90.0);
    position(u, GPS_LONGITUDE, f[5], f[6], 'E', 'W', 180.0);

    double speed = 0.0;
    if (parse_number(f[7], speed) && speed >= 0.0 && std::round(speed) <= 999.0)
        set(u, GPS_GROUND_SPEED, static_cast<float>(std::round(speed)));
    else
        clear(u, GPS_GROUND_SPEED);

    double var = 0.0;
    const char side = f[11].single();
    if (parse_number(f[10], var) && var >= 0.0 && (side == 'E' || side == 'W')) {
        double whole = std::round(var);
        if (side == 'W')
            whole = -whole;
        if (whole >= -90.0 && whole <= 90.0)
            set(u, GPS_MAGVAR, static_cast<float>(whole));
        else
            clear(u, GPS_MAGVAR);
    } else {
        clear(u, GPS_MAGVAR);
    }

    // The true track; the merge makes it magnetic with the variation above.
    number_in(u, GPS_TRACK, f[8], 0.0, 360.0);
    u.directions_true = true;
    u.track_event = true; // every recommended-minimum sentence
}

void decode_rmb(const Field* f, GpsUpdate& u)
{
    // Destination identifier: up to 5 letters, digits or blanks.
    size_t n = 0;
    while (n < 5 && n < f[5].length) {
        const char c = f[5].text[n];
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ';
        if (!ok)
            break;
        u.waypoint[n++] = c;
    }
    u.waypoint[n] = '\0';
    if (n == 0)
        clear(u, GPS_WAYPOINT);
    else
        u.item[GPS_WAYPOINT].action = GpsAction::Set;

    number_in(u, GPS_DISTANCE, f[10], 0.0, 1000.0);

    double xte = 0.0;
    if (parse_number(f[2], xte) && xte >= -200.0 && xte <= 200.0) {
        // Steer right means the aircraft is left of course: positive.
        set(u, GPS_XTK, static_cast<float>(f[3].is("R") ? xte : -xte));
    } else {
        clear(u, GPS_XTK);
    }

    number_in(u, GPS_BEARING, f[11], 0.0, 360.0);
    u.directions_true = true;
    u.bearing_feeds_desired_track = true;
}

void decode_rmh(const Field* f, GpsUpdate& u)
{
    number_in(u, GPS_DESIRED_TRACK, f[7], 0.0, 360.0);
    u.directions_true = true;
}

} // namespace

NmeaChecksum nmea_checksum_check(const char* line, size_t length, size_t* body_end)
{
    size_t end = length == 0 ? 0 : 1;
    uint8_t sum = 0;
    for (; end < length && line[end] != '*'; ++end)
        sum = static_cast<uint8_t>(sum ^ static_cast<uint8_t>(line[end]));
    *body_end = end;
    if (end == length)
        return NmeaChecksum::Absent;
    if (length - end != 3)
        return NmeaChecksum::Mismatch;
    const int hi = hex_value(line[end + 1]);
    const int lo = hex_value(line[end + 2]);
    if (hi < 0 || lo < 0 || sum != static_cast<uint8_t>(hi * 16 + lo))
        return NmeaChecksum::Mismatch;
    return NmeaChecksum::Match;
}

NmeaResult nmea_sentence_decode(const char* line, size_t length, GpsUpdate& u)
{
    u = GpsUpdate{};
    if (line == nullptr)
        return NmeaResult::NotSentence;
    while (length > 0 && (line[length - 1] == '\r' || line[length - 1] == '\n'))
        --length;
    if (length == 0 || line[0] != '$')
        return NmeaResult::NotSentence;

    // Body between '$' and '*' (or the end), and the checksum when given.
    size_t end = length;
    if (nmea_checksum_check(line, length, &end) == NmeaChecksum::Mismatch)
        return NmeaResult::BadChecksum;

    // Split into fields; missing trailing fields read as empty.
    Field fields[MAX_FIELDS];
    size_t count = 0;
    size_t start = 1;
    for (size_t i = 1; i <= end && count < MAX_FIELDS; ++i) {
        if (i == end || line[i] == ',') {
            fields[count].text = line + start;
            fields[count].length = i - start;
            ++count;
            start = i + 1;
        }
    }

    if (fields[0].is("GPRMC")) {
        decode_rmc(fields, u);
        return NmeaResult::Rmc;
    }
    if (fields[0].is("GPRMB")) {
        decode_rmb(fields, u);
        return NmeaResult::Rmb;
    }
    if (fields[0].is("PGRMH")) {
        decode_rmh(fields, u);
        return NmeaResult::Rmh;
    }
    return NmeaResult::Other;
}
