// The instrument's own sine, cosine and arc tangent against the C library's,
// over the angles a frame turns its symbols by: what a call costs.
#include <benchmark/benchmark.h>

#include <cmath>

#include "util/trig.h"

namespace {

constexpr int ANGLES = 1024;

template <float (*F)(float)>
void unary(benchmark::State& state) {
    float x[ANGLES];
    for (int i = 0; i < ANGLES; ++i) x[i] = -7.0f + 14.0f * static_cast<float>(i) / ANGLES;
    for (auto _ : state)
        for (float v : x) benchmark::DoNotOptimize(F(v));
    state.SetItemsProcessed(state.iterations() * ANGLES);
}

template <float (*F)(float, float)>
void binary(benchmark::State& state) {
    float x[ANGLES];
    for (int i = 0; i < ANGLES; ++i) x[i] = -7.0f + 14.0f * static_cast<float>(i) / ANGLES;
    for (auto _ : state)
        for (float v : x) benchmark::DoNotOptimize(F(v, 3.0f - v));
    state.SetItemsProcessed(state.iterations() * ANGLES);
}

float libc_sin(float x) { return std::sin(x); }
float libc_cos(float x) { return std::cos(x); }
float libc_atan2(float y, float x) { return std::atan2(y, x); }
float own_sin(float x) { return trig_sin(x); }
float own_cos(float x) { return trig_cos(x); }
float own_atan2(float y, float x) { return trig_atan2(y, x); }

BENCHMARK(unary<own_sin>)->Name("BM_Sin/own");
BENCHMARK(unary<libc_sin>)->Name("BM_Sin/libc");
BENCHMARK(unary<own_cos>)->Name("BM_Cos/own");
BENCHMARK(unary<libc_cos>)->Name("BM_Cos/libc");
BENCHMARK(binary<own_atan2>)->Name("BM_Atan2/own");
BENCHMARK(binary<libc_atan2>)->Name("BM_Atan2/libc");

}  // namespace

BENCHMARK_MAIN();
