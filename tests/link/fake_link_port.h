// A stand-in for the host's link transport in the link tests: datagrams queued
// by the test are handed out byte by byte, writes are kept one per datagram.
// Include it in exactly one source file of a test program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "link/gdl90_framing.h"

struct FakeLinkPort {
    std::deque<std::vector<uint8_t>> inbound;
    size_t read_pos = 0;
    std::vector<std::vector<uint8_t>> written;

    void push(const std::vector<uint8_t>& datagram) { inbound.push_back(datagram); }
    void clear() { *this = FakeLinkPort{}; }
};

inline FakeLinkPort g_fake_link;

void dev_link_read_byte(int, uint8_t* byte, int* count) {
    *count = 0;
    while (!g_fake_link.inbound.empty() && g_fake_link.read_pos >= g_fake_link.inbound.front().size()) {
        g_fake_link.inbound.pop_front();
        g_fake_link.read_pos = 0;
    }
    if (g_fake_link.inbound.empty()) return;
    *byte = g_fake_link.inbound.front()[g_fake_link.read_pos++];
    *count = 1;
}

bool dev_link_write(int, const uint8_t* bytes, size_t length) {
    g_fake_link.written.emplace_back(bytes, bytes + length);
    return true;
}
