#include "host/files/settings_format.h"

#include <algorithm>
#include <cstring>

#include "util/crc32.h"

namespace {

constexpr uint8_t kMagic[8] = {'Z', 'R', '4', '0', 'S', 'E', 'T', 0};

void put32(std::vector<uint8_t>* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put16(std::vector<uint8_t>* out, uint16_t v) {
    out->push_back(static_cast<uint8_t>(v));
    out->push_back(static_cast<uint8_t>(v >> 8));
}
uint32_t get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint32_t checksum(const uint8_t* data, size_t size) {
    return crc32_of(data, size);
}

}  // namespace

std::vector<uint8_t> settings_encode(const StoredStores& stores) {
    std::vector<uint8_t> out(kMagic, kMagic + sizeof kMagic);
    out.reserve(SETTINGS_FILE_SIZE);
    put32(&out, SETTINGS_FORMAT_VERSION);
    put16(&out, PARAM_COUNT);
    put16(&out, CAL_COUNT);
    put16(&out, LAYOUT_COUNT);
    put16(&out, RESUME_COUNT);
    for (int32_t w : stores.param) put32(&out, static_cast<uint32_t>(w));
    for (int32_t w : stores.cal) put32(&out, static_cast<uint32_t>(w));
    for (int32_t w : stores.layout) put32(&out, static_cast<uint32_t>(w));
    for (int32_t w : stores.resume) put32(&out, static_cast<uint32_t>(w));
    put32(&out, checksum(out.data(), out.size()));
    return out;
}

SettingsDecode settings_decode(const uint8_t* data, size_t size, StoredStores* out) {
    if (data == nullptr) return SettingsDecode::Foreign;
    // Even the first bytes of the name tell a cut-short file from another one.
    if (std::memcmp(data, kMagic, std::min(size, sizeof kMagic)) != 0 || size == 0) return SettingsDecode::Foreign;
    if (size < 12) return SettingsDecode::Truncated;
    const uint32_t version = get32(data + 8);
    if (version > SETTINGS_FORMAT_VERSION) return SettingsDecode::Newer;
    if (version == 0) return SettingsDecode::Damaged;
    const bool v1 = version == 1;
    const size_t expected = v1 ? SETTINGS_V1_FILE_SIZE : SETTINGS_FILE_SIZE;
    if (size < expected) return SettingsDecode::Truncated;
    if (size > expected) return SettingsDecode::Damaged;
    if (checksum(data, size - 4) != get32(data + size - 4)) return SettingsDecode::Damaged;
    if (get16(data + 12) != PARAM_COUNT || get16(data + 14) != CAL_COUNT || get16(data + 16) != LAYOUT_COUNT ||
        get16(data + 18) != (v1 ? 0 : RESUME_COUNT))
        return SettingsDecode::Damaged;
    StoredStores s;
    const uint8_t* p = data + SETTINGS_HEADER_SIZE;
    for (int32_t& w : s.param) w = static_cast<int32_t>(get32(p)), p += 4;
    for (int32_t& w : s.cal) w = static_cast<int32_t>(get32(p)), p += 4;
    for (int32_t& w : s.layout) w = static_cast<int32_t>(get32(p)), p += 4;
    // A version 1 file kept no resume words: all 0, nothing kept (the
    // start-up takes the shown mode's layout from PARAM_USER_VIEW).
    if (!v1)
        for (int32_t& w : s.resume) w = static_cast<int32_t>(get32(p)), p += 4;
    *out = s;
    return SettingsDecode::Ok;
}

const char* settings_decode_text(SettingsDecode outcome) {
    switch (outcome) {
        case SettingsDecode::Ok: return "valid";
        case SettingsDecode::Foreign: return "not a settings file of this program";
        case SettingsDecode::Truncated: return "cut short";
        case SettingsDecode::Damaged: return "damaged (its checksum or sizes do not match)";
        case SettingsDecode::Newer: return "from a newer version of the program";
    }
    return "unreadable";
}

void settings_capture(StoredStores* out) {
    for (int i = 0; i < PARAM_COUNT; ++i) out->param[i] = param_get(static_cast<ParamId>(i));
    for (int i = 0; i < CAL_COUNT; ++i) out->cal[i] = cal_get(i);
    for (int i = 0; i < LAYOUT_COUNT; ++i) out->layout[i] = layout_get(i);
    for (int i = 0; i < RESUME_COUNT; ++i) out->resume[i] = resume_get(static_cast<ResumeId>(i));
}

void settings_apply(const StoredStores& stores) {
    for (int i = 0; i < PARAM_COUNT; ++i) param_set(static_cast<ParamId>(i), stores.param[i]);
    for (int i = 0; i < CAL_COUNT; ++i) cal_set(i, stores.cal[i]);
    for (int i = 0; i < LAYOUT_COUNT; ++i) layout_set(i, stores.layout[i]);
    for (int i = 0; i < RESUME_COUNT; ++i) resume_set(static_cast<ResumeId>(i), stores.resume[i]);
}
