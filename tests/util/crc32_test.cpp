#include "util/crc32.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The published check values of CRC-32 (the zlib and PNG one).
TEST(Crc32, KnownCheckValues) {
    static const struct {
        const char* text;
        uint32_t crc;
    } rows[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"123456789", 0xCBF43926u},  // the catalogue's check value
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const auto& r : rows)
        EXPECT_EQ(crc32_of(reinterpret_cast<const uint8_t*>(r.text), std::strlen(r.text)), r.crc) << r.text;
    // A PNG chunk's CRC covers its type and data: IEND's is fixed.
    const uint8_t iend[] = {'I', 'E', 'N', 'D'};
    EXPECT_EQ(crc32_of(iend, sizeof iend), 0xAE426082u);
}

}  // namespace
