#include "host/gps_sources/flight_nmea.h"

#include <cmath>

#include "device/flight_input.h"
#include "device/sim_devices.h"
#include "host/gps_sources/nmea_writer.h"

namespace {

constexpr double NOON_S = 12 * 3600;

struct FlightNmea {
    uint64_t next_ms = 0;
    uint64_t start_ms = 0;
    uint64_t epochs = 0;
};

FlightNmea s_nmea;

double wrap180(double deg) {
    double d = std::fmod(deg + 180.0, 360.0);
    if (d < 0) d += 360.0;
    return d - 180.0;
}

}  // namespace

void flight_nmea_start(uint64_t now_ms) {
    s_nmea = FlightNmea{};
    s_nmea.start_ms = now_ms;
    s_nmea.next_ms = now_ms;
}

void flight_nmea_poll(uint64_t now_ms, GpsByteSink& sink) {
    if (now_ms < s_nmea.next_ms) return;
    const uint32_t ticks = dev_ticks();
    float lat = 0, lon = 0;
    if (!flight_input_fresh(FV_LATITUDE, ticks, &lat) || !flight_input_fresh(FV_LONGITUDE, ticks, &lon)) return;
    NmeaFix fix;
    fix.utc_s = NOON_S + static_cast<double>(now_ms - s_nmea.start_ms) / 1000.0;
    fix.lat = lat;
    fix.lon = lon;
    float v = 0;
    fix.speed_kt = flight_input_fresh(FV_GROUND_SPEED, ticks, &v) ? v : 0.0;
    fix.has_track = flight_input_fresh(FV_TRACK, ticks, &v);
    fix.track_true = v;
    float heading_true = 0, heading_mag = 0;
    fix.has_magvar = flight_input_fresh(FV_HEADING_TRUE, ticks, &heading_true) &&
                     flight_input_fresh(FV_HEADING_MAG, ticks, &heading_mag);
    fix.magvar = wrap180(static_cast<double>(heading_true) - heading_mag);
    fix.alt_ft = flight_input_fresh(FV_ALTITUDE, ticks, &v) ? v : 0.0;

    char gga[NMEA_SENTENCE_MAX], rmc[NMEA_SENTENCE_MAX];
    const size_t a = nmea_gga(fix, gga, sizeof gga);
    const size_t b = nmea_rmc(fix, rmc, sizeof rmc);
    if (a + b > sink.free()) return;  // the next tick, with room
    sink.put(gga, a);
    sink.put(rmc, b);
    ++s_nmea.epochs;
    // The next whole second of the run, however late this one came.
    while (s_nmea.next_ms <= now_ms) s_nmea.next_ms += FLIGHT_NMEA_PERIOD_MS;
}

uint64_t flight_nmea_epochs() { return s_nmea.epochs; }
