// The receive side of the link: the parser that takes the GDL90 frames out
// of the module's byte stream (link/gdl90_framing.h has the CRC, the escapes
// and the send side), and the 20 ms receive routine that feeds complete
// frames to the message dispatcher.
#pragma once

#include <cstddef>
#include <cstdint>

// Longest message (identifier, payload, CRC) the receiver stores; longer frames
// and text lines are abandoned. The buffer has a few bytes more so that a text
// line's terminator still fits.
constexpr uint16_t LINK_FRAME_MAX = 561;
constexpr uint16_t LINK_FRAME_BUFFER = 564;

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

// Resets the whole link framing state, the send side's gate and buffers and
// the pending traffic tick included (program start; tests).
void link_frame_reset_all();

// Counters for the host's status output and for the flood measurements.
struct LinkReceiveStats {
    uint32_t bytes = 0;
    uint32_t frames = 0;        // complete frames, whatever their CRC
    uint32_t handled = 0;       // frames the dispatcher accepted
};
LinkReceiveStats link_receive_stats();
