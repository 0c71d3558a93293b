#include "gfx/draw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "gfx/blend.h"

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

void draw_line_aa(Pixel* s, int w, int h, float x0, float y0, float x1, float y1, Pixel c) {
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

    for (int p = first; p <= last; ++p) {
        const double pd = p;
        const double m = n_base + g * (pd - m0);
        // Beyond the minor edges by more than the cross-section: nothing visible.
        if (!(m >= -2.0 && m <= static_cast<double>(minor_size) + 1.0)) continue;
        const double kd = std::floor(m);
        const int k = static_cast<int>(kd);
        const float f = static_cast<float>((kd + 1.0) - m);  // share of the pixel on the k - 1 side
        float weight = 1.0f;
        if (pd == p_start) weight = c0;
        else if (pd == p_end) weight = c1;
        const int xa = steep ? k - 1 : p, ya = steep ? p : k - 1;
        const int xb = steep ? k : p, yb = steep ? p : k;
        const int xc = steep ? k + 1 : p, yc = steep ? p : k + 1;
        blend_at(s, w, h, xa, ya, c, weight * f);
        if (weight == 1.0f) set_at(s, w, h, xb, yb, c);
        else blend_at(s, w, h, xb, yb, c, weight);
        blend_at(s, w, h, xc, yc, c, weight * (1.0f - f));
    }
}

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
