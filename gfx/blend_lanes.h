// The blending rule of colour_blend on eight pixels at once, in the
// processor's wide lanes: what the block blender and the turned pictures
// share. Only for code that has checked the processor has the lanes.
#pragma once

#include "gfx/pixel.h"

// Whether this processor has the wide lanes (AVX2), asked once by each
// drawing path as it picks its kernels; false on any other processor.
inline bool gfx_wide_lanes() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

// Eight pixels a step in single-precision lanes. The products are the same
// correctly rounded float products as the scalar rule; the sum is then taken
// error-free (TwoSum: s + e is exactly pa + pb), and truncation of the exact
// sum is trunc(s), less one when s is a whole number and e is negative. No
// fused multiply-adds: the intrinsics are used as written.
// One channel of eight pixels; a and b are the channel values as floats.
// The result is the exact truncation in the low byte of each lane. It cannot
// exceed 255 nor fall below 0: (1 - t) + t rounds to at most 1 + 2^-24.
__attribute__((target("avx2"))) inline __m256i blend_channel8(__m256 a, __m256 b, __m256 u, __m256 t) {
    const __m256 pa = _mm256_mul_ps(u, a);
    const __m256 pb = _mm256_mul_ps(t, b);
    const __m256 s = _mm256_add_ps(pa, pb);
    const __m256 bb = _mm256_sub_ps(s, pa);
    const __m256 e = _mm256_add_ps(_mm256_sub_ps(pa, _mm256_sub_ps(s, bb)), _mm256_sub_ps(pb, bb));
    const __m256i n = _mm256_cvttps_epi32(s);
    const __m256 whole = _mm256_cmp_ps(_mm256_cvtepi32_ps(n), s, _CMP_EQ_OQ);
    const __m256 below = _mm256_cmp_ps(e, _mm256_setzero_ps(), _CMP_LT_OQ);
    return _mm256_add_epi32(n, _mm256_castps_si256(_mm256_and_ps(whole, below)));  // adds -1 where both hold
}

// Channel c (0 blue .. 3 alpha) of eight pixels as floats.
__attribute__((target("avx2"))) inline __m256 channel8(__m256i px, __m256i pick) {
    return _mm256_cvtepi32_ps(_mm256_shuffle_epi8(px, pick));
}

// The byte shuffle that moves channel c (0 blue .. 2 red) of each pixel to
// the low byte of its lane.
__attribute__((target("avx2"))) inline __m256i channel_pick(char c) {
    const char z = -1;
    return _mm256_setr_epi8(c, z, z, z, static_cast<char>(c + 4), z, z, z, static_cast<char>(c + 8), z, z, z,
                            static_cast<char>(c + 12), z, z, z, c, z, z, z, static_cast<char>(c + 4), z, z, z,
                            static_cast<char>(c + 8), z, z, z, static_cast<char>(c + 12), z, z, z);
}

// Eight pixels from their four channels (one value of 0..255 a lane each).
__attribute__((target("avx2"))) inline __m256i pixels_from_channels(__m256i n0, __m256i n1, __m256i n2, __m256i n3) {
    const __m256i interleave = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12, 1, 5,
                                                9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    // Pack within each 128-bit half (c0 x4, c1 x4, c2 x4, c3 x4), then put
    // each pixel's four channels together.
    const __m256i bytes = _mm256_packus_epi16(_mm256_packus_epi32(n0, n1), _mm256_packus_epi32(n2, n3));
    return _mm256_shuffle_epi8(bytes, interleave);
}

// colour_blend (a, b, t) of eight pixel pairs, each with its own t (u is
// 1 - t, in single precision as the rule has it): all four channels.
__attribute__((target("avx2"))) inline __m256i colour_blend8(__m256i a, __m256i b, __m256 u, __m256 t) {
    const __m256i n0 = blend_channel8(channel8(a, channel_pick(0)), channel8(b, channel_pick(0)), u, t);
    const __m256i n1 = blend_channel8(channel8(a, channel_pick(1)), channel8(b, channel_pick(1)), u, t);
    const __m256i n2 = blend_channel8(channel8(a, channel_pick(2)), channel8(b, channel_pick(2)), u, t);
    const __m256i n3 = blend_channel8(_mm256_cvtepi32_ps(_mm256_srli_epi32(a, 24)),
                                      _mm256_cvtepi32_ps(_mm256_srli_epi32(b, 24)), u, t);
    return pixels_from_channels(n0, n1, n2, n3);
}
#endif
