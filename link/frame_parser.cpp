#include "link/frame_parser.h"

#include <array>
#include <cstring>

#include "gps/track_stabilisation.h"
#include "link/adsb_decoder.h"
#include "link/gdl90_framing.h"
#include "link/gdl90_reports.h"
#include "link/link_messages.h"
#include "link/link_status.h"
#include "traffic/traffic_store.h"

namespace {

// Upper bound of bytes taken from the transport in one 20 ms tick. A busy
// receiver delivers well under 1 kB per tick; the bound only matters under a
// flood, where it keeps the frame tick short and leaves the excess to the
// socket, which drops what it cannot hold.
constexpr uint32_t kReceiveBytesPerTick = 64 * 1024;

struct LinkReceiver {
    LinkFrameParser parser{};
    std::array<uint8_t, LINK_FRAME_BUFFER> rx{};
    bool traffic_tick_pending = false;
    LinkReceiveStats stats{};
};

LinkReceiver s_link;

// Stores one unescaped byte; a frame or line that outgrows the buffer is
// abandoned and the parser waits for the next flag in idle.
inline void store_byte(uint8_t b, uint8_t* buffer, LinkFrameParser* p) {
    if (p->length < LINK_FRAME_MAX) {
        buffer[p->length++] = b;
    } else {
        p->state = LinkParseState::idle;
    }
}

}  // namespace

bool link_frame_feed(uint8_t c, uint8_t* buffer, LinkFrameParser* p) {
    if (buffer == nullptr || p == nullptr) return false;
    switch (p->state) {
    case LinkParseState::idle:
    case LinkParseState::frame_complete:  // transient; treated as idle
        p->length = 0;
        if (c == GDL90_FLAG) {
            p->state = LinkParseState::in_frame;
        } else if (c == '$') {
            // A text line (the module's NMEA or console output): it means the
            // peer is not speaking GDL90 now, so the instrument stops sending.
            link_peer_gdl90_set(false);
            buffer[0] = '$';
            p->length = 1;
            p->state = LinkParseState::text_line;
        } else {
            p->state = LinkParseState::idle;
        }
        return false;
    case LinkParseState::in_frame:
        if (c == GDL90_ESCAPE) {
            p->state = LinkParseState::after_escape;
            return false;
        }
        if (c == GDL90_FLAG) {
            if (p->length > 0) {
                // The closing flag ends the frame; it does not open the next one.
                p->state = LinkParseState::idle;
                return true;
            }
            return false;  // repeated flags are idle fill
        }
        store_byte(c, buffer, p);
        return false;
    case LinkParseState::after_escape:
        p->state = LinkParseState::in_frame;
        store_byte(static_cast<uint8_t>(c ^ 0x20), buffer, p);
        return false;
    case LinkParseState::text_line: {
        const uint8_t last = p->length > 0 ? buffer[p->length - 1] : 0;
        if ((c == '\r' && last == '\n') || (c == '\n' && last == '\r')) {
            // Lines have no consumer: collected and dropped.
            p->length = 0;
            p->state = LinkParseState::idle;
            return false;
        }
        store_byte(c, buffer, p);
        return false;
    }
    }
    // An unknown state (cannot happen): resynchronise.
    p->state = LinkParseState::idle;
    p->length = 0;
    return false;
}

void link_receive_init() {
    // Everything the receive path fills starts empty: the traffic store, the
    // report decoder's hysteresis and link GPS fix, the 1090 MHz track table.
    traffic_store_init();
    link_status_init();
    report_decoder_init();
    adsb_decoder_init();
    track_stabilisation_init();
    s_link.parser = LinkFrameParser{};
    s_link.rx.fill(0);
}

void link_frame_reset_all() {
    s_link = LinkReceiver{};
    gdl90_framing_reset();
}

void traffic_tick_request() {
    s_link.traffic_tick_pending = true;
}

void link_receive_task() {
    uint32_t taken = 0;
    while (taken < kReceiveBytesPerTick) {
        uint8_t c = 0;
        int count = 0;
        dev_link_read_byte(0, &c, &count);
        if (count == 0) break;
        ++taken;
        if (link_frame_feed(c, s_link.rx.data(), &s_link.parser)) {
            // Any complete frame shows the link is alive, whatever its CRC.
            ++s_link.stats.frames;
            link_silence_reset();
            if (link_message_dispatch(s_link.rx.data(), s_link.parser.length)) {
                ++s_link.stats.handled;
                link_peer_gdl90_set(true);
            }
        }
    }
    s_link.stats.bytes += taken;
    if (s_link.traffic_tick_pending) {
        traffic_age_tick(13);
        ownship_status_tick(13);
        link_silence_tick(5);
        s_link.traffic_tick_pending = false;
    }
}

LinkReceiveStats link_receive_stats() {
    return s_link.stats;
}
