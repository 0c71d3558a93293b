// GDL90 framing on the link module's byte port, below both directions: the
// CRC of the data interface, the flag and escape bytes, the framed send and
// the gate that holds sending back until the peer speaks GDL90. The receive
// parser (link/frame_parser.h) and the messages (link/link_messages.h) both
// build on it.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint8_t GDL90_FLAG = 0x7E;
constexpr uint8_t GDL90_ESCAPE = 0x7D;

// Send side: one shared message buffer, one frame buffer (flag, at most 841
// escaped body bytes, flag).
constexpr uint16_t LINK_SEND_MAX = 561;
constexpr uint16_t LINK_SEND_BODY_MAX = 841;
constexpr uint16_t LINK_SEND_FRAME_MAX = LINK_SEND_BODY_MAX + 2;

// The instrument's serial byte port to the link module. The host's link
// transport provides it (one UDP datagram per write on the desktop). The port
// number is ignored: there is only the link.
//   read: sets *count to 1 and *byte to the next byte, or *count to 0 when no
//   byte is available now.
//   write: true when the bytes went out to the peer.
void dev_link_read_byte(int port, uint8_t* byte, int* count);
bool dev_link_write(int port, const uint8_t* bytes, size_t length);

// CRC-CCITT of the GDL90 data interface (polynomial 0x1021, register starts at
// 0, no final XOR). 0xBEEF over "123456789".
uint16_t gdl90_crc16(const uint8_t* bytes, size_t count);
// Stores the CRC of the first total_length - 2 bytes in the last two, low byte first.
void gdl90_crc_append(uint8_t* message, size_t total_length);
// False for a null message or length < 4; else whether the trailing CRC matches.
bool gdl90_crc_check(const uint8_t* message, size_t length);

// Frames a built message (identifier, payload, CRC) and writes it as one piece
// to the port. Does nothing while the send gate is closed, or when length is 0.
// True when the frame went out.
bool link_frame_send(const uint8_t* message, size_t length);

// The shared send buffer every message builder writes into (LINK_SEND_MAX bytes).
uint8_t* link_send_buffer();

// The send gate: open once the peer has sent a message the dispatcher handled,
// closed again when the peer starts a text line. The receive side sets it.
bool link_peer_gdl90();
void link_peer_gdl90_set(bool speaks_gdl90);

// Gate closed, send buffers cleared (program start; tests).
void gdl90_framing_reset();
