// One presentation of the traffic page (render_frame in display mode 4)
// with a full store: 200 targets within the 15 nm range, climbing, level and
// descending, above and below, with tags, trend arrows and vectors; the
// same in the selection mode, where the band and the highlight join in;
// and the same with the own aircraft turning a degree every frame, so that
// every target moves on the display and no symbol is drawn where it was
// (between two link reports the picture stands still: the first two).
#include <benchmark/benchmark.h>

#include "host/app_init.h"

#include <vector>

#include "device/param_store.h"
#include "frame/display_filter.h"
#include "frame/page_framework.h"
#include "nav/traffic_page.h"
#include "pages/page_manager.h"
#include "setup/startup_screen.h"
#include "tests/support/traffic_scene.h"

namespace {

// A fixed scatter: the same scene on every run.
struct Lcg {
    uint32_t s = 12345;
    double next() {
        s = s * 1664525u + 1013904223u;
        return static_cast<double>(s >> 8) / 16777216.0;
    }
};

scene::Own own_aircraft()
{
    scene::Own own;
    own.track_deg = 30;
    return own;
}

void full_scene()
{
    app_init_all();
    startup_screen_skip();
    param_set(PARAM_UNIT_FUNCTION, MODE_TRAFFIC);
    param_set(PARAM_DEMO_MODE, 0);
    scene::ownship(own_aircraft());
    Lcg rng;
    for (int i = 0; i < TRAFFIC_POOL_SIZE; ++i) {
        scene::Target t;
        t.address = 0xA00000u + static_cast<uint32_t>(i);
        // Within 14 nm in a square around the ownship, inside the range ring.
        do {
            t.north_nm = rng.next() * 28.0 - 14.0;
            t.east_nm = rng.next() * 28.0 - 14.0;
        } while (t.north_nm * t.north_nm + t.east_nm * t.east_nm > 14.0 * 14.0);
        t.relative_alt_ft = static_cast<int32_t>(rng.next() * 5000.0) - 2500;
        t.track_deg = static_cast<int16_t>(rng.next() * 360.0);
        t.vs_fpm = static_cast<int16_t>(rng.next() * 3000.0 - 1500.0);
        t.speed_kt = 60 + static_cast<int32_t>(rng.next() * 300.0);
        t.callsign = "BENCH01";
        scene::target(t);
    }
}

void BM_RenderFrameTraffic(benchmark::State& state)
{
    full_scene();
    std::vector<Pixel> frame(SCREEN_PIXELS);
    render_frame(frame.data());
    if (state.range(0) == 1) {
        traffic_page_handle(EV_KNOB_PUSH);
        traffic_page_handle(EV_KNOB_RIGHT);
    }
    for (int i = 0; i < 3; ++i)
        render_frame(frame.data());
    const bool turning = state.range(0) == 2;
    scene::Own own = own_aircraft();
    for (auto _ : state) {
        if (turning) {
            own.track_deg = static_cast<int16_t>((own.track_deg + 1) % 360);
            scene::ownship(own);
        }
        filter_bank_step();
        render_frame(frame.data());
        benchmark::DoNotOptimize(frame.data());
    }
    state.counters["shown"] = traffic_page_state().shown_count;
    state.counters["in_store"] = traffic_store().active_count;
}

} // namespace

// 0: the picture with its scale legend; 1: selection mode with a target
// selected; 2: the own aircraft turning.
BENCHMARK(BM_RenderFrameTraffic)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->Repetitions(9)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
