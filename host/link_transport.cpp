#include "host/link_transport.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>

#include "host/files/decimal_text.h"
#include "host/net/udp_guard.h"
#include "host/recording/recorder.h"
#include "host/recording/replay.h"
#include "host/window/user_message.h"

namespace {

struct LinkSocket {
    int fd = -1;
    bool open = false;          // link_open: the socket is set up
    uint32_t peer_addr = 0;     // network byte order
    uint16_t peer_port = 0;     // network byte order
    uint32_t bound_addr = 0;    // host byte order; 0 when bound to every interface
    bool kernel_filter = false; // the socket filter for the peer's address is attached
    bool replay = false;        // the datagrams come from a recording
    // Datagram being handed out byte by byte.
    std::array<uint8_t, LINK_DATAGRAM_MAX> rx{};
    uint32_t pending = 0;       // its length, 0 when none
    uint32_t read_pos = 0;      // next byte
    LinkTransportStats stats{};
};

LinkSocket s_sock;

void show_failure(const char* format, int code) {
    char text[128];
    std::snprintf(text, sizeof text, format, code);
    host_show_message(MESSAGE_TITLE, text);
}

// A decimal number in lo..hi with nothing else around it.
bool parse_number(const char* text, long lo, long hi, long* out) {
    int64_t v = 0;
    if (!decimal_int_parse(text, lo, hi, &v)) return false;
    *out = static_cast<long>(v);
    return true;
}

// The local address that reaches the peer: 127.0.0.1 for a peer on
// loopback, otherwise the source address the routing table picks for it
// (connecting a probe socket looks the route up and sends nothing). With no
// route yet (the module's network not joined) the link listens on every
// interface; the socket filter still keeps out everyone but the peer.
uint32_t local_address_for(uint32_t peer_h, uint16_t peer_port) {
    if ((peer_h >> 24) == 127) return INADDR_LOOPBACK;
    const int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (probe < 0) return INADDR_ANY;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(peer_h);
    to.sin_port = htons(peer_port);
    uint32_t local = INADDR_ANY;
    sockaddr_in me{};
    socklen_t len = sizeof me;
    if (connect(probe, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
        getsockname(probe, reinterpret_cast<sockaddr*>(&me), &len) == 0)
        local = ntohl(me.sin_addr.s_addr);
    close(probe);
    return local;
}

// Takes the next datagram from the socket into the buffer. Drops datagrams
// from anyone but the peer and datagrams longer than the buffer, and keeps
// going while more are queued, so a poll never waits and a flood of foreign
// datagrams cannot hide the peer's for long (the socket filter keeps them
// out in the first place; this check is the second line). Returns false when nothing is
// queued, or after a bounded number of drops in one call (the next poll goes on).
constexpr int kDropsPerCall = 256;

// A replay hands out the recorded datagrams, each where it was taken.
bool replay_datagram() {
    const uint8_t* data = nullptr;
    size_t size = 0;
    uint32_t address = 0;
    uint16_t port = 0;
    while (replay_take_link(&data, &size, &address, &port)) {
        if (size == 0 || size > s_sock.rx.size()) continue;  // never taken by a real socket
        std::memcpy(s_sock.rx.data(), data, size);
        s_sock.pending = static_cast<uint32_t>(size);
        s_sock.read_pos = 0;
        ++s_sock.stats.datagrams;
        s_sock.stats.bytes += size;
        return true;
    }
    return false;
}

bool receive_datagram() {
    if (s_sock.replay) return replay_datagram();
    for (int drops = 0; drops < kDropsPerCall;) {
        sockaddr_in from{};
        socklen_t from_len = sizeof from;
        // MSG_TRUNC: the return value is the datagram's real length, so an
        // oversize one is recognised and not handed out as a truncated prefix.
        const ssize_t n = recvfrom(s_sock.fd, s_sock.rx.data(), s_sock.rx.size(),
                                   MSG_DONTWAIT | MSG_TRUNC,
                                   reinterpret_cast<sockaddr*>(&from), &from_len);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;  // EAGAIN: nothing there; other errors count as no byte
        }
        if (from_len < sizeof(sockaddr_in) || from.sin_family != AF_INET ||
            from.sin_addr.s_addr != s_sock.peer_addr) {
            ++s_sock.stats.foreign_dropped;
            ++drops;
            continue;
        }
        if (static_cast<size_t>(n) > s_sock.rx.size()) {
            ++s_sock.stats.oversize_dropped;
            ++drops;
            continue;
        }
        if (n == 0) {  // an empty datagram carries no byte
            ++drops;
            continue;
        }
        s_sock.pending = static_cast<uint32_t>(n);
        s_sock.read_pos = 0;
        ++s_sock.stats.datagrams;
        s_sock.stats.bytes += static_cast<uint64_t>(n);
        recorder_link_datagram(ntohl(from.sin_addr.s_addr), ntohs(from.sin_port), s_sock.rx.data(),
                               static_cast<size_t>(n));
        return true;
    }
    return false;
}

}  // namespace

bool link_settings_parse(const char* peer, const char* port, LinkSettings* out, std::string* error) {
    LinkSettings s;
    std::string err;
    if (peer != nullptr) {
        std::string text(peer);
        std::string host = text;
        const size_t colon = text.find(':');
        if (colon != std::string::npos) {
            host = text.substr(0, colon);
            long p = 0;
            if (!parse_number(text.c_str() + colon + 1, 1, 65535, &p)) {
                err = "--link-peer: the port after ':' must be a number from 1 to 65535, not \"" +
                      text.substr(colon + 1) + "\"";
            } else {
                s.peer_port = static_cast<uint16_t>(p);
            }
        }
        in_addr a{};
        if (err.empty() && inet_pton(AF_INET, host.c_str(), &a) != 1) {
            err = "--link-peer needs an IPv4 address in dotted form (such as 127.0.0.1), not \"" +
                  host + "\"";
        }
        if (err.empty()) {
            // Addresses no datagram can come from: the link would look open
            // while every datagram was dropped.
            const uint32_t h = ntohl(a.s_addr);
            if (h == 0 || h == 0xFFFFFFFFu || (h >> 28) == 0xE) {
                err = "--link-peer needs the link module's own address, not \"" + host +
                      "\" (an unspecified, broadcast or multicast address)";
            } else {
                s.peer_addr = h;
            }
        }
    }
    if (err.empty() && port != nullptr) {
        long p = 0;
        if (!parse_number(port, 1, 65535, &p)) {
            err = std::string("--link-port needs a UDP port number from 1 to 65535, not \"") + port + "\"";
        } else {
            s.local_port = static_cast<uint16_t>(p);
        }
    }
    if (!err.empty()) {
        if (error != nullptr) *error = err;
        return false;
    }
    if (out != nullptr) *out = s;
    return true;
}

bool link_transport_open(const LinkSettings& settings) {
    if (s_sock.open) link_transport_close();
    s_sock = LinkSocket{};
#if defined(__EMSCRIPTEN__)
    // A web page has no UDP (Emscripten would stand a WebSocket in for one,
    // to wherever the peer address points): the link stays closed, and the
    // instrument says so as it does for any link that cannot open.
    (void)settings;
    host_show_message(MESSAGE_TITLE, "No link in a web page: a page cannot use UDP, so the link module is not reached.");
    return false;
#endif
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0) {
        show_failure("Socket failed with error %d", errno);
        return false;
    }
    // The filter goes on before the bind, so not one foreign datagram is
    // queued in between. Without it (a kernel without socket filters) the
    // user-space check alone keeps foreign datagrams from the instrument.
    // A flood from anyone else is dropped before it takes room in the
    // socket's queue, so it cannot push the peer's datagrams out.
    UdpSenders peer;
    peer.add(settings.peer_addr);
    const bool filtered = udp_admit_only(fd, peer);
    // No SO_REUSEADDR: a second instance on the same port must fail to bind
    // instead of silently sharing it.
    const uint32_t bound = local_address_for(settings.peer_addr, settings.peer_port);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(bound);
    local.sin_port = htons(settings.local_port);
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        const int code = errno;
        close(fd);
        show_failure("Failed to bind to socket with error %d", code);
        return false;
    }
    // Room for what a busy module sends between two 20 ms polls.
    udp_receive_buffer(fd);
    // Receiving uses MSG_DONTWAIT: a poll that finds nothing returns at once
    // (a 1 ms receive time-out would really wait the kernel's timer tick).
    s_sock.fd = fd;
    s_sock.bound_addr = bound;
    s_sock.kernel_filter = filtered;
    s_sock.peer_addr = htonl(settings.peer_addr);
    s_sock.peer_port = htons(settings.peer_port);
    s_sock.open = true;
    return true;
}

void link_transport_open_replay(bool open) {
    if (s_sock.open) link_transport_close();
    s_sock = LinkSocket{};
    s_sock.open = open;
    s_sock.replay = true;
}

void link_transport_close() {
    if (s_sock.open && s_sock.fd >= 0) close(s_sock.fd);
    s_sock.fd = -1;
    s_sock.open = false;
    s_sock.pending = 0;
    s_sock.read_pos = 0;
}

bool link_transport_is_open() {
    return s_sock.open;
}

void dev_link_read_byte(int /*port*/, uint8_t* byte, int* count) {
    if (count == nullptr) return;
    *count = 0;
    if (!s_sock.open || byte == nullptr) return;
    if (s_sock.pending == 0 && !receive_datagram()) return;
    *byte = s_sock.rx[s_sock.read_pos++];
    *count = 1;
    if (s_sock.read_pos >= s_sock.pending) {
        s_sock.pending = 0;
        s_sock.read_pos = 0;
    }
}

bool dev_link_write(int /*port*/, const uint8_t* bytes, size_t length) {
    if (!s_sock.open || bytes == nullptr) return false;
    if (s_sock.replay) {
        if (replay_take_link_send_failed()) return false;
        ++s_sock.stats.sent;
        return true;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = s_sock.peer_addr;
    to.sin_port = s_sock.peer_port;
    // One write, one datagram; a failed send is not retried (the next second
    // sends fresh values).
    const ssize_t n = sendto(s_sock.fd, bytes, length, MSG_DONTWAIT | MSG_NOSIGNAL,
                             reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (n < 0) {
        recorder_link_send_failed();
        return false;
    }
    ++s_sock.stats.sent;
    return true;
}

uint32_t link_transport_bound_address() { return s_sock.bound_addr; }
bool link_transport_peer_filtered() { return s_sock.kernel_filter; }

LinkTransportStats link_transport_stats() {
    return s_sock.stats;
}
