#include "gfx/point_splat.h"

#include <algorithm>
#include <array>
#include <cmath>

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

void plot_point(const SplatSurface& s, float x, float y, Pixel colour)
{
    if (s.pixels == nullptr || !reasonable(x, y))
        return;
    int ix = 0;
    int iy = 0;
    float fx = 0.0f;
    float fy = 0.0f;
    split(x, &ix, &fx);
    split(y, &iy, &fy);
    uint32_t w[4];
    weights(fx, fy, w);
    for (int n = 0; n < 4; ++n) {
        const int px = ix + (n & 1);
        const int py = iy + (n >> 1);
        if (px < 0 || py < 0 || px >= s.width || py >= s.height)
            continue;
        Pixel& p = s.pixels[px + s.width * py];
        p = blend_coverage(p, w[n], colour);
    }
}

void draw_point_circle(const SplatSurface& s, Pixel colour, float cx, float cy, float r)
{
    // Larger circles than this would take millions of steps and lie far
    // off the display anyway.
    if (!(r > 0.0f) || !(r < 1.0e4f))
        return;
    const float step = 1.0f / (2.0f * r);
    for (float t = 0.0f; t <= PI_F; t += step) {
        const float px = cx + r * std::cos(t);
        const float dy = r * std::sin(t);
        plot_point(s, px, cy + dy, colour);
        plot_point(s, px, cy - dy, colour);
    }
}

bool draw_point_line(const SplatSurface& s, float x0, float y0, float x1, float y1, Pixel colour)
{
    const float a = std::atan2(y1 - y0, x1 - x0);
    const float ux = std::cos(a);
    const float uy = std::sin(a);
    float x = x0;
    float y = y0;
    const float w = static_cast<float>(s.width);
    const float h = static_cast<float>(s.height);
    // Unit steps: the walk leaves the surface after at most its width plus
    // height steps; the count is a guard against non-finite input only.
    for (int guard = 0; guard < 4 * (s.width + s.height) + 4; ++guard) {
        if (!(x < w && y >= 0.0f && y < h))
            break;
        if ((ux > 0.0f && x > x1) || (ux < 0.0f && x < x1))
            break;
        if ((uy > 0.0f && y > y1) || (uy < 0.0f && y < y1))
            break;
        plot_point(s, x, y, colour);
        x += ux;
        if (x < 0.0f)
            break;
        y += uy;
    }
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
// input is unusable or the turned picture does not fit the surface.
struct TurnedBox {
    float c = 1.0f, sn = 0.0f, w = 0.0f, h = 0.0f;
    int i0 = 0, j0 = 0, cols = 0, rows = 0;
};

bool turned_box(const SplatSurface& s, const SplatSurface& under, const SymbolImage& symbol, float x, float y,
                float degrees, TurnedBox* b)
{
    if (s.pixels == nullptr || under.pixels == nullptr || symbol.pixels == nullptr)
        return false;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(degrees))
        return false;
    const float r = -degrees * PI_F / 180.0f;
    b->c = std::cos(r);
    b->sn = std::sin(r);
    b->w = static_cast<float>(symbol.width);
    b->h = static_cast<float>(symbol.height);
    const float W = std::fabs(b->c * b->w) + std::fabs(b->sn * b->h);
    const float H = std::fabs(b->sn * b->w) + std::fabs(b->c * b->h);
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
    if (!turned_box(s, under, symbol, x, y, degrees, &box))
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

// The symbol's alpha bytes with a border of zeros one pixel wide, so that
// the four neighbours of any point the sample test lets through are read
// without a bounds test (a neighbour outside the picture reads 0, as in
// sample_alpha).
struct AlphaPlane {
    std::array<uint8_t, (PLANE_MAX + 2) * (PLANE_MAX + 2)> a;
    int stride = 0;
};

void alpha_plane_fill(const SymbolImage& symbol, AlphaPlane* p)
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
// column the exact test lets through lies inside [*first, *last].
void span_of(double a0, double k, double lo, double hi, int* first, int* last)
{
    constexpr double MARGIN = 0.01;
    lo -= MARGIN;
    hi += MARGIN;
    if (k == 0.0) {
        if (!(a0 > lo && a0 < hi)) {
            *first = 1;
            *last = 0;
        }
        return;
    }
    double i_lo = (lo - a0) / k;
    double i_hi = (hi - a0) / k;
    if (k < 0.0)
        std::swap(i_lo, i_hi);
    *first = std::max(*first, static_cast<int>(std::floor(i_lo)));
    *last = std::min(*last, static_cast<int>(std::ceil(i_hi)));
}

}  // namespace

// The same pixels as draw_symbol_rotated_reference, found faster: each row
// visits only the columns whose source point can touch the picture (the
// others get alpha 0, which leaves a pixel of the same surface as it is),
// and samples the alpha through a bordered plane.
bool draw_symbol_rotated(const SplatSurface& s, const SplatSurface& under, const SymbolImage& symbol, Pixel colour,
                         float x, float y, float degrees)
{
    // Large symbols, and one surface read with two widths, go the plain way.
    const bool aliased = s.pixels == under.pixels && s.width != under.width;
    if (symbol.width > PLANE_MAX || symbol.height > PLANE_MAX || symbol.width <= 0 || symbol.height <= 0 || aliased)
        return draw_symbol_rotated_reference(s, under, symbol, colour, x, y, degrees);
    TurnedBox box;
    if (!turned_box(s, under, symbol, x, y, degrees, &box))
        return false;
    const float c = box.c, sn = box.sn, w = box.w, h = box.h;
    const int i0 = box.i0, j0 = box.j0, cols = box.cols, rows = box.rows;
    AlphaPlane plane;
    alpha_plane_fill(symbol, &plane);
    const bool same = s.pixels == under.pixels;
    // The fit test allows the extra column and row to reach one past the
    // edge: those pixels are not drawn.
    const int i_end = std::min({i0 + cols, s.width, under.width});
    const int j_end = std::min({j0 + rows, s.height, under.height});
    for (int j = std::max(j0, 0); j < j_end; ++j) {
        const float dy = static_cast<float>(j) - y;
        int first = std::max(i0, 0);
        int last = i_end - 1;
        if (!same) {
            // Another surface under: the row is copied from it, then drawn on.
            for (int i = first; i <= last; ++i)
                s.pixels[i + s.width * j] = under.pixels[i + under.width * j];
        }
        // Source column w/2 + c (i - x) - sn dy, row h/2 + sn (i - x) + c dy.
        const double cd = c, sd = sn, xd = x, dyd = dy;
        span_of(w / 2.0 - cd * xd - sd * dyd, cd, -1.0, w, &first, &last);
        span_of(h / 2.0 - sd * xd + cd * dyd, sd, -1.0, h, &first, &last);
        Pixel* row = s.pixels + s.width * j;
        for (int i = first; i <= last; ++i) {
            const float dx = static_cast<float>(i) - x;
            const float sx = w / 2.0f + c * dx - sn * dy;
            const float sy = h / 2.0f + sn * dx + c * dy;
            if (!(sx > -1.0f && sx < w && sy > -1.0f && sy < h))
                continue;
            const uint32_t a = plane_sample(plane, sx, sy);
            if (a != 0)
                row[i] = blend_alpha_byte(a, colour, row[i]);
        }
    }
    return true;
}

