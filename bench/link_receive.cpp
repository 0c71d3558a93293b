// Traffic reports through the full receive path (byte port, framing, CRC,
// dispatch, decoding, merge into the store) with 200 active targets and a
// valid ownship, so every report also recomputes a distance.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "device/param_store.h"
#include "device/sim_devices.h"
#include "link/frame_parser.h"
#include "link/gdl90_framing.h"
#include "link/gdl90_reports.h"
#include "link/link_messages.h"
#include "tools/zrlink_sim/gdl90_encode.h"
#include "traffic/traffic_store.h"

namespace {

const uint8_t* g_data = nullptr;
size_t g_left = 0;

// Reports of 200 aircraft around the ownship, several rounds with moving positions.
std::vector<uint8_t> traffic_stream(int aircraft, int rounds) {
    std::vector<uint8_t> s;
    for (int r = 0; r < rounds; ++r) {
        for (int i = 0; i < aircraft; ++i) {
            gdl90enc::Report rep;
            rep.address = 0xA00000 + static_cast<uint32_t>(i);
            rep.lat_deg = 35.0 + 0.01 * (i % 20) + 0.0001 * r;
            rep.lon_deg = -106.6 + 0.01 * (i / 20) + 0.0001 * r;
            rep.altitude_ft = 5000 + 100 * (i % 40);
            rep.speed_kt = 100 + i;
            rep.vs_fpm = (i % 3 - 1) * 640;
            rep.track_deg = (i * 37 + r) % 360;
            std::snprintf(rep.callsign, sizeof rep.callsign, "ZR%04d", i);
            const auto f = gdl90enc::frame(gdl90enc::report(rep));
            s.insert(s.end(), f.begin(), f.end());
        }
    }
    return s;
}

void setup_store() {
    param_load_defaults();
    dev_init();
    link_frame_reset_all();
    link_messages_init();
    link_receive_init();
    report_decoder_init();
    gdl90enc::Report own;
    own.id = 10;
    own.address = 0xC0FFEE;
    own.lat_deg = 35.05;
    own.lon_deg = -106.5;
    own.speed_kt = 120;
    own.track_deg = 90;
    const auto m = gdl90enc::report(own);
    link_message_dispatch(m.data(), m.size());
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

static void BM_TrafficReportsFullPath(benchmark::State& state) {
    constexpr int kAircraft = 200, kRounds = 20;
    const std::vector<uint8_t> stream = traffic_stream(kAircraft, kRounds);
    setup_store();
    for (auto _ : state) {
        g_data = stream.data();
        g_left = stream.size();
        while (g_left > 0) link_receive_task();
    }
    if (traffic_store().active_count != kAircraft) state.SkipWithError("store does not hold 200 targets");
    state.SetItemsProcessed(state.iterations() * kAircraft * kRounds);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(stream.size()));
}
BENCHMARK(BM_TrafficReportsFullPath)->Unit(benchmark::kMicrosecond);

// New aircraft into a full store: every report evicts the farthest target.
static void BM_TrafficReportsEvicting(benchmark::State& state) {
    const std::vector<uint8_t> first = traffic_stream(200, 1);
    std::vector<uint8_t> more;
    for (int i = 0; i < 2000; ++i) {
        gdl90enc::Report rep;
        rep.address = 0xB00000 + static_cast<uint32_t>(i);
        rep.lat_deg = 35.05 + 0.0001 * (i % 100);
        rep.lon_deg = -106.5;
        rep.altitude_ft = 6000;
        const auto f = gdl90enc::frame(gdl90enc::report(rep));
        more.insert(more.end(), f.begin(), f.end());
    }
    for (auto _ : state) {
        state.PauseTiming();
        setup_store();
        g_data = first.data();
        g_left = first.size();
        while (g_left > 0) link_receive_task();
        state.ResumeTiming();
        g_data = more.data();
        g_left = more.size();
        while (g_left > 0) link_receive_task();
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_TrafficReportsEvicting)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
