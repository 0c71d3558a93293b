#include "gps/nmea_input.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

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

// Clears what a void sentence would have set.
void clear_all(GpsUpdate& u, std::initializer_list<GpsGroup> groups)
{
    for (GpsGroup g : groups)
        clear(u, g);
}

// NMEA 2.3 mode indicator N: data not valid, whatever the status says.
bool mode_void(const Field& mode)
{
    return mode.single() == 'N';
}

// Ground speed in knots, rounded to whole knots, 0..999.
void speed_knots(GpsUpdate& u, const Field& f, double scale)
{
    double speed = 0.0;
    if (parse_number(f, speed) && speed >= 0.0 && std::round(speed * scale) <= 999.0)
        set(u, GPS_GROUND_SPEED, static_cast<float>(std::round(speed * scale)));
    else
        clear(u, GPS_GROUND_SPEED);
}

// The true track of a receiver with a fix. An empty field while the speed is
// there is a receiver standing still: it keeps the last track it had.
void true_track(GpsUpdate& u, const Field& track, bool speed_given)
{
    if (track.empty() && speed_given)
        u.item[GPS_TRACK].action = GpsAction::Hold;
    else
        number_in(u, GPS_TRACK, track, 0.0, 360.0);
    u.directions_true = true;
    u.track_event = u.item[GPS_TRACK].action != GpsAction::Clear;
}

// Two decimal digits at text, or -1.
int two_digits(const char* text)
{
    if (text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9')
        return -1;
    return (text[0] - '0') * 10 + (text[1] - '0');
}

void date_set(GpsUpdate& u, int year, int month, int day)
{
    if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1 || day > 31)
        return;
    u.date.year = static_cast<uint16_t>(year);
    u.date.month = static_cast<uint8_t>(month);
    u.date.day = static_cast<uint8_t>(day);
}

void decode_rmc(const Field* f, GpsUpdate& u)
{
    u.track_event = true; // every recommended-minimum sentence, with a fix or without
    u.has_fix_status = true;
    u.fix = !(f[2].empty() || f[2].is("V")) && !mode_void(f[12]);
    if (!u.fix) {
        // The variation is the receiver's model, not its fix: it stays.
        clear_all(u, {GPS_LATITUDE, GPS_LONGITUDE, GPS_GROUND_SPEED, GPS_TRACK});
        return;
    }
    position(u, GPS_LATITUDE, f[3], f[4], 'N', 'S', 90.0);
    position(u, GPS_LONGITUDE, f[5], f[6], 'E', 'W', 180.0);
    speed_knots(u, f[7], 1.0);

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

    // The true track; the store makes it magnetic.
    true_track(u, f[8], u.item[GPS_GROUND_SPEED].action == GpsAction::Set);
    u.track_event = true;

    // Date ddmmyy: years 80..99 are the 1900s.
    if (f[9].length == 6) {
        const int day = two_digits(f[9].text);
        const int month = two_digits(f[9].text + 2);
        const int yy = two_digits(f[9].text + 4);
        if (day >= 0 && month >= 0 && yy >= 0)
            date_set(u, yy >= 80 ? 1900 + yy : 2000 + yy, month, day);
    }
}

// The position of a sentence with a fix status (GGA, GLL): latitude, N/S,
// longitude, E/W from at[0]; without a fix none.
void fix_position(GpsUpdate& u, bool fix, const Field* at)
{
    u.has_fix_status = true;
    u.fix = fix;
    if (!fix) {
        clear_all(u, {GPS_LATITUDE, GPS_LONGITUDE});
        return;
    }
    position(u, GPS_LATITUDE, at[0], at[1], 'N', 'S', 90.0);
    position(u, GPS_LONGITUDE, at[2], at[3], 'E', 'W', 180.0);
}

void decode_gga(const Field* f, GpsUpdate& u)
{
    // Fix quality: 1 GPS, 2 differential, 3 PPS, 4 RTK fixed, 5 RTK float.
    // 0 is no fix; 6 dead reckoning, 7 a position entered by hand and 8 a
    // simulator are no satellite fix either.
    const char q = f[6].single();
    fix_position(u, q >= '1' && q <= '5', f + 2);
}

void decode_gll(const Field* f, GpsUpdate& u)
{
    fix_position(u, f[6].is("A") && !mode_void(f[7]), f + 1);
}

void decode_vtg(const Field* f, GpsUpdate& u)
{
    // VTG carries no status; its NMEA 2.3 mode indicator may say void.
    // Without one it stands with the fix the other sentences report.
    if (mode_void(f[9])) {
        clear_all(u, {GPS_TRACK, GPS_GROUND_SPEED});
        return;
    }
    u.needs_fix = f[9].empty();
    // Knots, or else kilometres an hour.
    if (!f[5].empty() || f[7].empty())
        speed_knots(u, f[5], 1.0);
    else
        speed_knots(u, f[7], 1.0 / 1.852);
    true_track(u, f[1], u.item[GPS_GROUND_SPEED].action == GpsAction::Set);
}

void decode_zda(const Field* f, GpsUpdate& u)
{
    double day = 0.0, month = 0.0, year = 0.0;
    // Outside the ranges date_set takes before they become integers: a
    // number no int holds would not convert.
    if (parse_number(f[2], day) && parse_number(f[3], month) && parse_number(f[4], year) && year >= 1980.0 &&
        year < 2100.0 && month >= 1.0 && month < 13.0 && day >= 1.0 && day < 32.0)
        date_set(u, static_cast<int>(year), static_cast<int>(month), static_cast<int>(day));
}

void decode_rmb(const Field* f, GpsUpdate& u)
{
    // Status V (or mode N) is the navigator's "data void": no route values.
    if (f[1].is("V") || mode_void(f[14])) {
        clear_all(u, {GPS_WAYPOINT, GPS_DISTANCE, GPS_XTK, GPS_BEARING});
        u.bearing_feeds_desired_track = true;
        return;
    }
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

// The talkers of satellite receivers and integrated navigation systems.
bool gnss_talker(const char* t)
{
    static constexpr const char* TALKERS[] = {"GP", "GN", "GL", "GA", "GB", "BD", "GQ", "QZ", "GI", "IN"};
    for (const char* k : TALKERS)
        if (t[0] == k[0] && t[1] == k[1])
            return true;
    return false;
}

bool talker_letters(const char* t)
{
    return t[0] >= 'A' && t[0] <= 'Z' && t[1] >= 'A' && t[1] <= 'Z';
}

struct SentenceKind {
    const char* name;       // the three letters after the talker
    bool any_talker;        // RMB: a navigator, whatever it calls itself
    NmeaResult result;
    void (*decode)(const Field*, GpsUpdate&);
    // The fields a line without a checksum must have to be whole: the one
    // after the last field the store reads has begun, so that one arrived
    // to its end (a line cut inside "084.4" would give a track of 8).
    size_t fields_needed;
};

constexpr SentenceKind KINDS[] = {
    {"RMC", false, NmeaResult::Rmc, decode_rmc, 10},  // past the true track (8)
    {"GGA", false, NmeaResult::Gga, decode_gga, 8},   // past the fix quality (6)
    // The status (6) ends a GLL before NMEA 2.3; one letter is whole or absent.
    {"GLL", false, NmeaResult::Gll, decode_gll, 7},
    {"VTG", false, NmeaResult::Vtg, decode_vtg, 7},   // past the speed in knots (5)
    {"ZDA", false, NmeaResult::Zda, decode_zda, 6},   // past the year (4)
    {"RMB", true, NmeaResult::Rmb, decode_rmb, 13},   // past the bearing (11)
};
constexpr size_t RMH_FIELDS_NEEDED = 9;                // past the desired track (7)

const SentenceKind* kind_of(const char* name, size_t length)
{
    if (length != 5)
        return nullptr;
    for (const SentenceKind& k : KINDS) {
        if (std::memcmp(name + 2, k.name, 3) != 0)
            continue;
        if (k.any_talker ? talker_letters(name) : gnss_talker(name))
            return &k;
        return nullptr;
    }
    return nullptr;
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
    const NmeaChecksum checksum = nmea_checksum_check(line, length, &end);
    if (checksum == NmeaChecksum::Mismatch)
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

    // Without a checksum only the field count tells a whole sentence from
    // one cut off by noise or an overrun.
    const auto cut_short = [&](size_t needed) { return checksum == NmeaChecksum::Absent && count < needed; };
    if (fields[0].is("PGRMH")) {
        if (cut_short(RMH_FIELDS_NEEDED))
            return NmeaResult::CutShort;
        decode_rmh(fields, u);
        return NmeaResult::Rmh;
    }
    const SentenceKind* kind = kind_of(fields[0].text, fields[0].length);
    if (kind == nullptr)
        return NmeaResult::Other;
    if (cut_short(kind->fields_needed))
        return NmeaResult::CutShort;
    kind->decode(fields, u);
    return kind->result;
}

bool nmea_sentence_read(const char* name, size_t length)
{
    return (length == 5 && std::memcmp(name, "PGRMH", 5) == 0) || kind_of(name, length) != nullptr;
}
