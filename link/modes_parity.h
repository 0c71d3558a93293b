// Mode S parity: the 24-bit cyclic code (generator 0x1FFF409) that closes
// every 56- and 112-bit Mode S reply and extended squitter.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Per-bit syndromes for a 112-bit frame: entry i is the parity contributed by
// data bit i (bit 0 = most significant bit of byte 0). The last 24 entries,
// the parity field itself, are 0. A 56-bit frame uses the last 56 entries.
extern const std::array<uint32_t, 112> kModesSyndromes;

// Parity computed over the data bits of a 7- or 14-byte frame; 0 for any
// other length or a null frame.
uint32_t modes_parity(const uint8_t* frame, size_t length);

// The frame's parity field: its last three bytes, big-endian.
uint32_t modes_parity_field(const uint8_t* frame, size_t length);

// A frame passes when the computed parity equals its parity field and that
// field is not 0 (an all-zero frame would otherwise pass).
bool modes_parity_ok(const uint8_t* frame, size_t length);
