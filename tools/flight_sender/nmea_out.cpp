#include "tools/flight_sender/nmea_out.h"

#include <cmath>
#include <cstdio>

#include "host/gps_sources/nmea_writer.h"

namespace flight {

namespace {

constexpr double PI = 3.14159265358979323846;

// One sentence without its line end.
std::string line_of(const char* sentence) {
    std::string s = sentence;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

}  // namespace

std::string nmea_sentence(const std::string& body) {
    char out[NMEA_SENTENCE_MAX * 2];
    ::nmea_sentence(body.c_str(), out, sizeof out);
    return line_of(out);
}

std::vector<std::string> nmea_epoch(const FlightState& s, double utc_s, const Waypoint& wpt) {
    std::vector<std::string> out;
    NmeaFix fix;
    fix.utc_s = utc_s;
    fix.lat = s.lat;
    fix.lon = s.lon;
    fix.speed_kt = s.gs_kt;
    fix.track_true = wrap360(s.heading_true);
    fix.magvar = s.magvar;
    fix.has_magvar = true;
    fix.alt_ft = s.alt_ft;
    char sentence[NMEA_SENTENCE_MAX];
    nmea_gga(fix, sentence, sizeof sentence);
    out.push_back(line_of(sentence));
    nmea_rmc(fix, sentence, sizeof sentence);
    out.push_back(line_of(sentence));
    char body[160];

    // Range and true bearing to the waypoint on a local flat earth (the legs
    // are a few miles); the cross-track error from the line through the
    // waypoint on the bearing of the first leg, 030 true.
    const double north_nm = (wpt.lat - s.lat) * 60.0;
    const double east_nm = (wpt.lon - s.lon) * 60.0 * std::cos(s.lat * PI / 180.0);
    const double range = std::sqrt(north_nm * north_nm + east_nm * east_nm);
    const double bearing = wrap360(std::atan2(east_nm, north_nm) * 180.0 / PI);
    const double course = 30.0 * PI / 180.0;
    const double xte = -north_nm * std::sin(course) + east_nm * std::cos(course);  // > 0: the line lies right
    char wlat[24], wlon[24];
    nmea_angle(wpt.lat, 2, 'N', 'S', wlat, sizeof wlat);
    nmea_angle(wpt.lon, 3, 'E', 'W', wlon, sizeof wlon);
    std::snprintf(body, sizeof body, "GPRMB,A,%.2f,%c,EHAM,%s,%s,%s,%.1f,%.1f,%.1f,V", std::fmin(std::fabs(xte), 9.99),
                  xte > 0 ? 'R' : 'L', wpt.id, wlat, wlon, std::fmin(range, 999.9), bearing,
                  s.gs_kt * std::cos((bearing - s.heading_true) * PI / 180.0));
    out.push_back(nmea_sentence(body));
    return out;
}

}  // namespace flight
