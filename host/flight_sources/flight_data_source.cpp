#include "host/flight_sources/flight_data_source.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "device/flight_input.h"
#include "device/sim_devices.h"
#include "host/files/decimal_text.h"
#include "host/net/udp_guard.h"
#include "host/flight_sources/fgfs_generic.h"
#include "host/flight_sources/xplane_data.h"
#include "host/recording/recorder.h"
#include "host/recording/replay.h"
#include "host/window/status_line.h"

namespace {

// Room for the longest packet of either protocol and one byte more, so a
// longer one is seen as such and dropped.
constexpr size_t RECEIVE_BUFFER = XPLANE_DATAGRAM_MAX + 1;

struct FlightDataSource {
    FlightDataSettings settings;
    int fd = -1;
    UdpSenders senders;         // 127.0.0.1 and the named peer
    bool kernel_filter = false; // the socket filter for them is attached
    bool replay = false;        // the datagrams come from a recording
    uint64_t next_bind_ms = 0;
    bool bind_reported = false;
    bool ever_received = false;
    bool live = false;          // a packet within FLIGHT_DATA_LOSS_MS
    uint64_t last_packet_ms = 0;
    bool refused_reported = false;
    bool foreign_reported = false;
    bool baro_seen = false;
    float last_sim_baro = 0.0f;  // inches of mercury
    std::array<uint8_t, RECEIVE_BUFFER> buffer{};
    FlightDataStats stats;
};

FlightDataSource s_fd;

const char* name() { return s_fd.settings.kind == FlightDataKind::XPlane ? "X-Plane" : "FlightGear"; }

// One report; format takes the simulator's name as its only %s.
void report(uint64_t now_ms, const char* format) {
    char text[STATUS_TEXT_MAX + 1];
    std::snprintf(text, sizeof text, format, name());
    status_line_post(text, now_ms);
}

bool parse_port(std::string_view text, uint16_t* out) {
    int64_t v = 0;
    if (!decimal_int_parse(text, 1, 65535, &v)) return false;
    *out = static_cast<uint16_t>(v);
    return true;
}

bool loopback(uint32_t addr) { return (addr >> 24) == 127; }

// Who may drive the sensors: a simulator on this machine, which reaches the
// port on 127.0.0.1 from 127.0.0.1, and the named peer.
UdpSenders admitted_senders(uint32_t peer) {
    UdpSenders s;
    s.add(INADDR_LOOPBACK);
    if (peer != 0 && peer != INADDR_LOOPBACK) s.add(peer);
    return s;
}

void try_bind(uint64_t now_ms) {
    s_fd.fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // The filter goes on before the bind, so not one datagram from anyone
    // else is queued in between: a flood from another address, on this
    // machine or off it, is dropped by the kernel and cannot crowd out the
    // simulator's packets. Without it the check in receive() alone keeps
    // the others from the sensors.
    s_fd.senders = admitted_senders(s_fd.settings.peer_addr);
    s_fd.kernel_filter = s_fd.fd >= 0 && udp_admit_only(s_fd.fd, s_fd.senders);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(s_fd.settings.port);
    // Only a peer off this machine needs more than the loopback interface.
    const bool remote = s_fd.settings.peer_addr != 0 && !loopback(s_fd.settings.peer_addr);
    a.sin_addr.s_addr = htonl(remote ? INADDR_ANY : INADDR_LOOPBACK);
    if (s_fd.fd < 0 || bind(s_fd.fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        const int error = errno;
        if (s_fd.fd >= 0) close(s_fd.fd);
        s_fd.fd = -1;
        s_fd.next_bind_ms = now_ms + FLIGHT_DATA_RETRY_MS;
        if (!s_fd.bind_reported) {
            char text[STATUS_TEXT_MAX + 1];
            std::snprintf(text, sizeof text, "FLIGHT DATA: cannot listen for %s on UDP port %u (%s); trying again every 3 s",
                          name(), s_fd.settings.port, std::strerror(error));
            status_line_post(text, now_ms);
        }
        s_fd.bind_reported = true;
        return;
    }
    // Room for the simulator's packets while the instrument is busy (a
    // slow frame, a pause), whatever else arrives.
    udp_receive_buffer(s_fd.fd);
    char text[STATUS_TEXT_MAX + 1];
    std::snprintf(text, sizeof text, "FLIGHT DATA: listening for %s on %s UDP port %u; DEMO MODE is off for this run",
                  name(), remote ? "every interface's" : "127.0.0.1", s_fd.settings.port);
    status_line_post(text, now_ms);
}

// The simulator's altimeter setting, when it changes, is set on the
// instrument too; the instrument's own SET BARO holds until then.
void follow_pressure_setting(const FlightFrame& frame) {
    if (!frame.has(FV_BARO)) return;
    const float sim = frame.value[FV_BARO];
    if (s_fd.baro_seen && std::fabs(sim - s_fd.last_sim_baro) < 0.005f) return;
    s_fd.baro_seen = true;
    s_fd.last_sim_baro = sim;
    const long target = std::lround(sim * 100.0f);
    const long current = std::lround(dev_baro_setting() * 100.0f);
    dev_baro_adjust(static_cast<int32_t>(target - current));
}

bool parse(const uint8_t* data, size_t n, FlightFrame& frame) {
    if (s_fd.settings.kind == FlightDataKind::XPlane) return xplane_data_parse(data, n, frame) == XplaneResult::Ok;
    return fgfs_generic_parse(reinterpret_cast<const char*>(data), n, frame) == FgfsResult::Ok;
}

// The next datagram into the buffer: its length as received (more than the
// buffer holds when it is too long) and its sender, IPv4 in host byte order
// (0 when it is not IPv4). From the socket, or in a replay from the
// recording. Negative when nothing more is queued.
ssize_t next_datagram(uint32_t* addr, uint16_t* port) {
    if (s_fd.replay) {
        const uint8_t* data = nullptr;
        size_t size = 0;
        uint32_t length = 0;
        if (!replay_take_flight(&data, &size, &length, addr, port)) return -1;
        const size_t kept = std::min(size, s_fd.buffer.size());
        std::memcpy(s_fd.buffer.data(), data, kept);
        // A record keeps fewer bytes than were received only when the
        // datagram was too long for the buffer; the length alone would have
        // the parser read the bytes of an earlier datagram.
        if (length > kept) return static_cast<ssize_t>(s_fd.buffer.size() + 1);
        return static_cast<ssize_t>(kept);
    }
    sockaddr_in from{};
    socklen_t from_len = sizeof from;
    const ssize_t n = recvfrom(s_fd.fd, s_fd.buffer.data(), s_fd.buffer.size(), MSG_DONTWAIT | MSG_TRUNC,
                               reinterpret_cast<sockaddr*>(&from), &from_len);
    if (n < 0) return n;
    const bool ipv4 = from_len >= sizeof from && from.sin_family == AF_INET;
    *addr = ipv4 ? ntohl(from.sin_addr.s_addr) : 0;
    *port = ipv4 ? ntohs(from.sin_port) : 0;
    recorder_flight_datagram(*addr, *port, static_cast<uint32_t>(n), s_fd.buffer.data(),
                             std::min(static_cast<size_t>(n), s_fd.buffer.size()));
    return n;
}

void receive(uint64_t now_ms) {
    for (int i = 0; i < FLIGHT_DATA_PACKETS_PER_TICK; ++i) {
        uint32_t addr = 0;
        uint16_t port = 0;
        const ssize_t n = next_datagram(&addr, &port);
        if (n < 0) return;  // nothing more queued (or an error that the next tick sees again)
        if (addr == 0 || !s_fd.senders.admits(addr)) {
            ++s_fd.stats.foreign;
            if (!s_fd.foreign_reported) {
                char who[INET_ADDRSTRLEN] = "?";
                const in_addr a{htonl(addr)};
                inet_ntop(AF_INET, &a, who, sizeof who);
                char text[STATUS_TEXT_MAX + 1];
                std::snprintf(text, sizeof text,
                              "FLIGHT DATA: ignoring packets from %s (only 127.0.0.1, or --flight-data-peer)", who);
                status_line_post(text, now_ms);
            }
            s_fd.foreign_reported = true;
            continue;
        }
        if (static_cast<size_t>(n) >= s_fd.buffer.size()) {
            ++s_fd.stats.oversize;
            continue;
        }
        FlightFrame frame;
        if (!parse(s_fd.buffer.data(), static_cast<size_t>(n), frame)) {
            ++s_fd.stats.refused;
            if (!s_fd.refused_reported)
                report(now_ms, s_fd.settings.kind == FlightDataKind::XPlane
                                   ? "FLIGHT DATA: ignoring packets that are not %s DATA packets"
                                   : "FLIGHT DATA: ignoring packets that are not %s lines of the zr40sim protocol");
            s_fd.refused_reported = true;
            continue;
        }
        ++s_fd.stats.packets;
        flight_input_update(frame, dev_ticks());
        follow_pressure_setting(frame);
        if (!s_fd.live)
            report(now_ms, s_fd.ever_received ? "FLIGHT DATA: %s data again" : "FLIGHT DATA: receiving %s");
        s_fd.live = true;
        s_fd.ever_received = true;
        s_fd.last_packet_ms = now_ms;
    }
}

}  // namespace

bool flight_data_parse(const char* value, const char* peer, FlightDataSettings* out, std::string* error) {
    *out = FlightDataSettings{};
    if (value == nullptr) {
        if (peer != nullptr) {
            *error = "--flight-data-peer needs --flight-data";
            return false;
        }
        return true;
    }
    const std::string v = value;
    const size_t colon = v.find(':');
    const std::string kind = v.substr(0, colon);
    if (kind == "fgfs") {
        out->kind = FlightDataKind::FlightGear;
        out->port = FGFS_DEFAULT_PORT;
    } else if (kind == "xplane") {
        out->kind = FlightDataKind::XPlane;
        out->port = XPLANE_DEFAULT_PORT;
    } else {
        *error = "--flight-data needs fgfs[:PORT] or xplane[:PORT], not \"" + v + "\"";
        return false;
    }
    if (colon != std::string::npos && !parse_port(std::string_view(v).substr(colon + 1), &out->port)) {
        *error = "--flight-data " + kind + ":PORT needs a port from 1 to 65535, not \"" + v.substr(colon + 1) + "\"";
        return false;
    }
    if (peer != nullptr) {
        in_addr a{};
        if (inet_pton(AF_INET, peer, &a) != 1) {
            *error = std::string("--flight-data-peer needs a dotted IPv4 address, not \"") + peer + "\"";
            return false;
        }
        out->peer_addr = ntohl(a.s_addr);
    }
    return true;
}

void flight_data_open(const FlightDataSettings& settings, uint64_t now_ms) {
    flight_data_close();
    s_fd = FlightDataSource{};
    s_fd.settings = settings;
    if (settings.kind == FlightDataKind::None) return;
    s_fd.senders = admitted_senders(settings.peer_addr);
    s_fd.replay = replay_active();
    if (!s_fd.replay) try_bind(now_ms);
}

void flight_data_poll(uint64_t now_ms) {
    if (s_fd.settings.kind == FlightDataKind::None) return;
    if (s_fd.fd < 0 && !s_fd.replay) {
        if (now_ms >= s_fd.next_bind_ms) try_bind(now_ms);
        if (s_fd.fd < 0) return;
    }
    receive(now_ms);
    if (s_fd.live && now_ms - s_fd.last_packet_ms > FLIGHT_DATA_LOSS_MS) {
        s_fd.live = false;
        report(now_ms, "FLIGHT DATA: no data from %s for 1 s; the sensors read as failed until it comes back");
    }
}

void flight_data_close() {
    if (s_fd.fd >= 0) close(s_fd.fd);
    s_fd.fd = -1;
    s_fd.settings.kind = FlightDataKind::None;
}

FlightDataKind flight_data_kind() { return s_fd.settings.kind; }
FlightDataStats flight_data_stats() { return s_fd.stats; }
bool flight_data_senders_filtered() { return s_fd.fd >= 0 && s_fd.kernel_filter; }
