// GDL90 framing of the link-module byte stream, both directions, and the
// 20 ms receive routine that feeds complete frames to the message dispatcher.
#pragma once

#include <cstddef>
#include <cstdint>

// Longest message (identifier, payload, CRC) the receiver stores; longer frames
// and text lines are abandoned. The buffer has a few bytes more so that a text
// line's terminator still fits.
constexpr uint16_t LINK_FRAME_MAX = 561;
constexpr uint16_t LINK_FRAME_BUFFER = 564;
// Send side: one shared message buffer, one frame buffer (flag, at most 841
// escaped body bytes, flag).
constexpr uint16_t LINK_SEND_MAX = 561;
constexpr uint16_t LINK_SEND_BODY_MAX = 841;
constexpr uint16_t LINK_SEND_FRAME_MAX = LINK_SEND_BODY_MAX + 2;

constexpr uint8_t GDL90_FLAG = 0x7E;
constexpr uint8_t GDL90_ESCAPE = 0x7D;

enum class LinkParseState : uint32_t {
    idle = 0,
    in_frame = 1,
    after_escape = 2,
    frame_complete = 3,
    text_line = 4,
};

struct LinkFrameParser {
    LinkParseState state = LinkParseState::idle;
    uint16_t length = 0;  // unescaped bytes stored so far
};

// The instrument's serial byte port to the link module. The host's link
// transport provides it (one UDP datagram per write on the desktop). The port
// number is ignored: there is only the link.
//   read: sets *count to 1 and *byte to the next byte, or *count to 0 when no
//   byte is available now.
void dev_link_read_byte(int port, uint8_t* byte, int* count);
void dev_link_write(int port, const uint8_t* bytes, size_t length);

// CRC-CCITT of the GDL90 data interface (polynomial 0x1021, register starts at
// 0, no final XOR). 0xBEEF over "123456789".
uint16_t gdl90_crc16(const uint8_t* bytes, size_t count);
// Stores the CRC of the first total_length - 2 bytes in the last two, low byte first.
void gdl90_crc_append(uint8_t* message, size_t total_length);
// False for a null message or length < 4; else whether the trailing CRC matches.
bool gdl90_crc_check(const uint8_t* message, size_t length);

// Feeds one received byte. Returns true exactly when it completed a frame: the
// unescaped message is then in buffer[0 .. parser->length). The buffer must
// hold LINK_FRAME_BUFFER bytes. False for a null buffer or parser.
bool link_frame_feed(uint8_t c, uint8_t* buffer, LinkFrameParser* parser);

// Start-up: clears the traffic store and the receive parser. Does not touch
// the send gate or a pending traffic tick.
void link_receive_init();
// Every 20 ms frame tick: drains the transport, dispatches every complete
// frame, then serves a pending once-per-second traffic tick.
void link_receive_task();
// The 1000 ms timer asks for the next receive task to age the traffic store.
void traffic_tick_request();

// Frames a built message (identifier, payload, CRC) and writes it as one piece
// to the transport. Does nothing while the peer has not yet sent a handled
// message, or when length is 0.
void link_frame_send(const uint8_t* message, size_t length);

// The shared send buffer every message builder writes into (LINK_SEND_MAX bytes).
uint8_t* link_send_buffer();

// True once the peer has sent a message the dispatcher handled; cleared again
// when the peer starts a text line. Gates all sending.
bool link_peer_gdl90();

// Resets the whole link framing state, send gate and pending traffic tick
// included (program start; tests).
void link_frame_reset_all();

// Counters for the host's status output and for the flood measurements.
struct LinkReceiveStats {
    uint32_t bytes = 0;
    uint32_t frames = 0;        // complete frames, whatever their CRC
    uint32_t handled = 0;       // frames the dispatcher accepted
};
LinkReceiveStats link_receive_stats();
