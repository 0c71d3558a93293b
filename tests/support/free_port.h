// Ports for programs under test, picked as the session scripts pick theirs
// (tools/free_ports.sh): a port nothing on this machine has bound, below
// the kernel's range of ephemeral ports, so no socket bound to "any port"
// (another test's, a resolver's) lands on it while the program starts. The
// first pick of a test program is random, so programs side by side pick
// apart; the picks after it step on, so one program never gets a port twice.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>

enum class PortKind { Udp, Tcp };

// The kernel lists a bound port (":PPPP " in hex after the local address);
// looking there instead of binding a probe socket leaves the port to the
// program that holds it.
inline bool port_listed(PortKind kind, uint16_t port) {
    char want[8];
    std::snprintf(want, sizeof want, ":%04X ", port);
    const std::initializer_list<const char*> udp = {"/proc/net/udp", "/proc/net/udp6"};
    const std::initializer_list<const char*> tcp = {"/proc/net/tcp", "/proc/net/tcp6"};
    for (const char* table : kind == PortKind::Udp ? udp : tcp) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);  // header
        while (std::getline(in, line)) {
            // "  sl  local_address rem_address ...": the local address is the second field.
            std::istringstream f(line);
            std::string sl, local;
            f >> sl >> local;
            if ((local + " ").find(want) != std::string::npos) return true;
        }
    }
    return false;
}

// Steps of this test program's picks, from a random start.
inline std::atomic<uint32_t> g_port_pick{std::random_device{}()};

// A port nothing has bound, from 10000 up to the start of the ephemeral
// range (0 when every one of them is taken).
inline uint16_t free_port(PortKind kind) {
    constexpr uint32_t kLowest = 10000;
    uint32_t ephemeral = 32768;
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    range >> ephemeral;
    if (ephemeral < kLowest + 1000) ephemeral = 32768;
    const uint32_t span = ephemeral - kLowest;
    for (uint32_t tries = 0; tries < span; ++tries) {
        const auto port = static_cast<uint16_t>(kLowest + g_port_pick++ % span);
        if (!port_listed(kind, port)) return port;
    }
    return 0;
}

inline uint16_t free_udp_port() { return free_port(PortKind::Udp); }
inline uint16_t free_tcp_port() { return free_port(PortKind::Tcp); }
