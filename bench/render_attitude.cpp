// One presentation of the attitude page (render_frame in attitude mode with
// the factory field layout), flying the demonstration so that roll, pitch,
// ladder and labels change from frame to frame; and the attitude picture
// alone at a steep bank, where the sky fill walks the most rows.
#include <benchmark/benchmark.h>

#include "host/app_init.h"

#include <vector>

#include "device/controls.h"
#include "device/field_layouts.h"
#include "device/param_store.h"
#include "device/sim_devices.h"
#include "flightdata/alerts.h"
#include "flightdata/autopilot.h"
#include "flightdata/demo_data.h"
#include "frame/display_filter.h"
#include "frame/value_box.h"
#include "gfx/blend.h"
#include "gfx/sprites.h"
#include "pages/attitude.h"
#include "pages/overlay_timeout.h"
#include "pages/page_manager.h"
#include "pages/slip_indicator.h"
#include "setup/startup_screen.h"
#include "tests/support/frame_tick.h"

namespace {

void start_instrument(int32_t style)
{
    app_init_all();
    param_set(PARAM_UI_STYLE, style);
    startup_screen_skip();
}

// Presentations of the instrument as started: a few frames to settle, then
// one paint pass's filter step and one render per iteration.
void render_frames(benchmark::State& state)
{
    std::vector<Pixel> frame(SCREEN_PIXELS);
    for (int i = 0; i < 3; ++i)
        render_frame(frame.data());
    for (auto _ : state) {
        world_step();  // the demonstration flies on, as between the window's frames
        filter_bank_step();
        render_frame(frame.data());
        benchmark::DoNotOptimize(frame.data());
    }
}

void BM_RenderFrameAttitude(benchmark::State& state)
{
    start_instrument(static_cast<int32_t>(state.range(0)));
    render_frames(state);
}

// The page in the LEGACY style with one of its layouts: the bare horizon
// (layout 3, no fields, and without the transponder view) and the three
// factory layouts; layout 2 is the busiest, with the airspeed scale, the
// altitude box, the heading tape, the AOA gauge, the trend arc and four
// value fields.
void BM_RenderFrameAttitudeLayout(benchmark::State& state)
{
    start_instrument(UI_STYLE_LEGACY);
    param_set(PARAM_SERIAL_2, 0);
    field_layout_set_current(MODE_ATTITUDE, static_cast<int32_t>(state.range(0)));
    render_frames(state);
}

void BM_AttitudeDrawSteepBank(benchmark::State& state)
{
    start_instrument(UI_STYLE_LEGACY);
    AttitudeColours c;
    attitude_colours_for_style(UI_STYLE_LEGACY, &c);
    const AttitudeView v = attitude_view_make(static_cast<float>(state.range(0)), 10.0f, c);
    std::vector<Pixel> overlay(SCREEN_PIXELS), background(SCREEN_PIXELS);
    for (auto _ : state) {
        attitude_draw_view(overlay.data(), background.data(), v);
        benchmark::DoNotOptimize(background.data());
    }
}

} // namespace

// Styles 0 (with the shading picture), 1 and 2.
BENCHMARK(BM_RenderFrameAttitude)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_RenderFrameAttitudeLayout)->Arg(3)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_AttitudeDrawSteepBank)->Arg(5)->Arg(30)->Arg(60)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
