// The whole link receive path on untrusted bytes: transport stream, GDL90
// framing, CRC, dispatch, report decoding and the traffic store behind it,
// with once-per-second aging and the transmit task in between. After every
// chunk the store's lists must still be consistent.
//
// The first byte picks the mode: even, the rest is the raw byte stream; odd,
// the rest is a list of messages (a length byte, then that many bytes), each
// given its correct CRC and framed, so that the fuzzer reaches the decoders
// and the store instead of stopping at the CRC check.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "device/param_store.h"
#include "device/sim_devices.h"
#include "link/frame_parser.h"
#include "link/gdl90_framing.h"
#include "link/gdl90_reports.h"
#include "link/link_messages.h"
#include "traffic/traffic_store.h"

namespace {

const uint8_t* g_data = nullptr;
size_t g_left = 0;

void check_store() {
    if (!traffic_store_consistent()) std::abort();
}

}  // namespace

void dev_link_read_byte(int, uint8_t* byte, int* count) {
    if (g_left == 0) {
        *count = 0;
        return;
    }
    *byte = *g_data++;
    --g_left;
    *count = 1;
}

bool dev_link_write(int, const uint8_t*, size_t) { return true; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = [] {
        param_load_defaults();
        dev_init();
        return true;
    }();
    (void)once;
    link_frame_reset_all();
    link_messages_init();
    link_receive_init();
    report_decoder_init();
    if (size == 0) return 0;
    const bool messages = data[0] & 1;
    ++data;
    --size;
    std::vector<uint8_t> built;
    if (messages) {
        size_t i = 0;
        while (i < size) {
            const size_t n = data[i++];
            std::vector<uint8_t> m(data + i, data + i + (n < size - i ? n : size - i));
            i += m.size();
            m.resize(m.size() + 2);
            if (m.size() < 3) continue;
            gdl90_crc_append(m.data(), m.size());
            built.push_back(GDL90_FLAG);
            for (uint8_t b : m) {
                if (b == GDL90_FLAG || b == GDL90_ESCAPE) {
                    built.push_back(GDL90_ESCAPE);
                    built.push_back(b ^ 0x20);
                } else {
                    built.push_back(b);
                }
            }
            built.push_back(GDL90_FLAG);
        }
        data = built.data();
        size = built.size();
    }
    // Chunks of up to 1 kB per 20 ms tick; every chunk is followed by a second tick.
    while (size > 0) {
        const size_t n = size < 1024 ? size : 1024;
        g_data = data;
        g_left = n;
        link_receive_task();
        data += n;
        size -= n;
        traffic_tick_request();
        link_transmit_task();
        link_receive_task();
        check_store();
    }
    return 0;
}
