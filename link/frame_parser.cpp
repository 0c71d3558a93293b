#include "link/frame_parser.h"

#include <array>
#include <cstring>

#include "flightdata/track_stabilisation.h"
#include "link/adsb_decoder.h"
#include "link/gdl90_reports.h"
#include "link/link_messages.h"
#include "traffic/traffic_store.h"

namespace {

// CRC-CCITT table of the GDL90 data interface: entry i is i * 2^8 reduced
// MSB-first by the polynomial 0x1021. Built at compile time.
constexpr std::array<uint16_t, 256> make_crc_table() {
    std::array<uint16_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t crc = i << 8;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) : (crc << 1);
        }
        t[i] = static_cast<uint16_t>(crc & 0xFFFF);
    }
    return t;
}
constexpr std::array<uint16_t, 256> kCrcTable = make_crc_table();
static_assert(kCrcTable[1] == 0x1021 && kCrcTable[3] == 0x3063 && kCrcTable[255] == 0x1EF0);

// Upper bound of bytes taken from the transport in one 20 ms tick. A busy
// receiver delivers well under 1 kB per tick; the bound only matters under a
// flood, where it keeps the frame tick short and leaves the excess to the
// socket, which drops what it cannot hold.
constexpr uint32_t kReceiveBytesPerTick = 64 * 1024;

struct LinkFraming {
    LinkFrameParser parser{};
    std::array<uint8_t, LINK_FRAME_BUFFER> rx{};
    bool peer_gdl90 = false;      // the peer has sent a handled message: sending allowed
    bool traffic_tick_pending = false;
    std::array<uint8_t, LINK_SEND_MAX> tx_message{};
    std::array<uint8_t, LINK_SEND_FRAME_MAX> tx_frame{};
    LinkReceiveStats stats{};
};

LinkFraming s_link;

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

uint16_t gdl90_crc16(const uint8_t* bytes, size_t count) {
    uint16_t crc = 0;
    if (bytes == nullptr) return 0;
    for (size_t i = 0; i < count; ++i) {
        crc = static_cast<uint16_t>(kCrcTable[crc >> 8] ^ (crc << 8) ^ bytes[i]);
    }
    return crc;
}

void gdl90_crc_append(uint8_t* message, size_t total_length) {
    if (message == nullptr || total_length < 2) return;
    const uint16_t crc = gdl90_crc16(message, total_length - 2);
    message[total_length - 2] = static_cast<uint8_t>(crc & 0xFF);
    message[total_length - 1] = static_cast<uint8_t>(crc >> 8);
}

bool gdl90_crc_check(const uint8_t* message, size_t length) {
    if (message == nullptr || length < 4) return false;
    const uint16_t crc = gdl90_crc16(message, length - 2);
    const uint16_t sent = static_cast<uint16_t>(message[length - 2] | (message[length - 1] << 8));
    return crc == sent;
}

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
            s_link.peer_gdl90 = false;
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
    report_decoder_init();
    adsb_decoder_init();
    track_stabilisation_init();
    s_link.parser = LinkFrameParser{};
    s_link.rx.fill(0);
}

void link_frame_reset_all() {
    s_link = LinkFraming{};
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
                s_link.peer_gdl90 = true;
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

void link_frame_send(const uint8_t* message, size_t length) {
    if (!s_link.peer_gdl90 || length == 0 || message == nullptr) return;
    auto& f = s_link.tx_frame;
    f.fill(0);
    f[0] = GDL90_FLAG;
    size_t body = 0;
    for (size_t i = 0; i < length; ++i) {
        const uint8_t b = message[i];
        if (b == GDL90_FLAG || b == GDL90_ESCAPE) {
            if (LINK_SEND_BODY_MAX - body < 3) break;
            f[1 + body++] = GDL90_ESCAPE;
            f[1 + body++] = static_cast<uint8_t>(b ^ 0x20);
        } else {
            if (LINK_SEND_BODY_MAX - body < 1) break;
            f[1 + body++] = b;
        }
    }
    f[1 + body] = GDL90_FLAG;
    dev_link_write(0, f.data(), body + 2);
}

uint8_t* link_send_buffer() {
    return s_link.tx_message.data();
}

bool link_peer_gdl90() {
    return s_link.peer_gdl90;
}

LinkReceiveStats link_receive_stats() {
    return s_link.stats;
}
