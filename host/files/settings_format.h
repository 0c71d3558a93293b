// The settings file's bytes: the stores (installer parameters, calibration,
// field layout, and what the unit resumes with) as the instrument's
// non-volatile memory would keep them, with a format version and a checksum.
// Encoding and decoding are pure; reading and writing the file is
// settings_file's.
//
// Layout, all numbers little-endian:
//   0   8 bytes  "ZR40SET" and a 0 byte: what the file is
//   8   uint32   format version (SETTINGS_FORMAT_VERSION)
//   12  uint16   word counts of the parameter, calibration and layout stores
//   18  uint16   word count of the resume store (version 1: 0, it had none)
//   20  int32    the words of the stores, in that order
//   end uint32   CRC-32 (the zlib and PNG polynomial) of every byte before it
//
// Version 1 files (written before the resume store) still load: their
// resume words are taken as a version 1 run left the unit, the current
// layout of the mode shown from PARAM_USER_VIEW and nothing kept of the
// transponder.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "device/param_store.h"

constexpr uint32_t SETTINGS_FORMAT_VERSION = 2;
constexpr size_t SETTINGS_HEADER_SIZE = 20;
constexpr size_t SETTINGS_V1_FILE_SIZE = SETTINGS_HEADER_SIZE + 4 * (PARAM_COUNT + CAL_COUNT + LAYOUT_COUNT) + 4;
constexpr size_t SETTINGS_FILE_SIZE = SETTINGS_V1_FILE_SIZE + 4 * RESUME_COUNT;
static_assert(SETTINGS_V1_FILE_SIZE == 1880, "the version 1 file holds 464 words");
static_assert(SETTINGS_FILE_SIZE == 1944, "the version 2 file holds 480 words");

// One copy of the stores' words.
struct StoredStores {
    std::array<int32_t, PARAM_COUNT> param{};
    std::array<int32_t, CAL_COUNT> cal{};
    std::array<int32_t, LAYOUT_COUNT> layout{};
    std::array<int32_t, RESUME_COUNT> resume{};
    bool operator==(const StoredStores&) const = default;
};

enum class SettingsDecode {
    Ok,
    Foreign,    // not a settings file at all
    Truncated,  // a settings file cut short
    Damaged,    // the checksum or the sizes do not match
    Newer,      // written by a newer program, in a format this one does not know
};

std::vector<uint8_t> settings_encode(const StoredStores& stores);
// Fills *out only when the answer is Ok: a refused file changes nothing.
SettingsDecode settings_decode(const uint8_t* data, size_t size, StoredStores* out);
// What the outcome means, for a message to the user.
const char* settings_decode_text(SettingsDecode outcome);

// From and to the device layer's stores (every word of each).
void settings_capture(StoredStores* out);
void settings_apply(const StoredStores& stores);
