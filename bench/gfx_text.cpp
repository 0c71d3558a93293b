// Text and line drawing costs: a typical value-box label and a 100-pixel
// anti-aliased line on the overlay layer.
#include <benchmark/benchmark.h>

#include "gfx/blend.h"
#include "gfx/draw.h"
#include "gfx/font.h"

namespace {

void BM_Label8Font6(benchmark::State& state) {
    Pixel* layer = gfx_overlay_layer();
    gfx_clear(layer);
    // Drawn over itself: the pixels under the glyphs vary, the slower case.
    for (auto _ : state) {
        draw_text(layer, SCREEN_W, SCREEN_H, 6, 120, 110, COLOUR_WHITE, "ALT 4500");
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Label8Font6);

// As the pages draw it: onto overlay pixels cleared for the frame (the
// clearing of the label's 80 by 20 area is included).
void BM_Label8Font6OnClearedOverlay(benchmark::State& state) {
    Pixel* layer = gfx_overlay_layer();
    gfx_clear(layer);
    for (auto _ : state) {
        gfx_fill_rect(layer, 120, 110, 80, 20, 0x00000000);
        draw_text(layer, SCREEN_W, SCREEN_H, 6, 120, 110, COLOUR_WHITE, "ALT 4500");
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Label8Font6OnClearedOverlay);

void BM_Label8Font6Centred(benchmark::State& state) {
    Pixel* layer = gfx_overlay_layer();
    gfx_clear(layer);
    for (auto _ : state) {
        draw_text_centred(layer, SCREEN_W, SCREEN_H, 6, 160, 120, COLOUR_WHITE, "{29.92 }");
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Label8Font6Centred);

void BM_LineAA100(benchmark::State& state) {
    Pixel* layer = gfx_overlay_layer();
    gfx_clear(layer);
    // 100 pixels long at about 37 degrees: 80 across, 60 down.
    for (auto _ : state) {
        draw_line_aa(layer, SCREEN_W, SCREEN_H, 100.3f, 90.6f, 180.3f, 150.6f, COLOUR_YELLOW);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LineAA100);

void BM_LineAA100Horizontal(benchmark::State& state) {
    Pixel* layer = gfx_overlay_layer();
    gfx_clear(layer);
    for (auto _ : state) {
        draw_line_aa(layer, SCREEN_W, SCREEN_H, 100.0f, 120.5f, 200.0f, 120.5f, COLOUR_YELLOW);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LineAA100Horizontal);

}  // namespace

BENCHMARK_MAIN();
