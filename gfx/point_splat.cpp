#include "gfx/point_splat.h"

#include <algorithm>
#include <array>
#include <cmath>

// The AVX2 paths are chosen at run time on x86; the SSE2 ones wherever the
// compiler offers SSE2 (WebAssembly's SIMD stands in for it in the page).
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZR_HAVE_X86 1
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "gfx/blend_lanes.h"
#include "util/trig.h"

namespace {

constexpr float PI_F = 3.1415927f;

int channel(Pixel p, int shift)
{
    return static_cast<int>((p >> shift) & 0xFF);
}

// The integer part of v, one lower for negative v (so -0.5 gives -1 and the
// fraction stays in 0..1), and the fraction.
void split(float v, int* i, float* f)
{
    int n = static_cast<int>(v);
    if (v < 0.0f)
        n -= 1;
    *i = n;
    *f = v - static_cast<float>(n);
}

// A weight of 0..1 in 16.16, truncated.
uint32_t fixed16(float w)
{
    if (!(w > 0.0f))
        return 0;
    return static_cast<uint32_t>(w * 65536.0f);
}

// The four bilinear weights of a point with fractions fx, fy, in the order
// (0, 0), (1, 0), (0, 1), (1, 1).
void weights(float fx, float fy, uint32_t out[4])
{
    const float fxy = fx * fy;
    out[0] = fixed16(1.0f - fx - (fy - fxy));
    out[1] = fixed16(fx - fxy);
    out[2] = fixed16(fy - fxy);
    out[3] = fixed16(fxy);
}

// Coordinates beyond this are far off any surface; they are not splatted so
// that no float is turned into an int it cannot fit.
bool reasonable(float x, float y)
{
    return std::fabs(x) < 1.0e6f && std::fabs(y) < 1.0e6f;
}

}  // namespace

namespace {

// Integer weighting of the splat primitives: each colour channel moves k/255
// of the way from under to colour; the alpha moves towards k itself.
Pixel mix_towards(Pixel under, Pixel colour, int k)
{
    Pixel out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int u = channel(under, shift);
        const int s = channel(colour, shift);
        out |= static_cast<Pixel>(u + k * (s - u) / 255) << shift;
    }
    const int a = channel(under, 24);
    out |= static_cast<Pixel>(a + k * (k - a) / 255) << 24;
    return out;
}

}  // namespace

Pixel blend_coverage(Pixel pixel, uint32_t weight, Pixel colour)
{
    const uint8_t k = static_cast<uint8_t>(((weight & 0xFFFFFFu) * (colour >> 24)) >> 16);
    if (k == 255)
        return colour | 0xFF000000u;
    if (k == 0)
        return pixel;
    return mix_towards(pixel, colour, k);
}

Pixel blend_alpha_byte(uint32_t a, Pixel colour, Pixel under)
{
    if (a == 0)
        return under;
    if (a >= 255 || (under >> 24) == 0)
        return ((a > 255 ? 255u : a) << 24) | (colour & 0xFFFFFFu);
    return mix_towards(under, colour, static_cast<int>(a));
}

namespace {

// The four pixels of a point one by one, those off the surface skipped.
void splat_each(const SplatSurface& s, int ix, int iy, const uint32_t w[4], Pixel colour)
{
    for (int n = 0; n < 4; ++n) {
        const int px = ix + (n & 1);
        const int py = iy + (n >> 1);
        if (px < 0 || py < 0 || px >= s.width || py >= s.height)
            continue;
        Pixel& p = s.pixels[px + s.width * py];
        p = blend_coverage(p, w[n], colour);
    }
}

#if defined(__SSE2__)
// u + k (t - u) / 255 in eight 16-bit lanes (two pixels' channels), the
// quotient truncated toward zero as in mix_towards: the magnitude k |t - u|
// is at most 255 x 255, and (p x 0x8081) >> 23 is p / 255 exactly for every
// p below 65536.
inline __m128i mix_lanes(__m128i u, __m128i t, __m128i k)
{
    const __m128i d = _mm_sub_epi16(t, u);
    const __m128i sign = _mm_srai_epi16(d, 15);
    const __m128i magnitude = _mm_sub_epi16(_mm_xor_si128(d, sign), sign);
    const __m128i p = _mm_mullo_epi16(magnitude, k);
    const __m128i q = _mm_srli_epi16(_mm_mulhi_epu16(p, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
    return _mm_add_epi16(u, _mm_sub_epi16(_mm_xor_si128(q, sign), sign));
}

// The four pixels of one splat (two on the row, two below), each moved k/255
// of the way towards the colour, its alpha towards k: blend_coverage in all
// four channels at once (k = 0 leaves a pixel, k = 255 gives the opaque
// colour, as the rule has it).
void splat_quad(Pixel* top, Pixel* bottom, const uint32_t k[4], Pixel colour)
{
    const __m128i zero = _mm_setzero_si128();
    // Pixel by pixel: the points of a line overlap by one pixel, and a wide
    // read across two earlier narrower writes would wait for both.
    const __m128i under = _mm_setr_epi32(static_cast<int>(top[0]), static_cast<int>(top[1]),
                                         static_cast<int>(bottom[0]), static_cast<int>(bottom[1]));
    const __m128i kv = _mm_setr_epi32(static_cast<int>(k[0]), static_cast<int>(k[1]), static_cast<int>(k[2]),
                                      static_cast<int>(k[3]));
    const __m128i target = _mm_or_si128(_mm_set1_epi32(static_cast<int>(colour & 0xFFFFFFu)), _mm_slli_epi32(kv, 24));
    const __m128i kk = _mm_or_si128(_mm_or_si128(kv, _mm_slli_epi32(kv, 8)),
                                    _mm_or_si128(_mm_slli_epi32(kv, 16), _mm_slli_epi32(kv, 24)));
    const __m128i lo = mix_lanes(_mm_unpacklo_epi8(under, zero), _mm_unpacklo_epi8(target, zero),
                                 _mm_unpacklo_epi8(kk, zero));
    const __m128i hi = mix_lanes(_mm_unpackhi_epi8(under, zero), _mm_unpackhi_epi8(target, zero),
                                 _mm_unpackhi_epi8(kk, zero));
    const __m128i out = _mm_packus_epi16(lo, hi);
    top[0] = static_cast<Pixel>(_mm_cvtsi128_si32(out));
    top[1] = static_cast<Pixel>(_mm_cvtsi128_si32(_mm_srli_si128(out, 4)));
    bottom[0] = static_cast<Pixel>(_mm_cvtsi128_si32(_mm_srli_si128(out, 8)));
    bottom[1] = static_cast<Pixel>(_mm_cvtsi128_si32(_mm_srli_si128(out, 12)));
}
#else
void splat_quad(Pixel* top, Pixel* bottom, const uint32_t k[4], Pixel colour)
{
    Pixel* const at[4] = {top, top + 1, bottom, bottom + 1};
    for (int n = 0; n < 4; ++n)
        *at[n] = k[n] == 0 ? *at[n] : mix_towards(*at[n], colour, static_cast<int>(k[n]));
}
#endif

// A point's pixel (ix, iy) and the 16.16 weights of it and the three
// pixels right of and below it; false for a point far off any surface.
bool place_point(float x, float y, int* ix, int* iy, uint32_t w[4])
{
    if (!reasonable(x, y))
        return false;
    float fx = 0.0f;
    float fy = 0.0f;
    split(x, ix, &fx);
    split(y, iy, &fy);
    weights(fx, fy, w);
    return true;
}

}  // namespace

void plot_point_reference(const SplatSurface& s, float x, float y, Pixel colour)
{
    int ix = 0;
    int iy = 0;
    uint32_t w[4];
    if (s.pixels != nullptr && place_point(x, y, &ix, &iy, w))
        splat_each(s, ix, iy, w, colour);
}

void plot_point(const SplatSurface& s, float x, float y, Pixel colour)
{
    int ix = 0;
    int iy = 0;
    uint32_t w[4];
    if (s.pixels == nullptr || !place_point(x, y, &ix, &iy, w))
        return;
    if (ix < 0 || iy < 0 || ix >= s.width - 1 || iy >= s.height - 1) {
        splat_each(s, ix, iy, w, colour);  // at the edge
        return;
    }
    // The weights as coverage bytes, as blend_coverage forms them.
    const uint32_t alpha = colour >> 24;
    uint32_t k[4];
    for (int n = 0; n < 4; ++n)
        k[n] = (((w[n] & 0xFFFFFFu) * alpha) >> 16) & 0xFFu;
    Pixel* top = s.pixels + ix + s.width * iy;
    splat_quad(top, top + s.width, k, colour);
}

namespace {

// The walks hand their points to a sink: the plain one plots each at once,
// the batched one places many together and then plots them in order.
struct PlainPoints {
    const SplatSurface& s;
    Pixel colour;
    void add(float x, float y) { plot_point_reference(s, x, y, colour); }
    void finish() {}
};

// The points of a batch placed: integer parts, 16.16 weights and, for the
// colour's alpha, the coverage bytes blend_coverage forms from them, as
// plot_point forms them one by one.
constexpr int POINT_BATCH = 64;
struct PlacedPoints {
    std::array<int32_t, POINT_BATCH> ix, iy;
    std::array<std::array<uint32_t, POINT_BATCH>, 4> w, k;
};

#if ZR_HAVE_X86
// Eight points at a time, with the single-precision steps of split and
// weights as written (no fused multiply-adds). Lanes of points too far off
// the surface get values that are never used.
__attribute__((target("avx2"))) void place_points_avx2(const float* xs, const float* ys, int n, uint32_t alpha,
                                                        PlacedPoints* p)
{
    const __m256 zero = _mm256_setzero_ps();
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 scale = _mm256_set1_ps(65536.0f);
    const __m256i low24 = _mm256_set1_epi32(0xFFFFFF);
    const __m256i alpha_v = _mm256_set1_epi32(static_cast<int>(alpha));
    const __m256i byte = _mm256_set1_epi32(0xFF);
    for (int i = 0; i < n; i += 8) {
        const __m256 x = _mm256_loadu_ps(xs + i);
        const __m256 y = _mm256_loadu_ps(ys + i);
        const __m256i ix = _mm256_add_epi32(_mm256_cvttps_epi32(x), _mm256_castps_si256(_mm256_cmp_ps(x, zero, _CMP_LT_OQ)));
        const __m256i iy = _mm256_add_epi32(_mm256_cvttps_epi32(y), _mm256_castps_si256(_mm256_cmp_ps(y, zero, _CMP_LT_OQ)));
        const __m256 fx = _mm256_sub_ps(x, _mm256_cvtepi32_ps(ix));
        const __m256 fy = _mm256_sub_ps(y, _mm256_cvtepi32_ps(iy));
        const __m256 fxy = _mm256_mul_ps(fx, fy);
        const __m256 wf[4] = {_mm256_sub_ps(_mm256_sub_ps(one, fx), _mm256_sub_ps(fy, fxy)), _mm256_sub_ps(fx, fxy),
                              _mm256_sub_ps(fy, fxy), fxy};
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p->ix.data() + i), ix);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p->iy.data() + i), iy);
        for (size_t c = 0; c < 4; ++c) {
            // fixed16: 0 unless the weight is above 0, else truncated.
            const __m256i w = _mm256_and_si256(_mm256_cvttps_epi32(_mm256_mul_ps(wf[c], scale)),
                                               _mm256_castps_si256(_mm256_cmp_ps(wf[c], zero, _CMP_GT_OQ)));
            const __m256i k =
                _mm256_and_si256(_mm256_srli_epi32(_mm256_mullo_epi32(_mm256_and_si256(w, low24), alpha_v), 16), byte);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p->w[c].data() + i), w);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p->k[c].data() + i), k);
        }
    }
}
#endif

// Plotted one by one with plot_point, where the processor lacks the wide
// lanes for placing them together.
struct SinglePoints {
    const SplatSurface& s;
    Pixel colour;
    void add(float x, float y) { plot_point(s, x, y, colour); }
    void finish() {}
};

const bool s_wide_lanes = gfx_wide_lanes();

#if ZR_HAVE_X86
// The faster sink: points gathered, placed a batch at a time, then plotted
// in the order they came (a point may cover pixels of the one before).
struct BatchedPoints {
    const SplatSurface& s;
    Pixel colour;
    // Eight more: the wide placer reads whole groups of eight.
    std::array<float, POINT_BATCH + 8> xs{}, ys{};
    int n = 0;

    void add(float x, float y)
    {
        xs[static_cast<size_t>(n)] = x;
        ys[static_cast<size_t>(n)] = y;
        if (++n == POINT_BATCH)
            finish();
    }

    void finish()
    {
        if (n == 0 || s.pixels == nullptr) {
            n = 0;
            return;
        }
        PlacedPoints p;
        place_points_avx2(xs.data(), ys.data(), n, colour >> 24, &p);
        for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
            if (!reasonable(xs[i], ys[i]))
                continue;
            const int ix = p.ix[i];
            const int iy = p.iy[i];
            if (ix < 0 || iy < 0 || ix >= s.width - 1 || iy >= s.height - 1) {
                const uint32_t w[4] = {p.w[0][i], p.w[1][i], p.w[2][i], p.w[3][i]};
                splat_each(s, ix, iy, w, colour);  // at the edge
                continue;
            }
            const uint32_t k[4] = {p.k[0][i], p.k[1][i], p.k[2][i], p.k[3][i]};
            Pixel* top = s.pixels + ix + s.width * iy;
            splat_quad(top, top + s.width, k, colour);
        }
        n = 0;
    }
};
#else
using BatchedPoints = SinglePoints;
#endif

template <typename Points>
void circle_walk(const SplatSurface& s, Pixel colour, float cx, float cy, float r)
{
    // Larger circles than this would take millions of steps and lie far
    // off the display anyway.
    if (!(r > 0.0f) || !(r < 1.0e4f))
        return;
    Points points{s, colour};
    const float step = 1.0f / (2.0f * r);
    for (float t = 0.0f; t <= PI_F; t += step) {
        const float px = cx + r * trig_cos(t);
        const float dy = r * trig_sin(t);
        points.add(px, cy + dy);
        points.add(px, cy - dy);
    }
    points.finish();
}

template <typename Points>
void line_walk(const SplatSurface& s, float x0, float y0, float x1, float y1, Pixel colour)
{
    const float a = trig_atan2(y1 - y0, x1 - x0);
    const float ux = trig_cos(a);
    const float uy = trig_sin(a);
    float x = x0;
    float y = y0;
    const float w = static_cast<float>(s.width);
    const float h = static_cast<float>(s.height);
    Points points{s, colour};
    // Unit steps: the walk leaves the surface after at most its width plus
    // height steps; the count is a guard against non-finite input only.
    for (int guard = 0; guard < 4 * (s.width + s.height) + 4; ++guard) {
        if (!(x < w && y >= 0.0f && y < h))
            break;
        if ((ux > 0.0f && x > x1) || (ux < 0.0f && x < x1))
            break;
        if ((uy > 0.0f && y > y1) || (uy < 0.0f && y < y1))
            break;
        points.add(x, y);
        x += ux;
        if (x < 0.0f)
            break;
        y += uy;
    }
    points.finish();
}

}  // namespace

void draw_point_circle(const SplatSurface& s, Pixel colour, float cx, float cy, float r)
{
    if (s_wide_lanes)
        circle_walk<BatchedPoints>(s, colour, cx, cy, r);
    else
        circle_walk<SinglePoints>(s, colour, cx, cy, r);
}

void draw_point_circle_reference(const SplatSurface& s, Pixel colour, float cx, float cy, float r)
{
    circle_walk<PlainPoints>(s, colour, cx, cy, r);
}

bool draw_point_line(const SplatSurface& s, float x0, float y0, float x1, float y1, Pixel colour)
{
    if (s_wide_lanes)
        line_walk<BatchedPoints>(s, x0, y0, x1, y1, colour);
    else
        line_walk<SinglePoints>(s, x0, y0, x1, y1, colour);
    return false;
}

bool draw_point_line_reference(const SplatSurface& s, float x0, float y0, float x1, float y1, Pixel colour)
{
    line_walk<PlainPoints>(s, x0, y0, x1, y1, colour);
    return false;
}

uint32_t sample_alpha(const SymbolImage& symbol, float x, float y)
{
    if (symbol.pixels == nullptr || !reasonable(x, y))
        return 0;
    int ix = 0;
    int iy = 0;
    float fx = 0.0f;
    float fy = 0.0f;
    split(x, &ix, &fx);
    split(y, &iy, &fy);
    uint32_t w[4];
    weights(fx, fy, w);
    uint32_t sum = 0;
    for (int n = 0; n < 4; ++n) {
        const int px = ix + (n & 1);
        const int py = iy + (n >> 1);
        if (px < 0 || py < 0 || px >= symbol.width || py >= symbol.height)
            continue;
        sum += w[n] * (symbol.pixels[px + symbol.width * py] >> 24);
    }
    return sum >> 16;
}

namespace {

// The turned symbol's box: the rotation's cosine and sine, the picture's
// size and the box's first column and row and its size. False when the
// input is unusable or the turned picture does not fit the surface (only
// its size counts here).
struct TurnedBox {
    float c = 1.0f, sn = 0.0f, w = 0.0f, h = 0.0f;
    float half_w = 0.0f, half_h = 0.0f;
    int i0 = 0, j0 = 0, cols = 0, rows = 0;
};

bool turned_box(const SplatSurface& s, const SplatSurface& under, const SymbolImage& symbol, float x, float y,
                float degrees, TurnedBox* b)
{
    (void)under;
    if (symbol.pixels == nullptr || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(degrees))
        return false;
    const float r = -degrees * PI_F / 180.0f;
    b->c = trig_cos(r);
    b->sn = trig_sin(r);
    b->w = static_cast<float>(symbol.width);
    b->h = static_cast<float>(symbol.height);
    const float W = std::fabs(b->c * b->w) + std::fabs(b->sn * b->h);
    const float H = std::fabs(b->sn * b->w) + std::fabs(b->c * b->h);
    b->half_w = W / 2.0f;
    b->half_h = H / 2.0f;
    if (W / 2.0f > x || x + W / 2.0f >= static_cast<float>(s.width) || H / 2.0f > y ||
        y + H / 2.0f >= static_cast<float>(s.height))
        return false;
    b->i0 = static_cast<int>(x - W / 2.0f);
    b->j0 = static_cast<int>(y - H / 2.0f);
    b->cols = static_cast<int>(std::ceil(W)) + 1;
    b->rows = static_cast<int>(std::ceil(H)) + 1;
    return true;
}

}  // namespace

bool draw_symbol_rotated_reference(const SplatSurface& s, const SplatSurface& under, const SymbolImage& symbol, Pixel colour,
                         float x, float y, float degrees)
{
    TurnedBox box;
    if (s.pixels == nullptr || under.pixels == nullptr || !turned_box(s, under, symbol, x, y, degrees, &box))
        return false;
    const float c = box.c, sn = box.sn, w = box.w, h = box.h;
    const int i0 = box.i0, j0 = box.j0, cols = box.cols, rows = box.rows;
    for (int j = j0; j < j0 + rows; ++j) {
        for (int i = i0; i < i0 + cols; ++i) {
            // The fit test allows the extra column and row to reach one
            // past the edge: those pixels are not drawn.
            if (i < 0 || j < 0 || i >= s.width || j >= s.height || i >= under.width || j >= under.height)
                continue;
            const float dx = static_cast<float>(i) - x;
            const float dy = static_cast<float>(j) - y;
            const float sx = w / 2.0f + c * dx - sn * dy;
            const float sy = h / 2.0f + sn * dx + c * dy;
            const uint32_t a = sample_alpha(symbol, sx, sy);
            const Pixel below = under.pixels[i + under.width * j];
            s.pixels[i + s.width * j] = blend_alpha_byte(a, colour, below);
        }
    }
    return true;
}

namespace {

// The largest symbol the fast path takes; a larger one goes the plain way.
constexpr int PLANE_MAX = 64;
constexpr int PLANE_STRIDE_MAX = PLANE_MAX + 2;

// The symbol's alpha bytes with a border of zeros one pixel wide, so that
// the four neighbours of any point the sample test lets through are read
// without a bounds test (a neighbour outside the picture reads 0, as in
// sample_alpha). The wide form reads the four neighbours of a position as
// one word: its own byte, the one right of it and the two below.
struct AlphaPlane {
    std::array<uint8_t, PLANE_STRIDE_MAX * PLANE_STRIDE_MAX> a;
    std::array<uint32_t, PLANE_STRIDE_MAX * PLANE_STRIDE_MAX> quad;
    int stride = 0;
};

void alpha_plane_fill(const SymbolImage& symbol, AlphaPlane* p, bool quads)
{
    // Locals, so that the byte stores cannot be taken to change them.
    const Pixel* src = symbol.pixels;
    const int w = symbol.width;
    const int h = symbol.height;
    const int stride = w + 2;
    uint8_t* dst = p->a.data();
    p->stride = stride;
    std::fill_n(dst, stride, uint8_t{0});
    std::fill_n(dst + (h + 1) * stride, stride, uint8_t{0});
    for (int y = 0; y < h; ++y) {
        uint8_t* line = dst + (y + 1) * stride;
        const Pixel* from = src + w * y;
        line[0] = 0;
        line[w + 1] = 0;
        for (int x = 0; x < w; ++x)
            line[x + 1] = static_cast<uint8_t>(from[x] >> 24);
    }
    if (!quads)
        return;
    // Positions of points with -1 < x < w and -1 < y < h: up to h rows and
    // w + 1 columns of the bordered plane.
    uint32_t* quad = p->quad.data();
    const int count = h * stride + w + 1;
    for (int n = 0; n < count; ++n)
        quad[n] = static_cast<uint32_t>(dst[n]) | static_cast<uint32_t>(dst[n + 1]) << 8 |
                  static_cast<uint32_t>(dst[n + stride]) << 16 | static_cast<uint32_t>(dst[n + stride + 1]) << 24;
}

// fixed16 without a branch on the value (the weights of a point on the
// picture are never NaN).
uint32_t fixed16_flat(float w) { return static_cast<uint32_t>(std::max(w, 0.0f) * 65536.0f); }

// sample_alpha at a point with -1 < x < width and -1 < y < height (exactly
// the points with a neighbour inside the picture; every other point is 0).
uint32_t plane_sample(const AlphaPlane& p, float x, float y)
{
    int ix = 0;
    int iy = 0;
    float fx = 0.0f;
    float fy = 0.0f;
    split(x, &ix, &fx);
    split(y, &iy, &fy);
    const uint8_t* q = p.a.data() + (iy + 1) * p.stride + (ix + 1);
    const float fxy = fx * fy;
    return (fixed16_flat(1.0f - fx - (fy - fxy)) * q[0] + fixed16_flat(fx - fxy) * q[1] +
            fixed16_flat(fy - fxy) * q[p.stride] + fixed16_flat(fxy) * q[p.stride + 1]) >>
           16;
}

// The columns of a row for which lo < a0 + k i < hi may hold, widened by a
// margin far above the float error of the per-pixel sums, so that every
// column the exact test lets through lies inside [*first, *last]. inv_k is
// 1 / k (unused when k is 0); the bounds are clamped far outside any
// surface before they become integers.
void span_of(double a0, double k, double inv_k, double lo, double hi, int* first, int* last)
{
    constexpr double MARGIN = 0.01;
    constexpr double FAR = 1.0e7;
    lo -= MARGIN;
    hi += MARGIN;
    if (k == 0.0) {
        if (!(a0 > lo && a0 < hi)) {
            *first = 1;
            *last = 0;
        }
        return;
    }
    double i_lo = (lo - a0) * inv_k;
    double i_hi = (hi - a0) * inv_k;
    if (k < 0.0)
        std::swap(i_lo, i_hi);
    i_lo = std::clamp(i_lo, -FAR, FAR);
    i_hi = std::clamp(i_hi, -FAR, FAR);
    int floor_lo = static_cast<int>(i_lo);
    floor_lo -= static_cast<double>(floor_lo) > i_lo ? 1 : 0;
    int ceil_hi = static_cast<int>(i_hi);
    ceil_hi += static_cast<double>(ceil_hi) < i_hi ? 1 : 0;
    *first = std::max(*first, floor_lo);
    *last = std::min(*last, ceil_hi);
}

// What every row of one turned symbol shares.
struct SymbolRows {
    const AlphaPlane* plane = nullptr;
    float c = 1.0f, sn = 0.0f, w = 0.0f, h = 0.0f, x = 0.0f;
};

// The two steps of a row: the alpha of columns first..last (dy below the
// centre) into alpha[0 .. last - first], written in whole groups of eight
// (the buffer has room); then count pixels from row blended with alpha.
struct SymbolKernels {
    void (*alpha_row)(uint8_t* alpha, int first, int last, float dy, const SymbolRows& r) = nullptr;
    void (*blend_row)(Pixel* row, const uint8_t* alpha, int count, Pixel colour) = nullptr;
    bool quads = false;  // the alpha step reads the plane's quads
};

// Room for one row's alpha: the widest row of the largest symbol, rounded
// up to the groups of eight of the wide form.
constexpr int ROW_ALPHA_MAX = 2 * PLANE_MAX + 16;

void symbol_alpha_row_portable(uint8_t* alpha, int first, int last, float dy, const SymbolRows& r)
{
    const float c = r.c, sn = r.sn, w = r.w, h = r.h;
    for (int i = first; i <= last; ++i) {
        const float dx = static_cast<float>(i) - r.x;
        const float sx = w / 2.0f + c * dx - sn * dy;
        const float sy = h / 2.0f + sn * dx + c * dy;
        const bool on = sx > -1.0f && sx < w && sy > -1.0f && sy < h;
        alpha[i - first] = on ? static_cast<uint8_t>(plane_sample(*r.plane, sx, sy)) : uint8_t{0};
    }
}

void symbol_blend_row_portable(Pixel* row, const uint8_t* alpha, int count, Pixel colour)
{
    for (int i = 0; i < count; ++i)
        if (alpha[i] != 0)
            row[i] = blend_alpha_byte(alpha[i], colour, row[i]);
}

#if ZR_HAVE_X86
// mix_lanes on sixteen 16-bit lanes (four pixels' channels).
__attribute__((target("avx2"))) inline __m256i mix_lanes8(__m256i u, __m256i t, __m256i k)
{
    const __m256i d = _mm256_sub_epi16(t, u);
    const __m256i sign = _mm256_srai_epi16(d, 15);
    const __m256i magnitude = _mm256_sub_epi16(_mm256_xor_si256(d, sign), sign);
    const __m256i p = _mm256_mullo_epi16(magnitude, k);
    const __m256i q = _mm256_srli_epi16(_mm256_mulhi_epu16(p, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
    return _mm256_add_epi16(u, _mm256_sub_epi16(_mm256_xor_si256(q, sign), sign));
}

// Eight columns a step: the source points, their integer parts and 16.16
// weights in float lanes with the same single-precision operations as the
// portable row (no fused multiply-adds), the four alpha bytes around each
// point read as one quad by a gather. Points off the picture count 0.
__attribute__((target("avx2"))) void symbol_alpha_row_avx2(uint8_t* alpha, int first, int last, float dy,
                                                            const SymbolRows& r)
{
    const __m256 c = _mm256_set1_ps(r.c);
    const __m256 sn = _mm256_set1_ps(r.sn);
    const __m256 w = _mm256_set1_ps(r.w);
    const __m256 h = _mm256_set1_ps(r.h);
    const __m256 half_w = _mm256_set1_ps(r.w / 2.0f);
    const __m256 half_h = _mm256_set1_ps(r.h / 2.0f);
    const __m256 sn_dy = _mm256_set1_ps(r.sn * dy);
    const __m256 c_dy = _mm256_set1_ps(r.c * dy);
    const __m256 centre_x = _mm256_set1_ps(r.x);
    const __m256 zero = _mm256_setzero_ps();
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 minus_one = _mm256_set1_ps(-1.0f);
    const __m256 scale = _mm256_set1_ps(65536.0f);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i one_i = _mm256_set1_epi32(1);
    const __m256i byte = _mm256_set1_epi32(0xFF);
    const __m256i stride = _mm256_set1_epi32(r.plane->stride);
    const int* quads = reinterpret_cast<const int*>(r.plane->quad.data());
    for (int i = first; i <= last; i += 8) {
        const __m256 dx = _mm256_sub_ps(_mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(i), lanes)), centre_x);
        const __m256 sx = _mm256_sub_ps(_mm256_add_ps(half_w, _mm256_mul_ps(c, dx)), sn_dy);
        const __m256 sy = _mm256_add_ps(_mm256_add_ps(half_h, _mm256_mul_ps(sn, dx)), c_dy);
        const __m256 on_x = _mm256_and_ps(_mm256_cmp_ps(sx, minus_one, _CMP_GT_OQ), _mm256_cmp_ps(sx, w, _CMP_LT_OQ));
        const __m256 on_y = _mm256_and_ps(_mm256_cmp_ps(sy, minus_one, _CMP_GT_OQ), _mm256_cmp_ps(sy, h, _CMP_LT_OQ));
        const __m256i on = _mm256_castps_si256(_mm256_and_ps(on_x, on_y));
        __m256i a = _mm256_setzero_si256();
        if (!_mm256_testz_si256(on, on)) {
            // Integer parts, one lower for negative values (the compare gives -1).
            const __m256i ix =
                _mm256_add_epi32(_mm256_cvttps_epi32(sx), _mm256_castps_si256(_mm256_cmp_ps(sx, zero, _CMP_LT_OQ)));
            const __m256i iy =
                _mm256_add_epi32(_mm256_cvttps_epi32(sy), _mm256_castps_si256(_mm256_cmp_ps(sy, zero, _CMP_LT_OQ)));
            const __m256 fx = _mm256_sub_ps(sx, _mm256_cvtepi32_ps(ix));
            const __m256 fy = _mm256_sub_ps(sy, _mm256_cvtepi32_ps(iy));
            const __m256 fxy = _mm256_mul_ps(fx, fy);
            const __m256i w0 = _mm256_cvttps_epi32(_mm256_mul_ps(
                _mm256_max_ps(_mm256_sub_ps(_mm256_sub_ps(one, fx), _mm256_sub_ps(fy, fxy)), zero), scale));
            const __m256i w1 = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_max_ps(_mm256_sub_ps(fx, fxy), zero), scale));
            const __m256i w2 = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_max_ps(_mm256_sub_ps(fy, fxy), zero), scale));
            const __m256i w3 = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_max_ps(fxy, zero), scale));
            // Points off the picture read the first quad, then count 0.
            const __m256i at = _mm256_and_si256(
                _mm256_add_epi32(_mm256_mullo_epi32(_mm256_add_epi32(iy, one_i), stride), _mm256_add_epi32(ix, one_i)),
                on);
            const __m256i q = _mm256_i32gather_epi32(quads, at, 4);
            const __m256i sum = _mm256_add_epi32(
                _mm256_add_epi32(_mm256_mullo_epi32(w0, _mm256_and_si256(q, byte)),
                                 _mm256_mullo_epi32(w1, _mm256_and_si256(_mm256_srli_epi32(q, 8), byte))),
                _mm256_add_epi32(_mm256_mullo_epi32(w2, _mm256_and_si256(_mm256_srli_epi32(q, 16), byte)),
                                 _mm256_mullo_epi32(w3, _mm256_srli_epi32(q, 24))));
            a = _mm256_and_si256(_mm256_srli_epi32(sum, 16), on);
        }
        // Eight bytes out (every value is at most 255).
        const __m128i words = _mm_packus_epi32(_mm256_castsi256_si128(a), _mm256_extracti128_si256(a, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(alpha + (i - first)), _mm_packus_epi16(words, words));
    }
}

// blend_alpha_byte on eight pixels a step, in 16-bit lanes: towards the
// colour with alpha a, by a/255; an under pixel with alpha 0 takes the
// colour with alpha a outright; alpha 0 leaves the pixel unwritten.
__attribute__((target("avx2"))) void symbol_blend_row_avx2(Pixel* row, const uint8_t* alpha, int count, Pixel colour)
{
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alpha_bits = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i rgb = _mm256_set1_epi32(static_cast<int>(colour & 0xFFFFFFu));
    const __m256i end = _mm256_set1_epi32(count);
    for (int i = 0; i < count; i += 8) {
        const __m256i live = _mm256_cmpgt_epi32(end, _mm256_add_epi32(_mm256_set1_epi32(i), lanes));
        const __m256i a = _mm256_and_si256(
            _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(alpha + i))), live);
        const __m256i drawn = _mm256_cmpgt_epi32(a, zero);
        if (_mm256_testz_si256(drawn, drawn))
            continue;
        const __m256i under = _mm256_maskload_epi32(reinterpret_cast<const int*>(row + i), live);
        const __m256i target = _mm256_or_si256(rgb, _mm256_slli_epi32(a, 24));
        const __m256i k = _mm256_or_si256(_mm256_or_si256(a, _mm256_slli_epi32(a, 8)),
                                          _mm256_or_si256(_mm256_slli_epi32(a, 16), _mm256_slli_epi32(a, 24)));
        const __m256i lo = mix_lanes8(_mm256_unpacklo_epi8(under, zero), _mm256_unpacklo_epi8(target, zero),
                                      _mm256_unpacklo_epi8(k, zero));
        const __m256i hi = mix_lanes8(_mm256_unpackhi_epi8(under, zero), _mm256_unpackhi_epi8(target, zero),
                                      _mm256_unpackhi_epi8(k, zero));
        const __m256i clear = _mm256_cmpeq_epi32(_mm256_and_si256(under, alpha_bits), zero);
        const __m256i out = _mm256_blendv_epi8(_mm256_packus_epi16(lo, hi), target, clear);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(row + i), drawn, out);
    }
}
#endif

constexpr SymbolKernels PORTABLE_KERNELS{symbol_alpha_row_portable, symbol_blend_row_portable, false};

SymbolKernels choose_symbol_kernels()
{
#if ZR_HAVE_X86
    if (gfx_wide_lanes())
        return SymbolKernels{symbol_alpha_row_avx2, symbol_blend_row_avx2, true};
#endif
    return PORTABLE_KERNELS;
}

const SymbolKernels s_kernels = choose_symbol_kernels();

// The turned symbol's rows one by one, as draw_symbol_rotated_reference
// visits them: each row's columns narrowed to those whose source point can
// touch the picture (the others get alpha 0, which leaves a pixel of the
// same surface as it is), handed to row_done (surface row, the box's first
// and last column on the surface, the narrowed first and last column, their
// alpha). False when the symbol does not fit.
template <typename RowDone>
bool symbol_rows(const SplatSurface& s, const SplatSurface& under, const SymbolImage& symbol, float x, float y,
                 float degrees, const SymbolKernels& kernels, RowDone row_done)
{
    TurnedBox box;
    if (!turned_box(s, under, symbol, x, y, degrees, &box))
        return false;
    AlphaPlane plane;
    alpha_plane_fill(symbol, &plane, kernels.quads);
    const SymbolRows shared{&plane, box.c, box.sn, box.w, box.h, x};
    const double cd = box.c, sd = box.sn, xd = x;
    const double inv_c = cd != 0.0 ? 1.0 / cd : 0.0;
    const double inv_s = sd != 0.0 ? 1.0 / sd : 0.0;
    // The fit test allows the extra column and row to reach one past the
    // edge: those pixels are not drawn.
    const int i_end = std::min({box.i0 + box.cols, s.width, under.width});
    const int j_end = std::min({box.j0 + box.rows, s.height, under.height});
    std::array<uint8_t, ROW_ALPHA_MAX> alpha;
    for (int j = std::max(box.j0, 0); j < j_end; ++j) {
        const float dy = static_cast<float>(j) - y;
        const int box_first = std::max(box.i0, 0);
        const int box_last = i_end - 1;
        int first = box_first;
        int last = box_last;
        // Source column w/2 + c (i - x) - sn dy, row h/2 + sn (i - x) + c dy.
        const double dyd = dy;
        span_of(box.w / 2.0 - cd * xd - sd * dyd, cd, inv_c, -1.0, box.w, &first, &last);
        span_of(box.h / 2.0 - sd * xd + cd * dyd, sd, inv_s, -1.0, box.h, &first, &last);
        if (first <= last)
            kernels.alpha_row(alpha.data(), first, last, dy, shared);
        row_done(j, box_first, box_last, first, last, alpha.data());
    }
    return true;
}

// The sizes the fast path takes: the plane's limit, and one surface read
// with two widths goes the plain way.
bool fast_path_takes(const SplatSurface& s, const SplatSurface& under, const SymbolImage& symbol)
{
    const bool aliased = s.pixels == under.pixels && s.width != under.width;
    return s.pixels != nullptr && under.pixels != nullptr && symbol.width <= PLANE_MAX && symbol.height <= PLANE_MAX && symbol.width > 0 && symbol.height > 0 &&
           !aliased;
}

// The same pixels as draw_symbol_rotated_reference, found faster.
bool symbol_rotated_fast(const SplatSurface& s, const SplatSurface& under, const SymbolImage& symbol, Pixel colour,
                         float x, float y, float degrees, const SymbolKernels& kernels)
{
    if (!fast_path_takes(s, under, symbol))
        return draw_symbol_rotated_reference(s, under, symbol, colour, x, y, degrees);
    const bool same = s.pixels == under.pixels;
    return symbol_rows(s, under, symbol, x, y, degrees, kernels,
                       [&](int j, int box_first, int box_last, int first, int last, const uint8_t* alpha) {
                           Pixel* row = s.pixels + s.width * j;
                           if (!same) {
                               // Another surface under: the row's part of the box
                               // is copied from it, then drawn on.
                               const Pixel* from = under.pixels + under.width * j;
                               std::copy(from + box_first, from + box_last + 1, row + box_first);
                           }
                           if (first <= last)
                               kernels.blend_row(row + first, alpha, last - first + 1, colour);
                       });
}

}  // namespace

bool draw_symbol_rotated(const SplatSurface& s, const SplatSurface& under, const SymbolImage& symbol, Pixel colour,
                         float x, float y, float degrees)
{
    return symbol_rotated_fast(s, under, symbol, colour, x, y, degrees, s_kernels);
}

bool draw_symbol_rotated_portable(const SplatSurface& s, const SplatSurface& under, const SymbolImage& symbol,
                                  Pixel colour, float x, float y, float degrees)
{
    return symbol_rotated_fast(s, under, symbol, colour, x, y, degrees, PORTABLE_KERNELS);
}

bool symbol_turn(int32_t surface_width, int32_t surface_height, const SymbolImage& symbol, float x, float y,
                 float degrees, TurnedSymbol* out)
{
    if (symbol.width > PLANE_MAX || symbol.height > PLANE_MAX || symbol.width <= 0 || symbol.height <= 0)
        return false;
    // Only the surface's size is used: nothing is drawn here.
    const SplatSurface s{nullptr, surface_width, surface_height};
    TurnedSymbol t;
    t.surface_width = surface_width;
    t.surface_height = surface_height;
    bool too_large = false;
    t.fits = symbol_rows(s, s, symbol, x, y, degrees, s_kernels,
                         [&](int j, int box_first, int box_last, int first, int last, const uint8_t* alpha) {
                             if (t.rows == 0) {
                                 t.left = box_first;
                                 t.top = j;
                             }
                             const int r = t.rows++;
                             if (r >= TURNED_SYMBOL_SIDE || box_last - box_first + 1 > TURNED_SYMBOL_SIDE) {
                                 too_large = true;
                                 return;
                             }
                             // Only the columns with coverage are kept.
                             int lo = 0;
                             int hi = last - first;
                             while (lo <= hi && alpha[lo] == 0)
                                 ++lo;
                             while (hi >= lo && alpha[hi] == 0)
                                 --hi;
                             if (lo > hi)
                                 return;
                             const int from = first + lo - t.left;
                             t.first[static_cast<size_t>(r)] = static_cast<uint8_t>(from);
                             t.count[static_cast<size_t>(r)] = static_cast<uint8_t>(hi - lo + 1);
                             std::copy(alpha + lo, alpha + hi + 1,
                                       t.alpha.begin() + TURNED_SYMBOL_SIDE * r + from);
                         });
    if (too_large)
        return false;
    TurnedBox box;
    if (t.fits && turned_box(s, s, symbol, x, y, degrees, &box)) {
        t.centre_x = x;
        t.centre_y = y;
        t.half_width = box.half_w;
        t.half_height = box.half_h;
    }
    *out = t;
    return true;
}

bool turned_symbol_draw(const SplatSurface& s, const TurnedSymbol& t, Pixel colour)
{
    if (!t.fits || s.pixels == nullptr || s.width != t.surface_width || s.height != t.surface_height)
        return false;
    for (int r = 0; r < t.rows; ++r) {
        const int count = t.count[static_cast<size_t>(r)];
        if (count == 0)
            continue;
        const int from = t.first[static_cast<size_t>(r)];
        Pixel* row = s.pixels + s.width * (t.top + r) + t.left + from;
        s_kernels.blend_row(row, t.alpha.data() + TURNED_SYMBOL_SIDE * r + from, count, colour);
    }
    return true;
}

bool turned_symbol_draw_at(const SplatSurface& s, const TurnedSymbol& t, int32_t x, int32_t y, Pixel colour)
{
    if (!t.fits || s.pixels == nullptr || t.centre_x != std::trunc(t.centre_x) || t.centre_y != std::trunc(t.centre_y))
        return false;
    // The fit test of draw_symbol_rotated at the new centre.
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    if (t.half_width > fx || fx + t.half_width >= static_cast<float>(s.width) || t.half_height > fy ||
        fy + t.half_height >= static_cast<float>(s.height))
        return false;
    const int32_t dx = x - static_cast<int32_t>(t.centre_x);
    const int32_t dy = y - static_cast<int32_t>(t.centre_y);
    for (int r = 0; r < t.rows; ++r) {
        const int count = t.count[static_cast<size_t>(r)];
        const int j = t.top + dy + r;
        // The box's extra row and column may reach one past the edge: not drawn.
        if (count == 0 || j < 0 || j >= s.height)
            continue;
        const int from = t.first[static_cast<size_t>(r)];
        const int i = t.left + dx + from;
        const int n = std::min(count, s.width - i);
        if (i < 0 || n <= 0)
            continue;
        s_kernels.blend_row(s.pixels + s.width * j + i, t.alpha.data() + TURNED_SYMBOL_SIDE * r + from, n, colour);
    }
    return true;
}
