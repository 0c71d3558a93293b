// flight-sender: flies a scripted manoeuvre for the simulator's outside
// inputs. "nmea" writes it as a recorded NMEA 0183 log (one second of GGA,
// RMC and RMB a line each) for --gps-file, gpsfake or a pseudo-terminal.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/flight_sender/flight_script.h"
#include "tools/flight_sender/nmea_out.h"

namespace {

const char* kUsage =
    "usage: flight-sender nmea [--seconds S] [--start HHMMSS]\n"
    "Flies the scripted manoeuvre (level, a 30-degree right turn through north, a climb,\n"
    "a left turn back, a descent; a round of 150 s) and writes it to stdout:\n"
    "  nmea            an NMEA 0183 log, one second of $GPGGA, $GPRMC and $GPRMB\n"
    "  --seconds S     length of the flight (180)\n"
    "  --start HHMMSS  UTC time of the first second (120000)\n";

bool number(const char* text, double lo, double hi, double* out) {
    if (text == nullptr || *text == '\0') return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (errno || *end || !std::isfinite(v) || v < lo || v > hi) return false;
    *out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "nmea") != 0) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    double seconds = 180, start = 120000;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--seconds" && number(v, 1, 86400, &seconds)) {
            ++i;
        } else if (a == "--start" && number(v, 0, 235959, &start)) {
            ++i;
        } else {
            std::fprintf(stderr, "flight-sender: bad option %s\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    const long hhmmss = static_cast<long>(start);
    const double utc0 = static_cast<double>(hhmmss / 10000 * 3600 + hhmmss / 100 % 100 * 60 + hhmmss % 100);
    flight::FlightScript script;
    for (long s = 0; s < static_cast<long>(seconds); ++s) {
        const flight::FlightState& state = script.at(static_cast<double>(s));
        for (const std::string& line : flight::nmea_epoch(state, utc0 + static_cast<double>(s)))
            std::printf("%s\r\n", line.c_str());
    }
    return 0;
}
