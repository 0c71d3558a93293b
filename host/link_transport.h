// The link byte transport on the desktop: one UDP socket to the link module.
// Every write goes out as one datagram; reads hand out the bytes of the
// received datagrams one at a time, as from a serial port.
#pragma once

#include <cstdint>
#include <string>

#include "link/gdl90_framing.h"  // dev_link_read_byte, dev_link_write

constexpr uint16_t LINK_DEFAULT_LOCAL_PORT = 4000;
constexpr uint16_t LINK_DEFAULT_PEER_PORT = 4001;
constexpr const char* LINK_DEFAULT_PEER = "127.0.0.1";
// Largest datagram handed out; a longer one is dropped whole.
constexpr uint32_t LINK_DATAGRAM_MAX = 1600;

struct LinkSettings {
    uint32_t peer_addr = 0x7F000001;  // IPv4, host byte order
    uint16_t peer_port = LINK_DEFAULT_PEER_PORT;
    uint16_t local_port = LINK_DEFAULT_LOCAL_PORT;
};

// Parses the --link-peer (HOST[:PORT], dotted IPv4) and --link-port (N) option
// values; either may be null for its default. On an invalid value returns
// false with a readable reason in *error and leaves *out unchanged.
bool link_settings_parse(const char* peer, const char* port, LinkSettings* out, std::string* error);

// Opens the socket on the local port of the address that reaches the peer
// (127.0.0.1 for a peer on loopback), with a kernel filter that lets in only
// the peer's datagrams. On failure shows one message
// ("Failed to bind to socket with error %d" and the like), leaves the link
// closed and returns false; the instrument runs on without a link.
bool link_transport_open(const LinkSettings& settings);
void link_transport_close();
bool link_transport_is_open();
// A replay: no socket; the datagrams come from the recording, and the link
// is open when it was in the recorded run.
void link_transport_open_replay(bool open);

// The local address the link is bound to (host byte order; 0 for every
// interface), and whether the kernel filters by the peer's address.
uint32_t link_transport_bound_address();
bool link_transport_peer_filtered();

struct LinkTransportStats {
    uint64_t datagrams = 0;        // delivered
    uint64_t bytes = 0;            // delivered
    uint64_t foreign_dropped = 0;  // from an address other than the peer's
    uint64_t oversize_dropped = 0; // longer than LINK_DATAGRAM_MAX
    uint64_t sent = 0;             // datagrams written
};
LinkTransportStats link_transport_stats();
