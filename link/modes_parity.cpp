#include "link/modes_parity.h"

namespace {

// Remainder of x^(24 + 87 - i) modulo the generator: the parity a frame with
// only data bit i set would carry.
constexpr std::array<uint32_t, 112> make_syndromes() {
    std::array<uint32_t, 112> t{};
    for (int i = 0; i < 88; ++i) {
        uint32_t r = 1;
        for (int k = 0; k < 24 + 87 - i; ++k) {
            r <<= 1;
            if (r & 0x1000000u) r ^= 0x1FFF409u;
        }
        t[i] = r & 0xFFFFFFu;
    }
    return t;
}

}  // namespace

constexpr std::array<uint32_t, 112> kSyndromeTable = make_syndromes();
const std::array<uint32_t, 112> kModesSyndromes = kSyndromeTable;
static_assert(kSyndromeTable[0] == 0x3935EAu, "first syndrome of the Mode S generator");
static_assert(kSyndromeTable[87] == 0x1FFF409u - 0x1000000u, "last data bit gives the generator");

uint32_t modes_parity(const uint8_t* frame, size_t length) {
    if (!frame || (length != 7 && length != 14)) return 0;
    const int first = length == 7 ? 56 : 0;
    const int data_bits = static_cast<int>(length) * 8 - 24;
    uint32_t crc = 0;
    for (int j = 0; j < data_bits; ++j) {
        const uint32_t bit = (frame[j >> 3] >> (7 - (j & 7))) & 1u;
        crc ^= kSyndromeTable[first + j] & (0u - bit);
    }
    return crc;
}

uint32_t modes_parity_field(const uint8_t* frame, size_t length) {
    if (!frame || length < 3) return 0;
    return (uint32_t(frame[length - 3]) << 16) | (uint32_t(frame[length - 2]) << 8) | frame[length - 1];
}

bool modes_parity_ok(const uint8_t* frame, size_t length) {
    if (!frame || (length != 7 && length != 14)) return false;
    const uint32_t field = modes_parity_field(frame, length);
    return field != 0 && modes_parity(frame, length) == field;
}
