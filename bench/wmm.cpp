// One evaluation of the magnetic model, set-up from the coefficient table
// included, as the link does it for every ownship or GPS message.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "flightdata/wmm.h"

static void BM_WmmPoint(benchmark::State& state) {
    // A few positions, so the compiler cannot fold one fixed call.
    static const float positions[][2] = {{47.5f, -122.3f}, {-13.0f, -59.0f}, {80.0f, 0.0f}, {0.0f, 120.0f}};
    int i = 0;
    for (auto _ : state) {
        const float* p = positions[i++ & 3];
        WmmResult r = wmm_point(p[0], p[1], 2022.5f);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_WmmPoint);

static void BM_WmmDeclination(benchmark::State& state) {
    int32_t lat = 475000000;
    for (auto _ : state) {
        float d = wmm_declination_deg(lat, -1223000000, 1500.0f, 2022.5f);
        benchmark::DoNotOptimize(d);
        lat ^= 1;
    }
}
BENCHMARK(BM_WmmDeclination);

BENCHMARK_MAIN();
