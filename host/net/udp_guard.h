// Receiving UDP sockets that a flood cannot knock out, shared by the link
// transport and the flight-data source: a kernel socket filter that admits
// only the chosen senders, so a flood from any other address is dropped by
// the kernel before it takes room in the socket's queue, and a receive buffer
// with room for what the real sender sends while the instrument is busy.
#pragma once

#include <array>
#include <cstdint>

// The senders a socket takes datagrams from: IPv4 source addresses (host
// byte order) equal to one of the entries.
struct UdpSenders {
    static constexpr int MAX = 4;
    std::array<uint32_t, MAX> addr{};
    int count = 0;

    // False, changing nothing, when the list is full.
    bool add(uint32_t address);
    bool admits(uint32_t address) const;
};

// Attaches the filter; call it before bind, so not one other datagram is
// queued in between. False when the kernel refuses it (the user-space check
// with admits() then keeps the others out alone).
bool udp_admit_only(int fd, const UdpSenders& senders);

// Room for about a second of small datagrams: each costs the kernel's
// overhead beside its bytes, and the default buffer holds only a few hundred.
constexpr int UDP_RECEIVE_BUFFER = 1 << 20;
// Asks for the receive buffer (the kernel may clamp it; a failure is
// harmless) and returns the size the kernel reports (twice what it granted:
// it counts its own bookkeeping), in bytes.
int udp_receive_buffer(int fd, int bytes = UDP_RECEIVE_BUFFER);
