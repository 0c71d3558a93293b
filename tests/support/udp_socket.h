// A loopback UDP socket for tests that play the link module's side.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/free_port.h"

struct TestUdpSocket {
    int fd = -1;
    uint16_t port = 0;
    // Bound to addr:want; want 0 picks a free port. fd stays -1 when the
    // address cannot be bound.
    explicit TestUdpSocket(const char* addr = "127.0.0.1", uint16_t want = 0) {
        fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(want);
        inet_pton(AF_INET, addr, &a.sin_addr);
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            close(fd);
            fd = -1;
            return;
        }
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~TestUdpSocket() {
        if (fd >= 0) close(fd);
    }
    TestUdpSocket(const TestUdpSocket&) = delete;
    TestUdpSocket& operator=(const TestUdpSocket&) = delete;

    // One datagram to 127.0.0.1:to_port.
    void send_to(uint16_t to_port, const std::vector<uint8_t>& data) const {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(to_port);
        inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
        const ssize_t sent = sendto(fd, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
        if (sent != static_cast<ssize_t>(data.size())) ADD_FAILURE() << "sendto sent " << sent << " bytes";
    }
    // One waiting datagram, or nothing.
    std::vector<uint8_t> receive() const {
        std::vector<uint8_t> b(4096);
        const ssize_t n = recv(fd, b.data(), b.size(), MSG_DONTWAIT);
        b.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return b;
    }
};

// Waits until the port is bound (a program under test at the end of its
// start-up); false if it is not within timeout_s.
inline bool wait_until_bound(uint16_t port, double timeout_s) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
    while (!port_listed(PortKind::Udp, port)) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
