// A stand-in for the host's link transport in the link tests: datagrams queued
// by the test are handed out byte by byte, writes are kept one per datagram.
// Include it in exactly one source file of a test program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "device/param_store.h"
#include "device/sim_devices.h"
#include "link/adsb_decoder.h"
#include "link/frame_parser.h"
#include "link/gdl90_framing.h"
#include "link/gdl90_reports.h"
#include "link/link_messages.h"
#include "link/link_status.h"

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

// The link from the start: nothing queued or written, the stores at their
// defaults, the devices, the framing, the messages, the receiver (and so the
// traffic store), the link status and both report decoders reset.
inline void fake_link_start() {
    g_fake_link.clear();
    param_load_defaults();
    dev_init();
    link_frame_reset_all();
    link_messages_init();
    link_receive_init();
    link_status_init();
    report_decoder_init();
    adsb_decoder_init();
}
