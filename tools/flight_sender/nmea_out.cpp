#include "tools/flight_sender/nmea_out.h"

#include <cmath>
#include <cstdio>

namespace flight {

namespace {

constexpr double PI = 3.14159265358979323846;

// ddmm.mmmm / dddmm.mmmm and the hemisphere letter.
std::string angle(double deg, int degree_digits, char positive, char negative) {
    const char hemi = deg < 0 ? negative : positive;
    const double a = std::fabs(deg);
    int whole = static_cast<int>(a);
    double minutes = (a - whole) * 60.0;
    if (minutes >= 59.99995) {  // would print as 60.0000
        minutes = 0.0;
        ++whole;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%0*d%07.4f,%c", degree_digits, whole, minutes, hemi);
    return text;
}

std::string time_of_day(double utc_s) {
    const long total = static_cast<long>(std::floor(utc_s)) % 86400;
    char text[16];
    std::snprintf(text, sizeof text, "%02ld%02ld%02ld.00", total / 3600, total / 60 % 60, total % 60);
    return text;
}

double wrap360(double deg) {
    double d = std::fmod(deg, 360.0);
    return d < 0 ? d + 360.0 : d;
}

}  // namespace

std::string nmea_sentence(const std::string& body) {
    unsigned sum = 0;
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X", sum & 0xFF);
    return "$" + body + tail;
}

std::vector<std::string> nmea_epoch(const FlightState& s, double utc_s, const Waypoint& wpt) {
    std::vector<std::string> out;
    const std::string t = time_of_day(utc_s);
    const std::string lat = angle(s.lat, 2, 'N', 'S');
    const std::string lon = angle(s.lon, 3, 'E', 'W');
    char body[160];

    std::snprintf(body, sizeof body, "GPGGA,%s,%s,%s,1,09,0.9,%.1f,M,46.9,M,,", t.c_str(), lat.c_str(), lon.c_str(),
                  s.alt_ft * 0.3048);
    out.push_back(nmea_sentence(body));

    const double var = s.magvar;
    std::snprintf(body, sizeof body, "GPRMC,%s,A,%s,%s,%.1f,%.1f,180925,%.1f,%c", t.c_str(), lat.c_str(),
                  lon.c_str(), s.gs_kt, wrap360(s.heading_true), std::fabs(var), var < 0 ? 'W' : 'E');
    out.push_back(nmea_sentence(body));

    // Range and true bearing to the waypoint on a local flat earth (the legs
    // are a few miles); the cross-track error from the line through the
    // waypoint on the bearing of the first leg, 030 true.
    const double north_nm = (wpt.lat - s.lat) * 60.0;
    const double east_nm = (wpt.lon - s.lon) * 60.0 * std::cos(s.lat * PI / 180.0);
    const double range = std::sqrt(north_nm * north_nm + east_nm * east_nm);
    const double bearing = wrap360(std::atan2(east_nm, north_nm) * 180.0 / PI);
    const double course = 30.0 * PI / 180.0;
    const double xte = -north_nm * std::sin(course) + east_nm * std::cos(course);  // > 0: the line lies right
    const std::string wlat = angle(wpt.lat, 2, 'N', 'S');
    const std::string wlon = angle(wpt.lon, 3, 'E', 'W');
    std::snprintf(body, sizeof body, "GPRMB,A,%.2f,%c,EHAM,%s,%s,%s,%.1f,%.1f,%.1f,V", std::fmin(std::fabs(xte), 9.99),
                  xte > 0 ? 'R' : 'L', wpt.id, wlat.c_str(), wlon.c_str(), std::fmin(range, 999.9), bearing,
                  s.gs_kt * std::cos((bearing - s.heading_true) * PI / 180.0));
    out.push_back(nmea_sentence(body));
    return out;
}

}  // namespace flight
