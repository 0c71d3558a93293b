// zrlink-sim: plays the link module for the simulator on this machine. It
// sends the module's heartbeat, ownship report and GPS message, traffic
// reports of aircraft moving around the own aircraft and the frames of a
// capture file, and prints what the instrument sends back.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/zrlink_sim/sim_link.h"
#include "zr_version.h"

namespace {

using namespace zrsim;

// The one thing the signal handler touches. The main loop tests it on each pass, so Ctrl-C ends
// the loop in the normal way and the socket is closed and the summary printed.
volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

// The defaults in parentheses are plain text, not taken from SimOptions, and the ranges are those
// parse_options checks; a change there has to be repeated here.
const char* kUsage =
    "usage: zrlink-sim [options]\n"
    "Plays the link module for zr40sim on this machine: sends GDL90 frames over UDP\n"
    "and prints what the instrument sends back.\n"
    "\n"
    "Ports:\n"
    "  --port N              UDP port the module listens on and sends from (4001)\n"
    "  --bind ADDR           local IPv4 address of the module (127.0.0.1)\n"
    "  --instrument H[:P]    the instrument's address and port (127.0.0.1:4000)\n"
    "  --seconds S           stop after S seconds (default: run until Ctrl-C)\n"
    "Own aircraft (ownship report, identifier 10, and GPS message, 39):\n"
    "  --lat D --lon D       start position, degrees (35.0433 -106.6129)\n"
    "  --alt FT              altitude, feet (6500)\n"
    "  --track D             true track, degrees (90)\n"
    "  --speed KT            ground speed, knots (120)\n"
    "  --vs FPM              vertical speed, feet per minute (0)\n"
    "  --own-rate HZ         ownship and GPS messages per second (1)\n"
    "  --no-heartbeat, --no-ownship, --no-gps   leave that message out\n"
    "Traffic (traffic reports, identifier 20):\n"
    "  --traffic N           number of aircraft (10; 0 with --replay or --squitters)\n"
    "  --traffic-rate HZ     reports per second per aircraft (1)\n"
    "  --range NM            aircraft start within this distance (15)\n"
    "Recorded input:\n"
    "  --replay FILE         send the frames of a capture file: raw GDL90 bytes, or text\n"
    "                        with one frame per line in hex (7E ... 7E as on the wire, or\n"
    "                        a message without its CRC); '#' starts a comment\n"
    "  --replay-rate HZ      frames per second of the replay (10)\n"
    "  --loop                replay the file again and again\n"
    "  --squitters FILE      raw 1090 MHz frames, one per line in hex (7 or 14 bytes)\n"
    "  --squitter-rate HZ    frames per second (10)\n"
    "Output:\n"
    "  --quiet               print only the summary at the end\n"
    "  --verbose             also print every message sent\n"
    "  --version             print the version and exit\n"
    "  --help                this text\n"
    "\n"
    "Example: zr40sim in one terminal, then  zrlink-sim --traffic 20\n";

// Takes the text only if all of it is one number within lo..hi, both included. On failure *out
// keeps its old value. errno is cleared first because strtod sets it on overflow but does not
// reset it on success.
bool parse_double(const char* s, double lo, double hi, double* out) {
    if (s == nullptr || *s == '\0') return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s, &end);
    // Text with no number leaves end at its start, so *end catches that as well as trailing
    // characters. The range test is a negated "inside" test because strtod accepts "nan", which
    // fails every comparison; asking v < lo || v > hi would let it through.
    if (errno != 0 || *end != '\0' || !(v >= lo && v <= hi)) return false;
    *out = v;
    return true;
}

// Parsed as a double and then required to be whole: "4001.5" is refused because the cast drops the
// .5, while "4e3" passes as 4000. Port 0 is below the range.
bool parse_port(const char* s, uint16_t* out) {
    double v = 0;
    if (!parse_double(s, 1, 65535, &v) || v != static_cast<int>(v)) return false;
    *out = static_cast<uint16_t>(v);
    return true;
}

bool parse_addr_port(const std::string& text, std::string* addr, uint16_t* port) {
    const size_t colon = text.find(':');
    std::string a = text.substr(0, colon);
    in_addr tmp{};
    if (inet_pton(AF_INET, a.c_str(), &tmp) != 1) return false;
    if (colon != std::string::npos && !parse_port(text.c_str() + colon + 1, port)) return false;
    *addr = a;
    return true;
}

// Reads the options from left to right into *o, a later one overwriting an earlier one. It returns
// false with *error set at the first bad option. --help and --version are only noted, so a bad
// option after them is still reported.
bool parse_options(int argc, char** argv, SimOptions* o, bool* help, bool* version, std::string* error) {
    bool traffic_given = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        // Used by the options that take a value. The check has already run as the argument, so
        // this only words the error and steps i past the value; that is why "--lon -106.6" does
        // not have its value read as an option. "--port 0" gives: --port needs a port number
        // 1..65535, not "0".
        auto need = [&](bool ok, const char* what) {
            if (!ok) *error = a + " needs " + what + (v ? std::string(", not \"") + v + "\"" : "");
            ++i;
            return ok;
        };
        double d = 0;
        if (a == "--help" || a == "-h") {
            *help = true;
        } else if (a == "--version") {
            *version = true;
        } else if (a == "--port") {
            if (!need(parse_port(v, &o->port), "a port number 1..65535")) return false;
        } else if (a == "--bind") {
            in_addr tmp{};
            if (!need(v && inet_pton(AF_INET, v, &tmp) == 1, "an IPv4 address")) return false;
            o->bind_addr = v;
        } else if (a == "--instrument") {
            // v is tested first because parse_addr_port takes a std::string, which must not be
            // built from a null pointer.
            if (!need(v && parse_addr_port(v, &o->instrument_addr, &o->instrument_port), "HOST[:PORT] (IPv4)"))
                return false;
        } else if (a == "--seconds") {
            if (!need(parse_double(v, 0, 1e7, &o->seconds), "a number of seconds")) return false;
        } else if (a == "--lat") {
            if (!need(parse_double(v, -89.9, 89.9, &o->ownship.lat_deg), "a latitude -89.9..89.9")) return false;
        } else if (a == "--lon") {
            if (!need(parse_double(v, -180, 180, &o->ownship.lon_deg), "a longitude -180..180")) return false;
        } else if (a == "--alt") {
            if (!need(parse_double(v, -1000, 60000, &o->ownship.alt_ft), "feet -1000..60000")) return false;
        } else if (a == "--track") {
            if (!need(parse_double(v, 0, 360, &o->ownship.track_deg), "degrees 0..360")) return false;
        } else if (a == "--speed") {
            if (!need(parse_double(v, 0, 4000, &o->ownship.speed_kt), "knots 0..4000")) return false;
        } else if (a == "--vs") {
            if (!need(parse_double(v, -30000, 30000, &o->ownship.vs_fpm), "feet per minute")) return false;
        } else if (a == "--own-rate") {
            if (!need(parse_double(v, 0.01, 1000, &o->ownship_rate_hz), "messages per second")) return false;
        } else if (a == "--no-heartbeat") {
            o->heartbeat = false;
        } else if (a == "--no-ownship") {
            o->ownship_report = false;
        } else if (a == "--no-gps") {
            o->link_gps = false;
        } else if (a == "--traffic") {
            // The range check comes first, so the cast to int is done only on a value that fits.
            // "2.5" is within the range but fails the comparison with its whole part.
            if (!need(parse_double(v, 0, 100000, &d) && d == static_cast<int>(d), "a count 0..100000")) return false;
            o->traffic_count = static_cast<int>(d);
            traffic_given = true;
        } else if (a == "--traffic-rate") {
            if (!need(parse_double(v, 0, 100000, &o->traffic_rate_hz), "reports per second")) return false;
        } else if (a == "--range") {
            if (!need(parse_double(v, 0.5, 200, &o->traffic_range_nm), "nautical miles 0.5..200")) return false;
        } else if (a == "--replay") {
            if (!need(v != nullptr, "a file")) return false;
            o->replay_file = v;
        } else if (a == "--replay-rate") {
            if (!need(parse_double(v, 0.01, 1e6, &o->replay_rate_hz), "frames per second")) return false;
        } else if (a == "--loop") {
            o->replay_loop = true;
        } else if (a == "--squitters") {
            if (!need(v != nullptr, "a file")) return false;
            o->squitter_file = v;
        } else if (a == "--squitter-rate") {
            if (!need(parse_double(v, 0.01, 1e6, &o->squitter_rate_hz), "frames per second")) return false;
        } else if (a == "--quiet") {
            // Silences the printer of received messages only. What is sent is printed under
            // print_sent, so --quiet and --verbose can be given together.
            o->print = false;
        } else if (a == "--verbose") {
            o->print_sent = true;
        } else {
            *error = "unknown option " + a + " (see --help)";
            return false;
        }
    }
    // Recorded input replaces the made-up traffic unless a count was asked for. Deciding after the
    // loop makes the order of the options irrelevant: "--replay F" alone gives 0 aircraft, while
    // "--replay F --traffic 5" and the reverse order both give 5.
    if (!traffic_given && (!o->replay_file.empty() || !o->squitter_file.empty())) o->traffic_count = 0;
    return true;
}

// Where the sources put their messages: one send() is one datagram to a fixed address. The
// descriptor is borrowed; main opens and closes it, and no send may follow the close. main reads
// the public counters for its closing line.
class UdpSender : public Sender {
public:
    UdpSender(int fd, const sockaddr_in& to, bool print) : fd_(fd), to_(to), print_(print) {}
    // A failed send is counted and the run goes on; bytes_ grows only for datagrams the system
    // accepted.
    void send(const Bytes& d) override {
        const ssize_t n = sendto(fd_, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&to_), sizeof to_);
        if (n < 0) {
            ++failed_;
        } else {
            ++sent_;
            bytes_ += d.size();
        }
        if (print_) {
            std::string s;
            // Exactly two hex digits, a blank and the terminating zero.
            char b[4];
            for (uint8_t c : d) {
                std::snprintf(b, sizeof b, "%02X ", c);
                s += b;
            }
            std::printf("   sent  %s\n", s.c_str());
        }
    }
    uint64_t sent_ = 0, bytes_ = 0, failed_ = 0;

private:
    int fd_;
    sockaddr_in to_;
    bool print_;
};

}  // namespace

// Options come first, then the sources, the socket, the send and receive loop, and the totals. The
// exit status is 2 for bad options or a source that could not be made, 1 for socket trouble and 0
// otherwise, also after a signal has ended the loop.
int main(int argc, char** argv) {
    SimOptions o;
    bool help = false;
    bool version = false;
    std::string error;
    if (!parse_options(argc, argv, &o, &help, &version, &error)) {
        std::fprintf(stderr, "zrlink-sim: %s\n", error.c_str());
        return 2;
    }
    if (help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (version) {
        std::printf("zrlink-sim %s\n", ZR_VERSION);
        return 0;
    }

    // Built before the socket is opened, so an input file that cannot be used ends the run before
    // the port is taken. The status source is always present; the others depend on the options.
    std::vector<std::unique_ptr<Source>> sources;
    sources.push_back(make_status_source(o));
    if (o.traffic_count > 0) sources.push_back(make_traffic_source(o));
    if (!o.replay_file.empty()) {
        auto r = make_replay_source(o, &error);
        if (!r) {
            std::fprintf(stderr, "zrlink-sim: %s\n", error.c_str());
            return 2;
        }
        sources.push_back(std::move(r));
    }
    if (!o.squitter_file.empty()) {
        auto s = make_squitter_source(o, &error);
        // Null with an empty error text is reported as a build that lacks this source; otherwise
        // the source's own message is shown.
        if (!s) {
            std::fprintf(stderr, "zrlink-sim: %s\n",
                         error.empty() ? "--squitters: this build sends no raw 1090 MHz frames yet" : error.c_str());
            return 2;
        }
        sources.push_back(std::move(s));
    }

    // One socket both sends and receives, so once it is bound the instrument sees the messages
    // coming from the module's port and can answer to it.
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        std::fprintf(stderr, "zrlink-sim: socket: %s\n", std::strerror(errno));
        return 1;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(o.port);
    inet_pton(AF_INET, o.bind_addr.c_str(), &local.sin_addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        std::fprintf(stderr, "zrlink-sim: cannot listen on %s:%u: %s\n", o.bind_addr.c_str(), o.port,
                     std::strerror(errno));
        close(fd);
        return 1;
    }
    // Room for bursts at high traffic rates.
    const int buf = 4 << 20;
    // The result is not checked: the system may grant less than these 4 MiB, and the run goes on
    // with what it gets.
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buf, sizeof buf);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(o.instrument_port);
    inet_pton(AF_INET, o.instrument_addr.c_str(), &to.sin_addr);

    std::printf("zrlink-sim: module at %s:%u, instrument at %s:%u\n", o.bind_addr.c_str(), o.port,
                o.instrument_addr.c_str(), o.instrument_port);
    for (const auto& s : sources) std::printf("  %s\n", s->describe().c_str());
    // Into a pipe or file stdout is buffered in blocks; without the flush these lines could stay
    // unseen long into the run.
    std::fflush(stdout);

    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    UdpSender out(fd, to, o.print_sent);
    InstrumentPrinter printer(o.print);
    uint64_t foreign = 0;
    // The steady clock does not jump when the system time is set, so the sources see a time that
    // never goes back.
    const auto start = std::chrono::steady_clock::now();
    // Larger than the biggest UDP payload, so no datagram is cut short.
    std::vector<uint8_t> rx(65536);
    // Each pass gives every active source the time since the start, then looks for answers. Pacing
    // is left to the sources: step() is called about once a millisecond, or sooner when something
    // arrives.
    while (!g_stop) {
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Zero seconds means no limit; only a signal ends the run then.
        if (o.seconds > 0 && t >= o.seconds) break;
        for (auto& s : sources) {
            if (s->active()) s->step(t, out);
        }
        pollfd p{fd, POLLIN, 0};
        // The wait of at most 1 ms keeps the loop from spinning. A signal makes poll return -1,
        // which skips the reading and leads back to the g_stop test.
        if (poll(&p, 1, 1) > 0) {
            // Takes everything that is queued. MSG_DONTWAIT makes recvfrom return -1 once the
            // queue is empty, which ends this loop; an empty datagram gives 0 and is handled like
            // the others.
            for (;;) {
                sockaddr_in from{};
                socklen_t len = sizeof from;
                const ssize_t n = recvfrom(fd, rx.data(), rx.size(), MSG_DONTWAIT,
                                           reinterpret_cast<sockaddr*>(&from), &len);
                if (n < 0) break;
                // Only the address is compared, not the port, so the instrument may send from a
                // port other than the one it listens on. Both values are in network byte order and
                // need no conversion.
                if (from.sin_addr.s_addr != to.sin_addr.s_addr) {
                    ++foreign;
                    continue;
                }
                // Taken afresh, because t dates from before the sources ran and poll waited.
                const double tr = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                printer.datagram(tr, rx.data(), static_cast<size_t>(n));
            }
        }
    }
    close(fd);
    std::printf("sent %" PRIu64 " datagrams (%" PRIu64 " bytes), %" PRIu64 " could not be sent\n", out.sent_,
                out.bytes_, out.failed_);
    printer.summary();
    if (foreign) std::printf("ignored %" PRIu64 " datagrams from other addresses\n", foreign);
    return 0;
}
