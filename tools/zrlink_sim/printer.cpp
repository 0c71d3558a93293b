// What the instrument sends to the module, deframed and printed readably.
#include <cinttypes>
#include <cstdio>
#include <string>

#include "tools/zrlink_sim/sim_link.h"

namespace zrsim {

namespace {

// Reads a signed big-endian 16-bit value: FF F6 gives 0xFFF6, which the cast turns into -10. None
// of these readers checks the length, so the caller must have compared the frame size first.
int be16s(const Bytes& m, size_t o) { return static_cast<int16_t>((m[o] << 8) | m[o + 1]); }
unsigned be16(const Bytes& m, size_t o) { return static_cast<unsigned>((m[o] << 8) | m[o + 1]); }
// The top byte is widened to unsigned before the shift, because a byte of 0x80 or more shifted by
// 24 does not fit a signed int. The final cast brings the sign back.
long be32s(const Bytes& m, size_t o) {
    return static_cast<int32_t>((static_cast<uint32_t>(m[o]) << 24) | (m[o + 1] << 16) | (m[o + 2] << 8) | m[o + 3]);
}
uint64_t le64(const Bytes& m, size_t o) {
    uint64_t v = 0;
    // Runs from the last byte to the first, so the byte at o ends up least significant.
    for (int i = 7; i >= 0; --i) v = v << 8 | m[o + static_cast<size_t>(i)];
    return v;
}

std::string hex(const Bytes& m) {
    std::string s;
    // Two digits, the space and the terminator fill the four bytes exactly.
    char b[4];
    for (uint8_t c : m) {
        std::snprintf(b, sizeof b, "%02X ", c);
        s += b;
    }
    if (!s.empty()) s.pop_back();
    return s;
}

// Tenths with the out-of-range code shown as such.
std::string tenths(int v, int invalid) {
    // Compares the raw value before scaling, so the caller passes the code in the units of the
    // wire. Otherwise -125 prints as "-12.5".
    if (v == invalid) return "---";
    char b[32];
    std::snprintf(b, sizeof b, "%.1f", v / 10.0);
    return b;
}

// A text field of the device information: 0xFF bytes mean "not set".
std::string text_field(const Bytes& m, size_t o, size_t n) {
    bool unset = true;
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        if (m[o + i] != 0xFF) unset = false;
        // The first 0x00 or 0xFF ends the text, so the first byte alone decides the result: 0xFF
        // there gives (not set), 0x00 gives an empty pair of quotes.
        if (m[o + i] == 0 || m[o + i] == 0xFF) break;
        s += static_cast<char>(m[o + i] >= 0x20 && m[o + i] < 0x7F ? m[o + i] : '?');
    }
    return unset ? "(not set)" : "\"" + s + "\"";
}

}  // namespace

std::string InstrumentPrinter::describe(const Bytes& m) {
    char b[512];
    const size_t n = m.size();
    // An identifier and two CRC bytes are the least a message can have. This check must stay
    // first, since n - 2 below is unsigned and would wrap for shorter input.
    if (n < 3) return "short frame: " + hex(m);
    // The CRC covers everything but the last two bytes, which carry it low byte first.
    const uint16_t crc = gdl90enc::crc16(m.data(), n - 2);
    if ((crc & 0xFF) != m[n - 2] || (crc >> 8) != m[n - 1]) return "bad CRC: " + hex(m);
    // Each known layout is matched with its exact length, which is what allows the fixed offsets
    // below. Here the last field ends at byte 12 and the CRC takes 13 and 14.
    if (m[0] == 0x65 && n == 15 && m[1] == 0x01) {
        // The top bit of the heading word is the magnetic flag and the other 15 bits are tenths of
        // a degree: 0x8384 gives 0x0384 = 900, printed as 90.0 (magnetic).
        std::snprintf(b, sizeof b, "ATTITUDE roll %.1f pitch %.1f heading %.1f%s ias %u tas %u",
                      be16s(m, 2) / 10.0, be16s(m, 4) / 10.0, (be16(m, 6) & 0x7FFF) / 10.0,
                      (be16(m, 6) & 0x8000) ? " (magnetic)" : "", be16(m, 9), be16(m, 11));
        return b;
    }
    if (m[0] == 0x25 && n == 28) {
        std::snprintf(b, sizeof b, "IDENTIFICATION version %u.%u.%u hardware 0x%02X serial %" PRIu64,
                      m[2], m[3], m[4], m[5], le64(m, 6));
        return b;
    }
    if (m[0] == 0x75 && n >= 6 && m[1] == 0x41) {
        if (m[2] == 0x38 && n == 38) {
            // The heading is unsigned, so its invalid code 0xFFFF is tested apart, and tenths gets
            // -1, a value be16 cannot return. The temporary strings behind c_str() live until
            // snprintf returns; they must not be moved into earlier pointer variables.
            std::snprintf(b, sizeof b,
                          "INSTRUMENT roll %s pitch %s heading %s ias %.1f palt %ld value16 %.1f "
                          "accel %.3f %.3f g %.3f aoa %u%% vs %d oat %d tas %.1f dalt %ld baro %.2f",
                          tenths(be16s(m, 4), 0x7FFF).c_str(), tenths(be16s(m, 6), 0x7FFF).c_str(),
                          be16(m, 8) == 0xFFFF ? "---" : tenths(static_cast<int>(be16(m, 8)), -1).c_str(),
                          be16(m, 10) / 10.0, be32s(m, 12), be16s(m, 16) / 10.0, be16s(m, 18) / 1000.0,
                          be16s(m, 20) / 1000.0, be16s(m, 22) / 1000.0, m[24], be16s(m, 25),
                          static_cast<int8_t>(m[27]), be16(m, 28) / 10.0, be32s(m, 30), be16(m, 34) / 100.0);
            return b;
        }
        if (m[2] == 0x0B && n == 121) {
            // The fields lie back to back: ssid 16 to 47, pass phrase 48 to 111, auth 112, mac 113
            // to 118, then the CRC. A mac starting with 0xFF counts as not set.
            std::snprintf(b, sizeof b,
                          "DEVICE INFO version %u.%u.%u hardware 0x%02X serial %" PRIu64
                          " ssid %s pass phrase %s auth 0x%02X mac %s",
                          m[4], m[5], m[6], m[7], le64(m, 8), text_field(m, 16, 32).c_str(),
                          text_field(m, 48, 64).c_str(), m[112],
                          text_field(m, 113, 6) == "(not set)" ? "(not set)" : hex(Bytes(m.begin() + 113, m.begin() + 119)).c_str());
            return b;
        }
        if (m[2] == 0x0F && n == 12) {
            // Command and argument are little-endian, unlike the multi-byte readings of the
            // instrument data message above.
            const unsigned cmd = static_cast<unsigned>(m[4] | (m[5] << 8));
            std::snprintf(b, sizeof b, "COMMAND %u%s argument %u", cmd, cmd == 26 ? " (reset)" : "",
                          static_cast<unsigned>(m[6] | (m[7] << 8) | (m[8] << 16) | (static_cast<uint32_t>(m[9]) << 24)));
            return b;
        }
    }
    // A known identifier with an unexpected length or subtype also ends here, dumped whole with
    // its CRC.
    return "message " + std::to_string(m[0]) + ": " + hex(m);
}

// The framing state lives in members, so a frame may continue from one datagram into the next.
// Bytes before the first flag are dropped.
void InstrumentPrinter::datagram(double t, const uint8_t* data, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const uint8_t c = data[i];
        if (c == 0x7E) {
            // Two flags in a row enclose nothing and yield no message.
            if (in_frame_ && !frame_.empty()) message(t, frame_);
            frame_.clear();
            in_frame_ = true;  // flags both close and open here: the instrument sends whole frames
            escape_ = false;
        } else if (!in_frame_) {
            continue;
        } else if (c == 0x7D) {
            escape_ = true;
        } else {
            // The byte after 0x7D has bit 0x20 flipped back: 7D 5E stands for 7E and 7D 5D for 7D.
            frame_.push_back(escape_ ? static_cast<uint8_t>(c ^ 0x20) : c);
            escape_ = false;
            if (frame_.size() > 2000) {  // not a frame of ours: resynchronise
                frame_.clear();
                in_frame_ = false;
            }
        }
    }
}

void InstrumentPrinter::message(double t, const Bytes& m) {
    ++messages_;
    const std::string line = describe(m);
    // The counters are chosen by the start of the text from describe(), so a reworded prefix there
    // must be changed here too. Short frames and COMMAND lines fall to other_. One branch runs per
    // message, so the six counters add up to messages_, with printing on or off.
    if (line.rfind("bad CRC", 0) == 0) ++bad_crc_;
    else if (line.rfind("ATTITUDE", 0) == 0) ++attitude_;
    else if (line.rfind("INSTRUMENT", 0) == 0) ++instrument_;
    else if (line.rfind("IDENTIFICATION", 0) == 0) ++identification_;
    else if (line.rfind("DEVICE INFO", 0) == 0) ++device_info_;
    else ++other_;
    if (print_) {
        std::printf("%9.3f  %s\n", t, line.c_str());
        // Flushed per line so that output sent to a pipe or file appears at once.
        std::fflush(stdout);
    }
}

void InstrumentPrinter::summary() const {
    std::printf("received %" PRIu64 " messages: %" PRIu64 " attitude, %" PRIu64 " instrument data, %" PRIu64
                " identification, %" PRIu64 " device information, %" PRIu64 " other, %" PRIu64 " bad CRC\n",
                messages_, attitude_, instrument_, identification_, device_info_, other_, bad_crc_);
}

}  // namespace zrsim
