// The display rectangle of the window image per presentation, as the host
// composes it with the real bezel and mask: at full light (AUTO brightness)
// and dimmed by the backlight at MANUAL level 10, the factory level; and the
// backlight table made once per change of the level.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "device/backlight.h"
#include "host/window/bezel.h"
#include "host/window/builtin_art.h"
#include "host/window/compositor.h"

namespace {

struct Art {
    std::vector<Pixel> bezel, mask, frame, window;
    ComposePlan plan{};
    Art() {
        std::string error;
        builtin_art_load(&bezel, &mask, &error);
        frame.resize(SCREEN_PIXELS);
        for (int i = 0; i < SCREEN_PIXELS; ++i) frame[i] = 0xFF000000u | (static_cast<uint32_t>(i) * 2654435761u);
        window.resize(WINDOW_W * WINDOW_H);
        compose_window_static(bezel.data(), window.data());
        compose_plan_make(mask.data(), bezel.data(), &plan);
    }
};

void compose(benchmark::State& state, int32_t level, bool manual) {
    Art art;
    backlight_init();
    backlight_set(!manual, level);
    BacklightTable light;
    backlight_table_make(backlight_percent(), &light);
    for (auto _ : state) {
        compose_window_display_planned(art.frame.data(), art.mask.data(), art.bezel.data(), art.plan,
                                       art.window.data(), &light);
        benchmark::DoNotOptimize(art.window.data());
        benchmark::ClobberMemory();
    }
}

void BM_ComposeFullLight(benchmark::State& state) { compose(state, 10, false); }
void BM_ComposeDimmed(benchmark::State& state) { compose(state, 10, true); }

void BM_BacklightTable(benchmark::State& state) {
    BacklightTable t;
    int32_t percent = 0;
    for (auto _ : state) {
        backlight_table_make(percent, &t);
        percent = (percent + 1) % 100;
        benchmark::DoNotOptimize(t.channel);
    }
}

}  // namespace

BENCHMARK(BM_ComposeFullLight);
BENCHMARK(BM_ComposeDimmed);
BENCHMARK(BM_BacklightTable);
BENCHMARK_MAIN();
