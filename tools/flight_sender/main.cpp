// flight-sender: flies a scripted manoeuvre for the simulator's outside
// inputs. "nmea" writes it as a recorded NMEA 0183 log; "fgfs" and "xplane"
// send it over UDP as FlightGear's generic protocol (the lines a protocol
// file such as zr40sim.xml describes) or X-Plane's DATA packets would, in
// real time, to the simulator's flight-data port on this machine.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tools/flight_sender/flight_script.h"
#include "tools/flight_sender/nmea_out.h"
#include "tools/flight_sender/sim_packets.h"

namespace {

// Turns a command line into one run of the scripted flight, printed as a log or sent as UDP
// packets. All arguments are checked into an Options before anything is written or sent. Both ways
// of running step a FlightScript forward in time and hand each state to a formatter; the log runs
// as fast as it can print, the UDP sender keeps to a steady clock. Exit status 2 means bad
// arguments or a bad protocol file, 1 a socket that could not be opened.
const char* kUsage =
    "usage: flight-sender nmea [--seconds S] [--start HHMMSS]\n"
    "       flight-sender fgfs [--protocol FILE] [udp options]\n"
    "       flight-sender xplane [udp options]\n"
    "Flies the scripted manoeuvre (level on 300, a 30-degree right turn through north, a\n"
    "climb, a left turn back, a descent; a round of 110 s):\n"
    "  nmea              writes an NMEA 0183 log to stdout, one second of $GPGGA, $GPRMC, $GPRMB\n"
    "  --seconds S       length of the flight (nmea 180, udp 60)\n"
    "  --start HHMMSS    UTC time of the first second (120000)\n"
    "  fgfs              sends FlightGear generic protocol lines over UDP, as the protocol file\n"
    "                    describes them (--protocol, default packaging/flightgear/zr40sim.xml)\n"
    "  xplane            sends X-Plane DATA packets (sets 3, 4, 6, 7, 17, 18, 20) over UDP\n"
    "UDP options:\n"
    "  --to HOST:PORT    where to send (127.0.0.1:5505 for fgfs, 127.0.0.1:49005 for xplane)\n"
    "  --rate HZ         packets per second (25)\n"
    "  --gap A:B         send nothing from A to B seconds (a lost link)\n"
    "  --garbage N       every N-th packet is damaged: wrong size or header, not-a-number and\n"
    "                    absurd values, binary junk\n"
    "  --hold T          fly the state of the script at T seconds all the time (pictures)\n";

// Accepts the text only when all of it is one finite number within lo to hi, both included; null,
// empty text, trailing characters and overflow fail. *out is written on success only, so a refused
// value leaves the default in place.
bool number(const char* text, double lo, double hi, double* out) {
    if (text == nullptr || *text == '\0') return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (errno || *end || !std::isfinite(v) || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// Negative seconds, gap and hold values and port 0 mean that the option was not given. The length
// and the port have defaults that differ by mode, so those are filled in where they are used.
struct Options {
    std::string mode;
    double seconds = -1;
    double start = 120000;
    std::string protocol = "packaging/flightgear/zr40sim.xml";
    std::string to_host = "127.0.0.1";
    int to_port = 0;
    double rate = 25;
    double gap_from = -1, gap_to = -1;
    int garbage = 0;
    double hold = -1;
};

// A value that fails its check makes its branch false, so the chain runs on to the last else:
// --rate 0 is reported as a bad option --rate. A missing value arrives as null and ends there too.
bool parse(int argc, char** argv, Options* o) {
    if (argc < 2) return false;
    o->mode = argv[1];
    if (o->mode != "nmea" && o->mode != "fgfs" && o->mode != "xplane") return false;
    for (int i = 2; i < argc; i += 2) {  // every option takes a value
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        double d = 0;
        if (a == "--seconds" && number(v, 1, 86400, &o->seconds)) {
        } else if (a == "--start" && number(v, 0, 235959, &o->start)) {
        } else if (a == "--protocol" && v) {
            o->protocol = v;
        } else if (a == "--rate" && number(v, 0.1, 1000, &o->rate)) {
        } else if (a == "--hold" && number(v, 0, 1e6, &o->hold)) {
        } else if (a == "--garbage" && number(v, 1, 1e6, &d)) {
            o->garbage = static_cast<int>(d);
        } else if (a == "--to" && v && std::strchr(v, ':')) {
            const std::string s = v;
            o->to_host = s.substr(0, s.find(':'));
            if (!number(s.c_str() + s.find(':') + 1, 1, 65535, &d)) return false;
            o->to_port = static_cast<int>(d);
        } else if (a == "--gap" && v && std::strchr(v, ':')) {
            const std::string s = v;
            if (!number(s.substr(0, s.find(':')).c_str(), 0, 1e6, &o->gap_from) ||
                !number(s.c_str() + s.find(':') + 1, 0, 1e6, &o->gap_to))
                return false;
        } else {
            std::fprintf(stderr, "flight-sender: bad option %s\n", a.c_str());
            return false;
        }
    }
    return true;
}

int write_log(const Options& o) {
    const long hhmmss = static_cast<long>(o.start);
    // Division and remainder run from left to right: 123456 gives 12 * 3600 + 34 * 60 + 56 = 45296
    // seconds since midnight.
    const double utc0 = static_cast<double>(hhmmss / 10000 * 3600 + hhmmss / 100 % 100 * 60 + hhmmss % 100);
    const double seconds = o.seconds > 0 ? o.seconds : 180;
    flight::FlightScript script;
    // Whole seconds from 0, the end left out: 180 gives epochs 0 to 179.
    for (long s = 0; s < static_cast<long>(seconds); ++s) {
        const flight::FlightState& state = script.at(static_cast<double>(s));
        for (const std::string& line : flight::nmea_epoch(state, utc0 + static_cast<double>(s)))
            std::printf("%s\r\n", line.c_str());
    }
    return 0;
}

int send_udp(const Options& o) {
    const bool fgfs = o.mode == "fgfs";
    std::vector<flight::GenericChunk> chunks;
    std::string error;
    if (fgfs && !flight::generic_protocol_load(o.protocol, &chunks, &error)) {
        std::fprintf(stderr, "flight-sender: %s\n", error.c_str());
        return 2;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(o.to_port ? o.to_port : (fgfs ? 5505 : 49005)));
    if (inet_pton(AF_INET, o.to_host.c_str(), &to.sin_addr) != 1) {
        std::fprintf(stderr, "flight-sender: --to needs a dotted IPv4 address\n");
        return 2;
    }
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        std::perror("flight-sender: socket");
        return 1;
    }
    const double seconds = o.seconds > 0 ? o.seconds : 60;
    const auto start = std::chrono::steady_clock::now();
    flight::FlightScript script;
    long sent = 0, damaged = 0;
    for (long k = 0;; ++k) {
        // Time comes from the packet count and the sleep aims at a point on the steady clock, so
        // neither rounding nor a late wake-up adds up. The end is included: 60 s at 25 Hz runs k
        // from 0 to 1500.
        const double t = static_cast<double>(k) / o.rate;
        if (t > seconds) break;
        std::this_thread::sleep_until(start + std::chrono::duration<double>(t));
        const flight::FlightState& s = script.at(o.hold >= 0 ? o.hold : t);
        // Skipped only after the sleep and the script's advance, so the flight goes on during the
        // gap and resumes where it would have been. --gap 10:12 at 25 Hz drops k 250 to 299; the
        // default of -1 to -1 matches no time.
        if (t >= o.gap_from && t < o.gap_to) continue;
        std::vector<uint8_t> packet;
        // With N = 10, k = 9, 19, 29 are damaged. The kind follows the damaged count, not k: for N
        // = 5, k % 5 would be 4 each time and the same kind would come out.
        if (o.garbage > 0 && k % o.garbage == o.garbage - 1) {
            packet = fgfs ? flight::generic_garbage(chunks, s, static_cast<int>(damaged)) : flight::xplane_garbage(s, static_cast<int>(damaged));
            ++damaged;
        } else if (fgfs) {
            const std::string line = flight::generic_line(chunks, s);
            packet.assign(line.begin(), line.end());
        } else {
            packet = flight::xplane_packet(s);
        }
        sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        ++sent;
    }
    close(fd);
    std::printf("flight-sender: %ld packets sent, %ld of them damaged\n", sent, damaged);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, &o)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    return o.mode == "nmea" ? write_log(o) : send_udp(o);
}
