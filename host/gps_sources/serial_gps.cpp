#include "host/gps_sources/serial_gps.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "host/window/status_line.h"

namespace {

struct BaudRow {
    uint32_t baud;
    speed_t code;
};
const BaudRow BAUD_RATES[] = {
    {1200, B1200},   {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},
    {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400},
};

enum class Phase : uint8_t { Idle, Closed, Open, Refused };

struct SerialGps {
    Phase phase = Phase::Idle;
    int fd = -1;
    std::string path;
    uint32_t baud = SERIAL_GPS_DEFAULT_BAUD;
    uint64_t next_try_ms = 0;
    bool ever_open = false;
    bool down_reported = false;  // the current outage has had its report
    uint64_t bytes = 0;
};

SerialGps s_serial;

void report(uint64_t now_ms, const char* format, const char* detail) {
    char text[STATUS_TEXT_MAX + 1];
    std::snprintf(text, sizeof text, format, s_serial.path.c_str(), detail, s_serial.baud);
    status_line_post(text, now_ms);
}

void close_port() {
    if (s_serial.fd >= 0) close(s_serial.fd);
    s_serial.fd = -1;
}

void lost(uint64_t now_ms, const char* format, const char* reason) {
    close_port();
    s_serial.phase = Phase::Closed;
    s_serial.next_try_ms = now_ms + SERIAL_GPS_RETRY_MS;
    if (s_serial.down_reported) return;
    s_serial.down_reported = true;
    report(now_ms, format, reason);
}

speed_t speed_code(uint32_t baud) {
    for (const BaudRow& r : BAUD_RATES)
        if (r.baud == baud) return r.code;
    return B4800;
}

void try_open(uint64_t now_ms) {
    s_serial.fd = open(s_serial.path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (s_serial.fd < 0) {
        lost(now_ms, s_serial.ever_open ? "GPS: cannot open %s again (%s); trying every 3 s"
                                        : "GPS: cannot open %s (%s); trying again every 3 s",
             std::strerror(errno));
        return;
    }
    termios tio{};
    if (tcgetattr(s_serial.fd, &tio) != 0) {
        // A file or a socket: a log belongs to --gps-file, and nothing else
        // will become a serial port by waiting.
        const int error = errno;
        close_port();
        s_serial.phase = Phase::Refused;
        report(now_ms, "GPS: %s is not a serial port (%s); for a recorded log use --gps-file", std::strerror(error));
        return;
    }
    // Raw 8N1: no echo, no line editing, no character translation, the
    // receiver's bytes exactly as sent.
    cfmakeraw(&tio);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CRTSCTS | CSIZE);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    cfsetispeed(&tio, speed_code(s_serial.baud));
    cfsetospeed(&tio, speed_code(s_serial.baud));
    if (tcsetattr(s_serial.fd, TCSANOW, &tio) != 0) {
        lost(now_ms, "GPS: cannot set up %s (%s); trying again every 3 s", std::strerror(errno));
        return;
    }
    s_serial.phase = Phase::Open;
    s_serial.down_reported = false;
    report(now_ms, s_serial.ever_open ? "GPS: %s open again%s at %u baud, 8N1" : "GPS: reading %s%s at %u baud, 8N1",
           "");
    s_serial.ever_open = true;
}

void read_port(uint64_t now_ms, GpsByteSink& sink) {
    // A hang-up (unplugged, or the other end of a pseudo-terminal closed)
    // shows in poll; a raw port with nothing to read returns 0 or EAGAIN.
    pollfd p{s_serial.fd, POLLIN, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        lost(now_ms, "GPS: %s went away (%s); trying again every 3 s", "hung up");
        return;
    }
    if (sink.free() == 0) return;
    const ssize_t n = read(s_serial.fd, sink.data + sink.used, sink.free());
    if (n > 0) {
        sink.used += static_cast<size_t>(n);
        s_serial.bytes += static_cast<uint64_t>(n);
        return;
    }
    if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
    lost(now_ms, "GPS: %s went away (%s); trying again every 3 s", std::strerror(errno));
}

}  // namespace

bool serial_gps_baud_supported(uint32_t baud) {
    for (const BaudRow& r : BAUD_RATES)
        if (r.baud == baud) return true;
    return false;
}

void serial_gps_start(const std::string& path, uint32_t baud) {
    serial_gps_stop();
    s_serial = SerialGps{};
    s_serial.path = path;
    s_serial.baud = serial_gps_baud_supported(baud) ? baud : SERIAL_GPS_DEFAULT_BAUD;
    s_serial.phase = Phase::Closed;
}

void serial_gps_poll(uint64_t now_ms, GpsByteSink& sink) {
    switch (s_serial.phase) {
        case Phase::Idle:
        case Phase::Refused: return;
        case Phase::Closed:
            if (now_ms >= s_serial.next_try_ms) try_open(now_ms);
            if (s_serial.phase == Phase::Open) read_port(now_ms, sink);
            return;
        case Phase::Open: read_port(now_ms, sink); return;
    }
}

void serial_gps_stop() {
    close_port();
    s_serial.phase = Phase::Idle;
}

bool serial_gps_open() { return s_serial.phase == Phase::Open; }
uint64_t serial_gps_bytes() { return s_serial.bytes; }
