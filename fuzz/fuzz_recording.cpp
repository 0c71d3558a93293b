// A recording's loader from arbitrary bytes, twice: the bytes as a file
// (almost always refused at a checksum), and the bytes as a sequence of
// records (kind, length, payload) framed with good checksums, so the fuzzer
// reaches the decoding of every kind (seeds/recording/short_run.framed is a
// real recording in that form). Every record found lies inside the
// buffer; a recording that checks out loads for a replay, and the replay
// hands out its calls and data without reading outside it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/recording/recording_format.h"
#include "host/recording/replay.h"

namespace {

void check(const std::vector<uint8_t>& bytes) {
    const RecordingScan scan = recording_scan(bytes.data(), bytes.size());
    for (const Record& r : scan.records)
        if (r.data_offset > bytes.size() || r.data_size > bytes.size() - r.data_offset) std::abort();
    std::string error;
    const bool loaded = replay_load_bytes(bytes, true, &error);
    if ((scan.outcome == RecordingCheck::Ok) && !loaded) std::abort();
    if (!loaded) return;
    Record call;
    const uint8_t* data = nullptr;
    size_t size = 0;
    uint32_t address = 0, length = 0;
    uint16_t port = 0;
    volatile uint8_t sink = 0;
    for (int guard = 0; guard < 100000; ++guard) {
        while (replay_take_link(&data, &size, &address, &port) || replay_take_gps(&data, &size) ||
               replay_take_flight(&data, &size, &length, &address, &port) || replay_take_link_send_failed()) {
            for (size_t i = 0; i < size; ++i) sink = sink + data[i];
            size = 0;
        }
        replay_pause();
        if (!replay_next_call(&call)) break;
    }
    replay_close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    check(std::vector<uint8_t>(data, data + size));
    // The same bytes as records with good checksums.
    std::vector<uint8_t> framed;
    recording_begin(&framed);
    size_t pos = 0;
    while (pos + 2 <= size) {
        const auto kind = static_cast<RecordKind>(data[pos]);
        const size_t len = std::min<size_t>(data[pos + 1], size - pos - 2);
        record_append_bytes(&framed, kind, data + pos + 2, len);
        pos += 2 + len;
    }
    check(framed);
    return 0;
}
