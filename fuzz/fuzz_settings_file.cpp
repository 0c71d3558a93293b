// The settings file's loader from arbitrary bytes: either a whole valid set
// of the three stores, which goes into the stores and comes back out as the
// very same bytes, or a refusal that leaves the record it would have filled
// untouched. Never a crash, never a half-loaded store.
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
    if (size != SETTINGS_FILE_SIZE) std::abort();
    // Written back, the stores give the file they came from.
    const std::vector<uint8_t> again = settings_encode(out);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
    stores_clear();
    settings_apply(out);
    StoredStores back;
    settings_capture(&back);
    if (!(back == out) || layout_get_byte(3) != static_cast<uint8_t>(out.layout[3] & 0xFF)) std::abort();
    return 0;
}
