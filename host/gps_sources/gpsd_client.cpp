#include "host/gps_sources/gpsd_client.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "host/gps_sources/gpsd_reply.h"
#include "host/window/status_line.h"

namespace {

constexpr const char* WATCH_REQUEST = "?WATCH={\"enable\":true,\"nmea\":true};\n";

enum class Phase : uint8_t { Idle, Waiting, Connecting, Connected };

struct GpsdClient {
    Phase phase = Phase::Idle;
    int fd = -1;
    uint32_t addr = 0x7F000001;  // host byte order
    uint16_t port = GPSD_DEFAULT_PORT;
    uint64_t next_try_ms = 0;
    uint64_t connect_deadline_ms = 0;
    bool ever_connected = false;
    bool down_reported = false;     // the current outage has had its report
    bool greeted = false;           // this connection's VERSION was reported
    bool no_device_reported = false;
    bool error_reported = false;
    GpsdReplyParser parser;
    GpsdClientStats stats;
};

GpsdClient s_gpsd;

struct Where {
    char text[24];
};

Where where() {
    Where w{};
    const uint32_t a = s_gpsd.addr;
    std::snprintf(w.text, sizeof w.text, "%u.%u.%u.%u:%u", a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF,
                  s_gpsd.port);
    return w;
}

// One report with the daemon's address as the first %s and detail as the second.
void report(uint64_t now_ms, const char* format, const char* detail = "") {
    char text[STATUS_TEXT_MAX + 1];
    std::snprintf(text, sizeof text, format, where().text, detail);
    status_line_post(text, now_ms);
}

void close_socket() {
    if (s_gpsd.fd >= 0) close(s_gpsd.fd);
    s_gpsd.fd = -1;
}

// The connection failed or ended: one report per outage, then quiet retries.
void give_up(uint64_t now_ms, const char* reason) {
    const bool was_connected = s_gpsd.phase == Phase::Connected;
    close_socket();
    s_gpsd.phase = Phase::Waiting;
    s_gpsd.next_try_ms = now_ms + GPSD_RETRY_MS;
    if (s_gpsd.down_reported) return;
    s_gpsd.down_reported = true;
    if (was_connected) {
        report(now_ms, "GPS: lost gpsd at %s (%s); trying again every 3 s", reason);
    } else {
        report(now_ms, "GPS: cannot reach gpsd at %s (%s); trying again every 3 s", reason);
    }
}

void connected(uint64_t now_ms) {
    s_gpsd.phase = Phase::Connected;
    s_gpsd.parser = GpsdReplyParser{};
    s_gpsd.greeted = false;
    s_gpsd.no_device_reported = false;
    s_gpsd.error_reported = false;
    ++s_gpsd.stats.connections;
    const size_t n = std::strlen(WATCH_REQUEST);
    if (send(s_gpsd.fd, WATCH_REQUEST, n, MSG_NOSIGNAL) != static_cast<ssize_t>(n)) {
        give_up(now_ms, std::strerror(errno));
    }
}

void try_connect(uint64_t now_ms) {
    s_gpsd.fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s_gpsd.fd < 0) {
        give_up(now_ms, std::strerror(errno));
        return;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(s_gpsd.port);
    to.sin_addr.s_addr = htonl(s_gpsd.addr);
    if (connect(s_gpsd.fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
        connected(now_ms);
    } else if (errno == EINPROGRESS) {
        s_gpsd.phase = Phase::Connecting;
        s_gpsd.connect_deadline_ms = now_ms + GPSD_CONNECT_TIMEOUT_MS;
    } else {
        give_up(now_ms, std::strerror(errno));
    }
}

void follow_connect(uint64_t now_ms) {
    pollfd p{s_gpsd.fd, POLLOUT, 0};
    if (poll(&p, 1, 0) <= 0) {
        if (now_ms >= s_gpsd.connect_deadline_ms) give_up(now_ms, "no answer");
        return;
    }
    int error = 0;
    socklen_t len = sizeof error;
    if (getsockopt(s_gpsd.fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0) error = errno;
    if (error != 0) {
        give_up(now_ms, std::strerror(error));
        return;
    }
    connected(now_ms);
}

void handle_reply(const GpsdReply& r, uint64_t now_ms, GpsByteSink& sink) {
    switch (r.kind) {
        case GpsdLineKind::Nmea: {
            // The sentence and its line end go on whole or not at all.
            if (r.length + 2 <= sink.free()) {
                sink.put(r.line, r.length);
                sink.put("\r\n", 2);
                ++s_gpsd.stats.sentences;
            } else {
                ++s_gpsd.stats.dropped;
            }
            break;
        }
        case GpsdLineKind::Version:
            if (!s_gpsd.greeted) {
                s_gpsd.greeted = true;
                report(now_ms, s_gpsd.ever_connected ? "GPS: connected to gpsd at %s again (gpsd %s)"
                                                     : "GPS: connected to gpsd at %s (gpsd %s)",
                       r.text);
                s_gpsd.ever_connected = true;
                s_gpsd.down_reported = false;
            }
            break;
        case GpsdLineKind::Devices:
            if (r.devices == 0 && !s_gpsd.no_device_reported) {
                s_gpsd.no_device_reported = true;
                report(now_ms, "GPS: gpsd at %s has no receiver yet; waiting for one");
            }
            break;
        case GpsdLineKind::Error:
            if (!s_gpsd.error_reported) {
                s_gpsd.error_reported = true;
                report(now_ms, "GPS: gpsd at %s reports an error: %s", r.text);
            }
            break;
        case GpsdLineKind::Watch:
        case GpsdLineKind::OtherJson: break;
        case GpsdLineKind::Junk:
        case GpsdLineKind::TooLong: ++s_gpsd.stats.junk_lines; break;
    }
}

void read_replies(uint64_t now_ms, GpsByteSink& sink) {
    uint8_t buf[GPSD_READ_PER_TICK];
    const ssize_t n = recv(s_gpsd.fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n == 0) {
        give_up(now_ms, "it closed the connection");
        return;
    }
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
        give_up(now_ms, std::strerror(errno));
        return;
    }
    GpsdReply reply;
    for (ssize_t i = 0; i < n; ++i)
        if (gpsd_reply_push(s_gpsd.parser, buf[i], reply)) handle_reply(reply, now_ms, sink);
}

}  // namespace

void gpsd_client_start(uint32_t addr, uint16_t port) {
    gpsd_client_stop();
    s_gpsd = GpsdClient{};
    s_gpsd.addr = addr;
    s_gpsd.port = port;
    s_gpsd.phase = Phase::Waiting;
}

void gpsd_client_poll(uint64_t now_ms, GpsByteSink& sink) {
    switch (s_gpsd.phase) {
        case Phase::Idle: return;
        case Phase::Waiting:
            if (now_ms >= s_gpsd.next_try_ms) try_connect(now_ms);
            return;
        case Phase::Connecting: follow_connect(now_ms); return;
        case Phase::Connected: read_replies(now_ms, sink); return;
    }
}

void gpsd_client_stop() {
    close_socket();
    s_gpsd.phase = Phase::Idle;
}

bool gpsd_client_connected() { return s_gpsd.phase == Phase::Connected; }
GpsdClientStats gpsd_client_stats() { return s_gpsd.stats; }
