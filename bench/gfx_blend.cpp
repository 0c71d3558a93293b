// The frame composition blend beside a plain copy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "gfx/blend.h"

namespace {

struct Frames {
    std::vector<Pixel> image, under, dst;
    explicit Frames(int opaque_percent, int transparent_percent) : image(SCREEN_PIXELS), under(SCREEN_PIXELS), dst(SCREEN_PIXELS) {
        std::mt19937 rng(7);
        for (int i = 0; i < SCREEN_PIXELS; ++i) {
            const int r = static_cast<int>(rng() % 100);
            const uint32_t alpha = r < opaque_percent ? 255u : r < opaque_percent + transparent_percent ? 0u : rng() & 0xFF;
            image[i] = alpha << 24 | (rng() & 0xFFFFFF);
            under[i] = rng() | 0xFF000000u;
        }
    }
};

void BM_BlendFrameMixedAlpha(benchmark::State& state) {
    Frames f(0, 0);  // every pixel a real blend: the worst case
    for (auto _ : state) {
        gfx_blend_block(f.dst.data(), f.image.data(), f.under.data(), SCREEN_W, SCREEN_H, 0, 0, SCREEN_W, SCREEN_H);
        benchmark::DoNotOptimize(f.dst.data());
    }
    state.SetBytesProcessed(state.iterations() * SCREEN_PIXELS * 4);
}

void BM_BlendFrameOverlayLike(benchmark::State& state) {
    // An overlay layer as pages draw it: rows of runs, mostly empty, solid
    // symbols and scales, anti-aliased edges of one to three pixels.
    Frames f(0, 0);
    std::mt19937 rng(11);
    for (int i = 0; i < SCREEN_PIXELS;) {
        const int kind = static_cast<int>(rng() % 100);
        const int len = kind < 10 ? 1 + static_cast<int>(rng() % 3) : 8 + static_cast<int>(rng() % 56);
        for (int k = 0; k < len && i < SCREEN_PIXELS; ++k, ++i) {
            const uint32_t alpha = kind < 10 ? rng() & 0xFF : kind < 80 ? 0u : 255u;
            f.image[i] = alpha << 24 | (rng() & 0xFFFFFF);
        }
    }
    for (auto _ : state) {
        gfx_blend_block(f.dst.data(), f.image.data(), f.under.data(), SCREEN_W, SCREEN_H, 0, 0, SCREEN_W, SCREEN_H);
        benchmark::DoNotOptimize(f.dst.data());
    }
    state.SetBytesProcessed(state.iterations() * SCREEN_PIXELS * 4);
}

void BM_BlendFrameReferenceLoop(benchmark::State& state) {
    Frames f(0, 0);
    for (auto _ : state) {
        gfx_blend_row_reference(f.dst.data(), f.image.data(), f.under.data(), SCREEN_PIXELS);
        benchmark::DoNotOptimize(f.dst.data());
    }
    state.SetBytesProcessed(state.iterations() * SCREEN_PIXELS * 4);
}

void BM_CopyFrameMemcpy(benchmark::State& state) {
    Frames f(0, 0);
    for (auto _ : state) {
        std::memcpy(f.dst.data(), f.image.data(), SCREEN_PIXELS * sizeof(Pixel));
        benchmark::DoNotOptimize(f.dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * SCREEN_PIXELS * 4);
}

}  // namespace

BENCHMARK(BM_CopyFrameMemcpy);
BENCHMARK(BM_BlendFrameMixedAlpha);
BENCHMARK(BM_BlendFrameOverlayLike);
BENCHMARK(BM_BlendFrameReferenceLoop);
BENCHMARK_MAIN();
