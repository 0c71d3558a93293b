// zrlink-flood: how the instrument's link holds up when another address on
// this machine floods its port. Two measurements, loopback only:
//
//   zrlink-flood --instrument PORT --peer-port Q [options]
//     plays the link module on 127.0.0.1:Q against a running instrument
//     (zr40sim --link-port PORT --link-peer 127.0.0.1:Q): an ownship report
//     every second while the flood runs, and reports the time from the first
//     report to the instrument's first reply.
//   zrlink-flood --transport [options]
//     opens the instrument's own link transport in this process, polls it
//     every 20 ms as the frame tick does, and reports the share of the
//     peer's datagrams (--peer-rate a second) that come through.
//   zrlink-flood --flight-data [options]
//     the same for the instrument's flight-data source: opens it for
//     FlightGear in this process, polls it every 20 ms, sends FlightGear
//     lines from 127.0.0.1 (--peer-rate a second; FlightGear sends one a
//     rendered frame) while the flood runs, and reports the share of them
//     that reach the sensors and how long the sensors read as failed (no
//     line for a second).
//
// Options: --flooders N (threads, default 3), --from ADDR (the flood's source,
// a 127.x.x.x address, default 127.0.0.2), --seconds S (default 10).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host/flight_sources/flight_data_source.h"
#include "host/link_transport.h"
#include "tools/zrlink_sim/gdl90_encode.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

struct Options {
    int instrument_port = 0;
    int peer_port = 0;
    bool transport = false;
    bool flight_data = false;
    int flooders = 3;
    std::string from = "127.0.0.2";
    double seconds = 10;
    int peer_rate = 50;
};

sockaddr_in loopback(const char* addr, int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, addr, &a.sin_addr);
    return a;
}

int udp_bound(const char* addr, int port) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    const sockaddr_in a = loopback(addr, port);
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        std::fprintf(stderr, "zrlink-flood: cannot bind %s:%d: %s\n", addr, port, std::strerror(errno));
        std::exit(1);
    }
    return fd;
}

// A free UDP port on 127.0.0.1: bind, read, release.
uint16_t free_loopback_port() {
    const int probe = udp_bound("127.0.0.1", 0);
    sockaddr_in a{};
    socklen_t len = sizeof a;
    getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len);
    close(probe);
    return ntohs(a.sin_port);
}

Bytes ownship_frame() {
    return gdl90enc::frame(gdl90enc::report(gdl90enc::example_ownship()));
}

// One flooding thread: the ownship report from the wrong address, in batches
// of 64 datagrams a call, as fast as the kernel takes them, until stop.
void flood(const Options& o, int port, std::atomic<bool>* stop, std::atomic<uint64_t>* sent) {
    const int fd = udp_bound(o.from.c_str(), 0);
    sockaddr_in to = loopback("127.0.0.1", port);
    Bytes payload = ownship_frame();
    constexpr int kBatch = 64;
    iovec iov[kBatch];
    mmsghdr msgs[kBatch];
    for (int i = 0; i < kBatch; ++i) {
        iov[i] = {payload.data(), payload.size()};
        msgs[i] = {};
        msgs[i].msg_hdr.msg_name = &to;
        msgs[i].msg_hdr.msg_namelen = sizeof to;
        msgs[i].msg_hdr.msg_iov = &iov[i];
        msgs[i].msg_hdr.msg_iovlen = 1;
    }
    uint64_t count = 0;
    while (!stop->load(std::memory_order_relaxed)) {
        const int n = sendmmsg(fd, msgs, kBatch, 0);
        if (n > 0) count += static_cast<uint64_t>(n);
    }
    sent->fetch_add(count);
    close(fd);
}

struct Flood {
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> sent{0};
    std::vector<std::thread> threads;
    Clock::time_point start = Clock::now();
    Flood(const Options& o, int port) {
        for (int i = 0; i < o.flooders; ++i) threads.emplace_back(flood, std::cref(o), port, &stop, &sent);
    }
    // Stops the threads; returns the datagrams a second they sent.
    double finish() {
        stop = true;
        for (auto& t : threads) t.join();
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        return s > 0 ? static_cast<double>(sent.load()) / s : 0;
    }
};

int run_instrument(const Options& o) {
    const int peer = udp_bound("127.0.0.1", o.peer_port);
    const sockaddr_in to = loopback("127.0.0.1", o.instrument_port);
    const Bytes own = ownship_frame();
    Flood flood(o, o.instrument_port);
    // The flood first fills whatever it can; then the module starts to talk.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto first_report = Clock::now();
    auto next_report = first_report;
    const auto end = first_report + std::chrono::duration<double>(o.seconds);
    int reports = 0, replies = 0;
    double first_reply = -1;
    Bytes buf(2048);
    while (Clock::now() < end) {
        if (Clock::now() >= next_report) {
            sendto(peer, own.data(), own.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
            ++reports;
            next_report += std::chrono::seconds(1);
        }
        pollfd p{peer, POLLIN, 0};
        if (poll(&p, 1, 10) > 0 && recv(peer, buf.data(), buf.size(), MSG_DONTWAIT) > 0) {
            if (first_reply < 0) first_reply = std::chrono::duration<double>(Clock::now() - first_report).count();
            ++replies;
        }
    }
    const double rate = flood.finish();
    std::printf("flood %.0f datagrams/s from %s (%d threads); peer sent %d ownship reports in %.0f s\n", rate,
                o.from.c_str(), o.flooders, reports, o.seconds);
    if (first_reply >= 0) {
        std::printf("first reply %.2f s after the first report; %d replies\n", first_reply, replies);
    } else {
        std::printf("no reply in %.0f s\n", o.seconds);
    }
    close(peer);
    return first_reply >= 0 ? 0 : 3;
}

int run_transport(const Options& o) {
    const int peer = udp_bound("127.0.0.1", 0);
    sockaddr_in pa{};
    socklen_t len = sizeof pa;
    getsockname(peer, reinterpret_cast<sockaddr*>(&pa), &len);
    LinkSettings s;
    s.peer_port = ntohs(pa.sin_port);
    s.local_port = free_loopback_port();
    if (!link_transport_open(s)) return 1;

    Flood flood(o, s.local_port);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The peer's datagrams: 8 bytes of 0xA5, which no flood datagram holds.
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> peer_sent{0};
    std::thread sender([&] {
        const Bytes d(8, 0xA5);
        const sockaddr_in to = loopback("127.0.0.1", s.local_port);
        auto next = Clock::now();
        const auto period = std::chrono::duration<double>(1.0 / o.peer_rate);
        while (!stop) {
            if (sendto(peer, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 8)
                ++peer_sent;
            next += std::chrono::duration_cast<Clock::duration>(period);
            std::this_thread::sleep_until(next);
        }
    });
    uint64_t peer_bytes = 0, foreign_bytes = 0;
    auto drain = [&]() {
        for (;;) {
            uint8_t b = 0;
            int count = 0;
            dev_link_read_byte(0, &b, &count);
            if (count == 0) return;
            (b == 0xA5 ? peer_bytes : foreign_bytes) += 1;
        }
    };
    const auto end = Clock::now() + std::chrono::duration<double>(o.seconds);
    auto tick = Clock::now();
    while (Clock::now() < end) {
        tick += std::chrono::milliseconds(20);
        std::this_thread::sleep_until(tick);
        drain();
    }
    stop = true;
    sender.join();
    const double rate = flood.finish();
    // What was still queued when the flood stopped is not counted as lost.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    drain();
    const LinkTransportStats st = link_transport_stats();
    const uint64_t sent = peer_sent.load();
    std::printf("flood %.0f datagrams/s from %s (%d threads) for %.0f s\n", rate, o.from.c_str(), o.flooders,
                o.seconds);
    std::printf("peer delivered %llu of %llu datagrams (%.1f %%); foreign bytes delivered %llu; "
                "foreign dropped by the transport %llu\n",
                static_cast<unsigned long long>(peer_bytes / 8), static_cast<unsigned long long>(sent),
                sent ? 100.0 * static_cast<double>(peer_bytes / 8) / static_cast<double>(sent) : 0.0,
                static_cast<unsigned long long>(foreign_bytes), static_cast<unsigned long long>(st.foreign_dropped));
    link_transport_close();
    close(peer);
    return 0;
}

int run_flight_data(const Options& o) {
    FlightDataSettings s;
    s.kind = FlightDataKind::FlightGear;
    s.port = free_loopback_port();
    const auto t0 = Clock::now();
    auto now_ms = [&]() {
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count());
    };
    flight_data_open(s, now_ms());
    Flood flood(o, s.port);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The simulator: a line of the shipped protocol file from 127.0.0.1.
    const int sim = udp_bound("127.0.0.1", 0);
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> sim_sent{0};
    std::thread sender([&] {
        const std::string line =
            "12.500,3.000,300.000,298.000,110.00,115.00,3000.0,0.0,0.000,1.000,4.00,9.0,52.3000000,4.7600000,"
            "300.00,115.00,29.92,3010.0\n";
        const sockaddr_in to = loopback("127.0.0.1", s.port);
        auto next = Clock::now();
        const auto period = std::chrono::duration<double>(1.0 / o.peer_rate);
        while (!stop) {
            if (sendto(sim, line.data(), line.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) > 0)
                ++sim_sent;
            next += std::chrono::duration_cast<Clock::duration>(period);
            std::this_thread::sleep_until(next);
        }
    });
    // The frame tick: poll, and count the time since the last line taken.
    const uint64_t start = now_ms(), end = start + static_cast<uint64_t>(o.seconds * 1000);
    uint64_t last_taken = start, failed_ms = 0, longest_gap = 0, taken_before = 0;
    auto tick = Clock::now();
    while (now_ms() < end) {
        tick += std::chrono::milliseconds(20);
        std::this_thread::sleep_until(tick);
        const uint64_t t = now_ms();
        flight_data_poll(t);
        const uint64_t taken = flight_data_stats().packets;
        if (taken != taken_before) last_taken = t;
        taken_before = taken;
        longest_gap = std::max(longest_gap, t - last_taken);
        if (t - last_taken > FLIGHT_DATA_LOSS_MS) failed_ms += 20;
    }
    stop = true;
    sender.join();
    const double rate = flood.finish();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    flight_data_poll(now_ms());
    const FlightDataStats st = flight_data_stats();
    const uint64_t sent = sim_sent.load();
    std::printf("flood %.0f datagrams/s from %s (%d threads) for %.0f s; kernel filter %s\n", rate, o.from.c_str(),
                o.flooders, o.seconds, flight_data_senders_filtered() ? "on" : "off");
    std::printf("simulator lines taken %llu of %llu (%.1f %%); sensors read as failed %.1f s of %.0f s "
                "(longest gap %.2f s); refused %llu, foreign dropped by the source %llu\n",
                static_cast<unsigned long long>(st.packets), static_cast<unsigned long long>(sent),
                sent ? 100.0 * static_cast<double>(st.packets) / static_cast<double>(sent) : 0.0,
                static_cast<double>(failed_ms) / 1000.0, o.seconds, static_cast<double>(longest_gap) / 1000.0,
                static_cast<unsigned long long>(st.refused), static_cast<unsigned long long>(st.foreign));
    flight_data_close();
    close(sim);
    return 0;
}

[[noreturn]] void usage() {
    std::fputs("usage: zrlink-flood --instrument PORT --peer-port Q | --transport | --flight-data\n"
               "       [--flooders N] [--from 127.x.x.x] [--seconds S] [--peer-rate N]\n",
               stderr);
    std::exit(2);
}

int number(const char* text, int lo, int hi) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end || v < lo || v > hi) usage();
    return static_cast<int>(v);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool has_value = i + 1 < argc;
        if (a == "--transport") {
            o.transport = true;
        } else if (a == "--flight-data") {
            o.flight_data = true;
        } else if (a == "--instrument" && has_value) {
            o.instrument_port = number(argv[++i], 1, 65535);
        } else if (a == "--peer-port" && has_value) {
            o.peer_port = number(argv[++i], 1, 65535);
        } else if (a == "--flooders" && has_value) {
            o.flooders = number(argv[++i], 0, 16);
        } else if (a == "--seconds" && has_value) {
            o.seconds = number(argv[++i], 1, 120);
        } else if (a == "--peer-rate" && has_value) {
            o.peer_rate = number(argv[++i], 1, 1000);
        } else if (a == "--from" && has_value) {
            o.from = argv[++i];
            in_addr addr{};
            // Loopback only: the flood never leaves this machine.
            if (inet_pton(AF_INET, o.from.c_str(), &addr) != 1 || (ntohl(addr.s_addr) >> 24) != 127) usage();
        } else {
            usage();
        }
    }
    if (o.transport) return run_transport(o);
    if (o.flight_data) return run_flight_data(o);
    if (o.instrument_port == 0 || o.peer_port == 0) usage();
    return run_instrument(o);
}
