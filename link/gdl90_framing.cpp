/*
 * Messages are built in one static buffer and sent from another. A builder fills the shared
 * message buffer and gdl90_crc_append closes it. link_frame_send then escapes the message, CRC
 * included, into the frame buffer and writes it to the port. Until link_peer_gdl90_set opens the
 * gate, nothing is sent.
 */
#include "link/gdl90_framing.h"

#include <array>

namespace {

// CRC-CCITT table of the GDL90 data interface: entry i is i * 2^8 reduced
// MSB-first by the polynomial 0x1021. Built at compile time.
constexpr std::array<uint16_t, 256> make_crc_table() {
    std::array<uint16_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t crc = i << 8;
        for (int bit = 0; bit < 8; ++bit) {
            // Bits shifted past bit 15 stay in the wider register but never affect the 0x8000
            // test; the final mask drops them. For i = 1, seven shifts give 0x8000 and the eighth
            // leaves 0x1021.
            crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) : (crc << 1);
        }
        t[i] = static_cast<uint16_t>(crc & 0xFFFF);
    }
    return t;
}
constexpr std::array<uint16_t, 256> kCrcTable = make_crc_table();
static_assert(kCrcTable[1] == 0x1021 && kCrcTable[3] == 0x3063 && kCrcTable[255] == 0x1EF0);

struct Gdl90Framing {
    bool peer_gdl90 = false;  // the peer has sent a handled message: sending allowed
    std::array<uint8_t, LINK_SEND_MAX> tx_message{};
    std::array<uint8_t, LINK_SEND_FRAME_MAX> tx_frame{};
};

Gdl90Framing s_framing;

}  // namespace

uint16_t gdl90_crc16(const uint8_t* bytes, size_t count) {
    uint16_t crc = 0;
    if (bytes == nullptr) return 0;
    for (size_t i = 0; i < count; ++i) {
        // The data byte enters below the table lookup, not in its index: bytes 01 00 give 0x0001,
        // then 0x0100.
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

bool link_frame_send(const uint8_t* message, size_t length) {
    if (!s_framing.peer_gdl90 || length == 0 || message == nullptr) return false;
    auto& f = s_framing.tx_frame;
    f.fill(0);
    f[0] = GDL90_FLAG;
    size_t body = 0;
    for (size_t i = 0; i < length; ++i) {
        const uint8_t b = message[i];
        // Stuffing keeps flag values out of the body: 0x7E goes out as 7D 5E, 0x7D as 7D 5D.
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
    // body excludes the two flags, hence the + 2.
    return dev_link_write(0, f.data(), body + 2);
}

// Each builder overwrites the previous message, so send before building the next.
uint8_t* link_send_buffer() {
    return s_framing.tx_message.data();
}

bool link_peer_gdl90() {
    return s_framing.peer_gdl90;
}

void link_peer_gdl90_set(bool speaks_gdl90) {
    s_framing.peer_gdl90 = speaks_gdl90;
}

void gdl90_framing_reset() {
    s_framing = Gdl90Framing{};
}
