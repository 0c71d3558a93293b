// One presentation with a menu open over the attitude page (render_frame):
// the INSTALL menu's title page, the field editor on its first slot, the
// transponder's SQUAWK entry, and the transponder control head that the
// attitude page shows without fields when the transponder is on serial 2;
// the demonstration flies beneath, so the page under the menu changes from
// frame to frame.
#include <benchmark/benchmark.h>

#include "host/app_init.h"

#include <vector>

#include "device/field_layouts.h"
#include "device/param_store.h"
#include "fields/field_editor.h"
#include "frame/display_filter.h"
#include "frame/page_framework.h"
#include "pages/page_manager.h"
#include "setup/installer_menu.h"
#include "setup/startup_screen.h"
#include "tests/support/frame_tick.h"
#include "xpdr/xpdr_control.h"

namespace {

enum Menu { INSTALL_MENU, FIELD_EDITOR, SQUAWK_ENTRY, CONTROL_HEAD };

void BM_RenderFrameMenu(benchmark::State& state)
{
    app_init_all();
    startup_screen_skip();
    param_set(PARAM_UNIT_FUNCTION, MODE_ATTITUDE);
    std::vector<Pixel> frame(SCREEN_PIXELS);
    render_frame(frame.data());
    switch (state.range(0)) {
    case INSTALL_MENU:
        installer_menu_open();
        break;
    case FIELD_EDITOR:
        field_editor_open();
        break;
    case SQUAWK_ENTRY:
        param_set(PARAM_SERIAL_2, 1);
        xpdr_page_open();
        break;
    case CONTROL_HEAD:
        param_set(PARAM_SERIAL_2, 1);
        field_layout_set_current(MODE_ATTITUDE, 3);  // the bare horizon: no fields
        break;
    }
    for (int i = 0; i < 3; ++i)
        render_frame(frame.data());
    for (auto _ : state) {
        world_step();  // the demonstration flies on beneath
        filter_bank_step();
        render_frame(frame.data());
        benchmark::DoNotOptimize(frame.data());
    }
    // Still open after the run: the frames measured were the menu's.
    const bool open[] = {installer_menu_active(), field_editor_active(), xpdr_page_is_open(),
                         !current_layout_has_fields()};
    state.counters["open"] = open[state.range(0)] ? 1 : 0;
}

} // namespace

// 0: INSTALL menu; 1: field editor; 2: SQUAWK entry; 3: transponder control head.
BENCHMARK(BM_RenderFrameMenu)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond)->Repetitions(9)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
