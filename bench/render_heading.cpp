// One presentation of the heading page (render_frame in display mode 1) for
// each of its three presentations, flying the demonstration route so that
// the rose turns, the course and the waypoint move from frame to frame; and
// the heading tape alone. Counters: the picture builds during the timed
// frames (0: the pictures are made on a colour-scheme change only).
#include <benchmark/benchmark.h>

#include <vector>

#include "device/field_layouts.h"
#include "device/param_store.h"
#include "device/sim_devices.h"
#include "frame/display_filter.h"
#include "gfx/blend.h"
#include "host/app_init.h"
#include "nav/compass_rose.h"
#include "nav/heading_page.h"
#include "nav/hsi_arc.h"
#include "pages/page_manager.h"
#include "setup/startup_screen.h"
#include "tests/support/frame_tick.h"

namespace {

uint32_t picture_builds()
{
    return heading_page_state().builds + heading_tape_state().builds + heading_label_builds() +
           hsi_arc_picture_builds();
}

void BM_RenderFrameHeading(benchmark::State& state)
{
    app_init_all();
    startup_screen_skip();
    param_set(PARAM_UNIT_FUNCTION, 1);
    // Layouts 0, 1 and 2 show the rose, the HSI and the arc.
    field_layout_set_current(MODE_HEADING, static_cast<int32_t>(state.range(0)));
    std::vector<Pixel> frame(SCREEN_PIXELS);
    for (int i = 0; i < 3; ++i)
        render_frame(frame.data());
    const uint32_t builds = picture_builds();
    int32_t turn = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i)
            filter_bank_step();
        world_step();  // the demonstration route flies on
        dev_heading_adjust((++turn % 7) - 3);  // the gyro wanders, the rose turns
        render_frame(frame.data());
        benchmark::DoNotOptimize(frame.data());
    }
    state.counters["picture_builds"] = static_cast<double>(picture_builds() - builds);
}

void BM_HeadingTape(benchmark::State& state)
{
    app_init_all();
    startup_screen_skip();
    const int32_t gps_mode = static_cast<int32_t>(state.range(0));
    int32_t turn = 0;
    for (auto _ : state) {
        filter_bank_step();
        dev_heading_adjust((++turn % 7) - 3);
        heading_tape_draw(gfx_overlay_layer(), gfx_background_layer(), gps_mode);
        benchmark::DoNotOptimize(gfx_overlay_layer());
    }
}

} // namespace

// Presentations 0 rose, 1 HSI, 2 arc.
BENCHMARK(BM_RenderFrameHeading)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->Repetitions(9)
    ->ReportAggregatesOnly(true);
// Tape modes 0 DG HDG, 1 GPS TRK.
BENCHMARK(BM_HeadingTape)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
