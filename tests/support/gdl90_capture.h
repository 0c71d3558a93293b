// Recorded GDL90 streams of tests/data/gdl90: one frame a line in hex as it
// went on the wire (flags and escapes included), '#' starting a comment.
// Read here without the instrument's own framing code, so that the tests can
// hold the receive path against it.
#pragma once

#include <cctype>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "tools/zrlink_sim/gdl90_encode.h"

namespace gdl90_capture {

using Bytes = std::vector<uint8_t>;

// The frames of a capture under tests/data/gdl90, as on the wire.
inline std::vector<Bytes> wire_frames(const std::string& name) {
    std::ifstream in(std::string(ZR_SOURCE_DIR) + "/tests/data/gdl90/" + name);
    std::vector<Bytes> frames;
    std::string line;
    while (std::getline(in, line)) {
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::string hex;
        for (const char c : line) {
            if (std::isxdigit(static_cast<unsigned char>(c))) hex += c;
        }
        Bytes f;
        for (size_t i = 0; i + 1 < hex.size(); i += 2) {
            f.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
        }
        if (!f.empty()) frames.push_back(f);
    }
    return frames;
}

// A frame's message (identifier to CRC), escapes undone; empty when its CRC
// is wrong.
inline Bytes message_of(const Bytes& frame) {
    const Bytes m = gdl90enc::unframe(frame);
    if (m.size() < 3) return {};
    const uint16_t crc = gdl90enc::crc16(m.data(), m.size() - 2);
    if (m[m.size() - 2] != (crc & 0xFF) || m[m.size() - 1] != (crc >> 8)) return {};
    return m;
}

}  // namespace gdl90_capture
