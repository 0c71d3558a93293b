#include "gfx/draw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "gfx/blend.h"
#include "gfx/blend_lanes.h"

namespace {

inline bool on_surface(int w, int h, int x, int y) { return x >= 0 && x < w && y >= 0 && y < h; }

// put_pixel and get_pixel in one, without the calls: nothing happens off
// the surface.
inline void blend_at(Pixel* s, int w, int h, int x, int y, Pixel c, float t) {
    if (!(t > 0.0f)) return;  // weight 0 leaves the pixel as it is
    if (!on_surface(w, h, x, y)) return;
    Pixel& p = s[x + w * y];
    p = colour_blend(p, c, t);
}

inline void set_at(Pixel* s, int w, int h, int x, int y, Pixel c) {
    if (on_surface(w, h, x, y)) s[x + w * y] = c;
}

}  // namespace

void draw_hline(Pixel* s, int w, int h, int x0, int x1, int y, Pixel c) {
    // The clamps are to the display's 320 by 240, not to the surface passed:
    // a span above the display is drawn on its top row, one below on its
    // bottom row. A smaller surface is clipped in addition, so nothing lands
    // outside it.
    x0 = std::clamp(x0, 0, SCREEN_W - 1);
    x1 = std::clamp(x1, 0, SCREEN_W - 1);
    y = std::clamp(y, 0, SCREEN_H - 1);
    if (x0 > x1 || y >= h) return;
    x1 = std::min(x1, w - 1);
    Pixel* row = s + static_cast<std::ptrdiff_t>(w) * y;
    for (int x = x0; x <= x1; ++x) row[x] = c;
}

void fill_rect(Pixel* s, int w, int h, int x0, int y0, int x1, int y1, Pixel c) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    // Only the part inside the surface is visited, so huge rectangles cost
    // no more than the surface.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, w);
    y1 = std::min(y1, h);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) put_pixel_unclipped(s, w, x, y, c);
}

void fill_circle(Pixel* s, int w, int h, int cx, int cy, int r, Pixel c) {
    if (r < 0 || w <= 0 || h <= 0) return;
    const int64_t r2 = static_cast<int64_t>(r) * r;
    // Rows and columns are taken in 64 bits and limited to the surface, so a
    // huge radius or a centre far off the surface neither overflows nor spins.
    const int64_t j_lo = std::max<int64_t>(-r, -static_cast<int64_t>(cy));
    const int64_t j_hi = std::min<int64_t>(r, static_cast<int64_t>(h) - 1 - cy);
    for (int64_t j = j_lo; j <= j_hi; ++j) {
        const int64_t rest = r2 - j * j;
        // Largest a with a*a <= rest.
        int64_t a = static_cast<int64_t>(std::sqrt(static_cast<double>(rest)));
        while (a * a > rest) --a;
        while ((a + 1) * (a + 1) <= rest) ++a;
        const int64_t x_lo = std::max<int64_t>(static_cast<int64_t>(cx) - a, 0);
        const int64_t x_hi = std::min<int64_t>(static_cast<int64_t>(cx) + a, w - 1);
        const int y = static_cast<int>(cy + j);
        for (int64_t x = x_lo; x <= x_hi; ++x) put_pixel_unclipped(s, w, static_cast<int>(x), y, c);
    }
}

namespace {

// What every step of one line shares (see draw_line_aa).
struct LineSteps {
    bool steep;
    double g, m0, n_base, p_start, p_end;
    float c0, c1;
    int minor_size;
};

// One step at major position p: its three pixels across the line.
inline void line_step(Pixel* s, int w, int h, const LineSteps& l, int p, Pixel c) {
    const double pd = p;
    const double m = l.n_base + l.g * (pd - l.m0);
    // Beyond the minor edges by more than the cross-section: nothing visible.
    if (!(m >= -2.0 && m <= static_cast<double>(l.minor_size) + 1.0)) return;
    const double kd = std::floor(m);
    const int k = static_cast<int>(kd);
    const float f = static_cast<float>((kd + 1.0) - m);  // share of the pixel on the k - 1 side
    float weight = 1.0f;
    if (pd == l.p_start) weight = l.c0;
    else if (pd == l.p_end) weight = l.c1;
    const bool steep = l.steep;
    const int xa = steep ? k - 1 : p, ya = steep ? p : k - 1;
    const int xb = steep ? k : p, yb = steep ? p : k;
    const int xc = steep ? k + 1 : p, yc = steep ? p : k + 1;
    blend_at(s, w, h, xa, ya, c, weight * f);
    if (weight == 1.0f) set_at(s, w, h, xb, yb, c);
    else blend_at(s, w, h, xb, yb, c, weight);
    blend_at(s, w, h, xc, yc, c, weight * (1.0f - f));
}

void line_steps_plain(Pixel* s, int w, int h, const LineSteps& l, int first, int last, Pixel c) {
    for (int p = first; p <= last; ++p) line_step(s, w, h, l, p, c);
}

#if defined(__x86_64__) || defined(__i386__)
// Four steps at a time, where all twelve of their pixels are on the surface
// and none is an end position: the minor positions in double lanes as the
// plain step has them, the pixels on either side blended in eight lanes by
// the exact rule (a weight of 0 gives the pixel back unchanged, so those
// need not be left out), the middle ones set. The steps of one line never
// share a pixel: each has a major position of its own.
__attribute__((target("avx2"))) void line_steps_avx2(Pixel* s, int w, int h, const LineSteps& l, int first, int last,
                                                     Pixel c) {
    const int major_size = l.steep ? h : w;
    // The end positions (far off the surface for a line that is) have
    // weights of their own: the plain step takes them.
    const double start = std::clamp(l.p_start, first - 1.0, last + 1.0);
    const double end = std::clamp(l.p_end, first - 1.0, last + 1.0);
    const int inner_first = std::max({first, static_cast<int>(start) + 1, 0});
    const int inner_last = std::min({last, static_cast<int>(end) - 1, major_size - 1});
    int p = first;
    for (; p < inner_first && p <= last; ++p) line_step(s, w, h, l, p, c);
    const __m256d g = _mm256_set1_pd(l.g);
    const __m256d m0 = _mm256_set1_pd(l.m0);
    const __m256d n_base = _mm256_set1_pd(l.n_base);
    const __m256d one_d = _mm256_set1_pd(1.0);
    // All three pixels inside the surface: k - 1 >= 0 and k + 1 < minor size.
    const __m256d k_lo = _mm256_set1_pd(1.0);
    const __m256d k_hi = _mm256_set1_pd(static_cast<double>(l.minor_size) - 2.0);
    const __m256i colour = _mm256_set1_epi32(static_cast<int>(c));
    const __m128i offsets = _mm_setr_epi32(0, 1, 2, 3);
    // Pixel index of (major p, minor k): steep lines have the minor
    // coordinate across a row.
    const int major_stride = l.steep ? w : 1;
    const int minor_stride = l.steep ? 1 : w;
    for (; p + 3 <= inner_last; p += 4) {
        const __m128i pi = _mm_add_epi32(_mm_set1_epi32(p), offsets);
        const __m256d m = _mm256_add_pd(n_base, _mm256_mul_pd(g, _mm256_sub_pd(_mm256_cvtepi32_pd(pi), m0)));
        const __m256d kd = _mm256_floor_pd(m);
        const __m256d inside = _mm256_and_pd(_mm256_cmp_pd(kd, k_lo, _CMP_GE_OQ), _mm256_cmp_pd(kd, k_hi, _CMP_LE_OQ));
        if (_mm256_movemask_pd(inside) != 0xF) {
            for (int q = p; q < p + 4; ++q) line_step(s, w, h, l, q, c);
            continue;
        }
        const __m128 f = _mm256_cvtpd_ps(_mm256_sub_pd(_mm256_add_pd(kd, one_d), m));
        const __m128i k = _mm256_cvttpd_epi32(kd);
        const __m128i base = _mm_add_epi32(_mm_mullo_epi32(pi, _mm_set1_epi32(major_stride)),
                                           _mm_mullo_epi32(k, _mm_set1_epi32(minor_stride)));
        const __m128i side = _mm_set1_epi32(minor_stride);
        // Lanes 0-3 the pixels on the k - 1 side (weight f), 4-7 those on
        // the k + 1 side (weight 1 - f).
        const __m256i at = _mm256_set_m128i(_mm_add_epi32(base, side), _mm_sub_epi32(base, side));
        const __m256 t = _mm256_set_m128(_mm_sub_ps(_mm_set1_ps(1.0f), f), f);
        const __m256 u = _mm256_sub_ps(_mm256_set1_ps(1.0f), t);
        const __m256i under = _mm256_i32gather_epi32(reinterpret_cast<const int*>(s), at, 4);
        const __m256i out = colour_blend8(under, colour, u, t);
        alignas(32) int32_t index[8];
        alignas(32) Pixel value[8];
        alignas(16) int32_t middle[4];
        _mm256_store_si256(reinterpret_cast<__m256i*>(index), at);
        _mm256_store_si256(reinterpret_cast<__m256i*>(value), out);
        _mm_store_si128(reinterpret_cast<__m128i*>(middle), base);
        for (int n = 0; n < 8; ++n) s[index[n]] = value[n];
        for (int n = 0; n < 4; ++n) s[middle[n]] = c;
    }
    for (; p <= last; ++p) line_step(s, w, h, l, p, c);
}

using LineStepsFn = void (*)(Pixel*, int, int, const LineSteps&, int, int, Pixel);

LineStepsFn choose_line_steps() {
    return gfx_wide_lanes() ? line_steps_avx2 : line_steps_plain;
}
#else
using LineStepsFn = void (*)(Pixel*, int, int, const LineSteps&, int, int, Pixel);
LineStepsFn choose_line_steps() { return line_steps_plain; }
#endif

const LineStepsFn s_line_steps = choose_line_steps();

void line_aa(Pixel* s, int w, int h, float x0, float y0, float x1, float y1, Pixel c, LineStepsFn steps);

}  // namespace

void draw_line_aa(Pixel* s, int w, int h, float x0, float y0, float x1, float y1, Pixel c) {
    line_aa(s, w, h, x0, y0, x1, y1, c, s_line_steps);
}

void draw_line_aa_reference(Pixel* s, int w, int h, float x0, float y0, float x1, float y1, Pixel c) {
    line_aa(s, w, h, x0, y0, x1, y1, c, line_steps_plain);
}

namespace {

void line_aa(Pixel* s, int w, int h, float x0, float y0, float x1, float y1, Pixel c, LineStepsFn steps) {
    // A non-finite end point has no line to draw.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;

    // Work along the major axis (M) with the minor one (N) across it.
    const bool steep = std::fabs(y1 - y0) > std::fabs(x1 - x0);
    float m0 = x0, n0 = y0, m1 = x1, n1 = y1;
    if (steep) {
        std::swap(m0, n0);
        std::swap(m1, n1);
    }
    if (m0 > m1) {
        std::swap(m0, m1);
        std::swap(n0, n1);
    }
    // Differences, gradient and positions across the line in double, so that
    // end points far off the surface still put the visible part in its place.
    const double dm = static_cast<double>(m1) - m0;
    const double g = dm > 0.0 ? (static_cast<double>(n1) - n0) / dm : 0.0;
    const int major_size = steep ? h : w;
    const int minor_size = steep ? w : h;

    // The line is drawn as if every minor coordinate were lowered by the
    // fractional part of the start's minor coordinate; positions are whole
    // pixels from the start's. Floor rather than truncation toward zero, so
    // that coordinates just below 0 give weights within 0..1 as well.
    const double p_start = std::floor(static_cast<double>(m0));
    const double p_end = std::floor(static_cast<double>(m1)) + 1.0;  // the position after the last interior one
    const float c0 = static_cast<float>(1.0 - (m0 - p_start));        // coverage of the start position
    const float c1 = static_cast<float>(m1 - std::floor(static_cast<double>(m1)));  // coverage of the end position
    const double n_base = std::floor(static_cast<double>(n0));

    // Cheap pre-clip of the major range: from one before the surface to one
    // past it. Everything else is dropped by the clipped pixel accessors.
    const double lo = std::max(p_start, -1.0);
    const double hi = std::min(p_end, static_cast<double>(major_size));
    if (!(lo <= hi)) return;
    const int first = static_cast<int>(lo);
    const int last = static_cast<int>(hi);
    const LineSteps l{steep, g, static_cast<double>(m0), n_base, p_start, p_end, c0, c1, minor_size};
    steps(s, w, h, l, first, last, c);
}

}  // namespace

bool clip_line(float& x0, float& y0, float& x1, float& y1, float xmin, float xmax, float ymax, float ymin) {
    // Double precision keeps the differences of any two finite floats finite.
    const double ax = x0, ay = y0, bx = x1, by = y1;
    const double dx = bx - ax, dy = by - ay;
    if (!std::isfinite(dx) || !std::isfinite(dy)) return false;  // NaN or infinite end points
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - xmin, xmax - ax, ay - ymin, ymax - ay};
    double t0 = 0.0, t1 = 1.0;
    for (int i = 0; i < 4; ++i) {
        if (std::isnan(q[i])) return false;  // NaN window edge
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;  // parallel to this edge and outside it
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0.0) {
            if (r > t1) return false;
            if (r > t0) t0 = r;
        } else {
            if (r < t0) return false;
            if (r < t1) t1 = r;
        }
    }
    auto onto = [&](double x, double y, float& ox, float& oy) {
        // Rounding may leave a moved point a hair outside; put it on the edge.
        ox = static_cast<float>(std::clamp(x, static_cast<double>(xmin), static_cast<double>(xmax)));
        oy = static_cast<float>(std::clamp(y, static_cast<double>(ymin), static_cast<double>(ymax)));
    };
    float nx0 = x0, ny0 = y0, nx1 = x1, ny1 = y1;
    if (t0 > 0.0) onto(ax + t0 * dx, ay + t0 * dy, nx0, ny0);
    if (t1 < 1.0) onto(ax + t1 * dx, ay + t1 * dy, nx1, ny1);
    x0 = nx0;
    y0 = ny0;
    x1 = nx1;
    y1 = ny1;
    return true;
}

bool square_visible(float cx, float cy, int xmin, int xmax, int ymin, int ymax, int size) {
    const int half = size / 2;
    // Truncated like an integer conversion, but kept in double so that NaN or
    // a huge centre compares as invisible instead of overflowing.
    const double left = std::trunc(static_cast<double>(cx - static_cast<float>(half)));
    const double top = std::trunc(static_cast<double>(cy - static_cast<float>(half)));
    return left + size >= xmin && left <= xmax && top <= ymax && top + size >= ymin;
}
