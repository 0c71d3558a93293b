// The settings file's loader from arbitrary bytes: either a whole valid set
// of the stores, which goes into the stores and comes back out as the very
// same bytes (a version 1 file: the same words, in the current format), or a
// refusal that leaves the record it would have filled untouched. Never a
// crash, never a half-loaded store.
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "host/files/settings_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StoredStores out;
    out.param.fill(0x6B6B6B6B);
    const StoredStores before = out;
    const SettingsDecode d = settings_decode(data, size, &out);
    if (d != SettingsDecode::Ok) {
        if (!(out == before)) std::abort();
        return 0;
    }
    const std::vector<uint8_t> again = settings_encode(out);
    if (size == SETTINGS_V1_FILE_SIZE) {
        // A version 1 file comes back in the current format: its words as
        // they were, and no resume word kept.
        const size_t words = SETTINGS_V1_FILE_SIZE - SETTINGS_HEADER_SIZE - 4;
        if (!std::equal(data + SETTINGS_HEADER_SIZE, data + SETTINGS_HEADER_SIZE + words,
                        again.begin() + SETTINGS_HEADER_SIZE))
            std::abort();
        if (std::any_of(out.resume.begin(), out.resume.end(), [](int32_t w) { return w != 0; })) std::abort();
    } else if (size != SETTINGS_FILE_SIZE || !std::equal(again.begin(), again.end(), data)) {
        // Written back, the stores give the file they came from.
        std::abort();
    }
    stores_clear();
    settings_apply(out);
    StoredStores back;
    settings_capture(&back);
    if (!(back == out) || layout_get_byte(3) != static_cast<uint8_t>(out.layout[3] & 0xFF)) std::abort();
    return 0;
}
