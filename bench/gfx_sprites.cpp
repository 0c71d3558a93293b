// Start-up decode of the sprite table and the rotated blits of the pages.
#include <benchmark/benchmark.h>

#include <vector>

#include "gfx/point_splat.h"
#include "gfx/sprites.h"

namespace {

// All 68 built-in pictures (on the start-up path).
void BM_SpritesLoad(benchmark::State& state)
{
    for (auto _ : state) {
        bool ok = sprites_load();
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_SpritesLoad)->Unit(benchmark::kMillisecond);

// One 32 by 32 picture (the waypoint star) turned 30 degrees, copied and blended.
void BM_DrawSpriteTransformed32(benchmark::State& state)
{
    sprites_load();
    const Sprite& star = sprite_get(SPRITE_STAR);
    std::vector<Pixel> layer(SCREEN_PIXELS, 0xFF203040);
    Transform2x2 t;
    transform_rotate(&t, 0.5235988f);
    const float opacity = state.range(0) ? 0.75f : 0.0f;
    for (auto _ : state) {
        draw_sprite_transformed_centred(layer.data(), SCREEN_W, SCREEN_H, star.pixels, star.width, star.height,
                                        160.0f, 120.0f, t, opacity);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawSpriteTransformed32)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A 16 by 16 traffic symbol turned 37 degrees (the traffic page draws up to
// a few dozen a frame).
void BM_DrawSymbolRotated16(benchmark::State& state)
{
    sprites_load();
    const Sprite& arrow = sprite_get(SPRITE_TRAFFIC_CHEVRON);
    std::vector<Pixel> layer(SCREEN_PIXELS, 0xFF203040);
    const SplatSurface s{layer.data(), SCREEN_W, SCREEN_H};
    const SymbolImage sym{arrow.pixels, arrow.width, arrow.height};
    for (auto _ : state) {
        bool drawn = draw_symbol_rotated(s, s, sym, 0xFF00FFFF, 160.0f, 120.0f, 37.0f);
        benchmark::DoNotOptimize(drawn);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawSymbolRotated16)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
