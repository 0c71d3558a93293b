#include "host/gps_sources/nmea_writer.h"

#include <cmath>
#include <cstdio>

size_t nmea_sentence(const char* body, char* out, size_t cap) {
    unsigned sum = 0;
    for (const char* p = body; *p != '\0'; ++p) sum ^= static_cast<unsigned char>(*p);
    const int n = std::snprintf(out, cap, "$%s*%02X\r\n", body, sum & 0xFFu);
    if (n < 0 || static_cast<size_t>(n) >= cap) {
        if (cap > 0) out[0] = '\0';
        return 0;
    }
    return static_cast<size_t>(n);
}

void nmea_angle(double deg, int degree_digits, char positive, char negative, char* out, size_t cap) {
    const char hemi = deg < 0 ? negative : positive;
    const double a = std::fabs(deg);
    int whole = static_cast<int>(a);
    double minutes = (a - whole) * 60.0;
    if (minutes >= 59.99995) {  // would print as 60.0000
        minutes = 0.0;
        ++whole;
    }
    std::snprintf(out, cap, "%0*d%07.4f,%c", degree_digits, whole, minutes, hemi);
}

void nmea_time(double utc_s, char* out, size_t cap) {
    long total = static_cast<long>(std::floor(utc_s)) % 86400;
    if (total < 0) total += 86400;
    std::snprintf(out, cap, "%02ld%02ld%02ld.00", total / 3600, total / 60 % 60, total % 60);
}

size_t nmea_rmc(const NmeaFix& f, char* out, size_t cap) {
    char t[16], lat[24], lon[24], track[16] = "", var[16] = ",";
    nmea_time(f.utc_s, t, sizeof t);
    nmea_angle(f.lat, 2, 'N', 'S', lat, sizeof lat);
    nmea_angle(f.lon, 3, 'E', 'W', lon, sizeof lon);
    if (f.has_track) std::snprintf(track, sizeof track, "%.1f", f.track_true);
    if (f.has_magvar) std::snprintf(var, sizeof var, "%.1f,%c", std::fabs(f.magvar), f.magvar < 0 ? 'W' : 'E');
    char body[NMEA_SENTENCE_MAX];
    std::snprintf(body, sizeof body, "GPRMC,%s,A,%s,%s,%.1f,%s,%s,%s", t, lat, lon, f.speed_kt, track, f.date, var);
    return nmea_sentence(body, out, cap);
}

size_t nmea_gga(const NmeaFix& f, char* out, size_t cap) {
    char t[16], lat[24], lon[24];
    nmea_time(f.utc_s, t, sizeof t);
    nmea_angle(f.lat, 2, 'N', 'S', lat, sizeof lat);
    nmea_angle(f.lon, 3, 'E', 'W', lon, sizeof lon);
    char body[NMEA_SENTENCE_MAX];
    std::snprintf(body, sizeof body, "GPGGA,%s,%s,%s,1,09,0.9,%.1f,M,46.9,M,,", t, lat, lon, f.alt_ft * 0.3048);
    return nmea_sentence(body, out, cap);
}
