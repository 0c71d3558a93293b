#include "host/window/window_scale.h"

#include <algorithm>
#include <cstdint>

namespace {

// Source position of a window column or row in 1/256 bezel pixels, for the
// pixel centres: (i + 0.5) * full / size - 0.5, clamped at the picture's edge.
int32_t source_position(int i, int size, int full) {
    const int64_t pos = ((2 * static_cast<int64_t>(i) + 1) * full * 256 / size - 256) / 2;
    return static_cast<int32_t>(std::clamp<int64_t>(pos, 0, static_cast<int64_t>(full - 1) * 256));
}

}  // namespace

ScaledView scaled_view_fit(int window_w, int window_h) {
    ScaledView v;
    v.window_w = std::max(window_w, 1);
    v.window_h = std::max(window_h, 1);
    // Width-limited or height-limited, whichever is tighter (in integers:
    // w / 480 against h / 625).
    int w = v.window_w, h = v.window_h;
    if (static_cast<int64_t>(w) * WINDOW_H > static_cast<int64_t>(h) * WINDOW_W) {
        w = std::max(1, static_cast<int>(static_cast<int64_t>(h) * WINDOW_W / WINDOW_H));
    } else {
        h = std::max(1, static_cast<int>(static_cast<int64_t>(w) * WINDOW_H / WINDOW_W));
    }
    v.picture = {(v.window_w - w) / 2, (v.window_h - h) / 2, w, h};
    v.whole_scale = (w % WINDOW_W == 0 && h == w / WINDOW_W * WINDOW_H) ? w / WINDOW_W : 0;
    if (v.whole_scale == 0) {
        v.column_source.resize(static_cast<size_t>(w));
        for (int x = 0; x < w; ++x) v.column_source[static_cast<size_t>(x)] = source_position(x, w, WINDOW_W);
    }
    return v;
}

int window_scale_default(int usable_height) {
    int scale = 1;
    for (int s = 2; s <= WINDOW_SCALE_MAX; ++s)
        if (static_cast<int64_t>(s) * WINDOW_H * 100 <= static_cast<int64_t>(usable_height) * 85) scale = s;
    return scale;
}

bool scaled_view_to_bezel(const ScaledView& view, int wx, int wy, int* bx, int* by) {
    const PixelRect& p = view.picture;
    if (wx < p.x || wy < p.y || wx >= p.x + p.w || wy >= p.y + p.h) return false;
    // The bezel pixel whose scaled area holds the window pixel's centre.
    *bx = static_cast<int>((static_cast<int64_t>(wx - p.x) * 2 + 1) * WINDOW_W / (2 * static_cast<int64_t>(p.w)));
    *by = static_cast<int>((static_cast<int64_t>(wy - p.y) * 2 + 1) * WINDOW_H / (2 * static_cast<int64_t>(p.h)));
    return true;
}

PixelRect scaled_view_window_rect(const ScaledView& view, const PixelRect& b) {
    const PixelRect& p = view.picture;
    // Window columns from floor((bx - 1) * w / 480) to ceil((bx + bw + 1) * w / 480).
    auto lo = [](int v, int size, int full) { return static_cast<int>(static_cast<int64_t>(v) * size / full); };
    auto hi = [](int v, int size, int full) {
        return static_cast<int>((static_cast<int64_t>(v) * size + full - 1) / full);
    };
    const int x0 = std::max(p.x + lo(std::max(b.x - 1, 0), p.w, WINDOW_W), 0);
    const int y0 = std::max(p.y + lo(std::max(b.y - 1, 0), p.h, WINDOW_H), 0);
    const int x1 = std::min(p.x + hi(std::min(b.x + b.w + 1, WINDOW_W), p.w, WINDOW_W), view.window_w);
    const int y1 = std::min(p.y + hi(std::min(b.y + b.h + 1, WINDOW_H), p.h, WINDOW_H), view.window_h);
    return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

namespace {

// The four neighbours weighted in 8-bit fractions, per channel.
Pixel bilinear(const Pixel* image, int x, int y, uint32_t fx, uint32_t fy) {
    const int x1 = std::min(x + 1, WINDOW_W - 1), y1 = std::min(y + 1, WINDOW_H - 1);
    const Pixel a = image[x + WINDOW_W * y], b = image[x1 + WINDOW_W * y];
    const Pixel c = image[x + WINDOW_W * y1], d = image[x1 + WINDOW_W * y1];
    Pixel out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t top = ((a >> shift) & 0xFF) * (256 - fx) + ((b >> shift) & 0xFF) * fx;
        const uint32_t bottom = ((c >> shift) & 0xFF) * (256 - fx) + ((d >> shift) & 0xFF) * fx;
        const uint32_t v = (top * (256 - fy) + bottom * fy + (1u << 15)) >> 16;
        out |= std::min<uint32_t>(v, 255) << shift;
    }
    return out;
}

// Source pixels s[0 .. groups) each written K times from o: a loop the
// compiler unrolls for each scale, without a division per pixel.
template <int K>
void repeat_pixels(const Pixel* s, int groups, Pixel* o) {
    for (int i = 0; i < groups; ++i)
        for (int j = 0; j < K; ++j) o[K * i + j] = s[i];
}

// One picture row at a whole scale k: window columns c0..c1 (relative to
// the picture) of out get source pixel c / k each.
void scale_row_whole(const Pixel* src, int k, int c0, int c1, Pixel* out) {
    if (k == 1) {
        std::copy(src + c0, src + c1, out + c0);
        return;
    }
    int c = c0;
    // A part of a source pixel at the start, then whole ones, then a part.
    for (; c < c1 && c % k != 0; ++c) out[c] = src[c / k];
    const int groups = (c1 - c) / k;
    const Pixel* s = src + c / k;
    Pixel* o = out + c;
    switch (k) {
        case 2: repeat_pixels<2>(s, groups, o); break;
        case 3: repeat_pixels<3>(s, groups, o); break;
        case 4: repeat_pixels<4>(s, groups, o); break;
        default:
            for (int i = 0; i < groups; ++i) std::fill(o + k * i, o + k * i + k, s[i]);
    }
    c += groups * k;
    for (; c < c1; ++c) out[c] = src[c / k];
}

}  // namespace

void scaled_view_draw(const ScaledView& view, const Pixel* image, const PixelRect& rect, Pixel* out, int stride) {
    const PixelRect& p = view.picture;
    const int k = view.whole_scale;
    // The columns of rect that lie on the picture; the rest are bars.
    const int x0 = std::clamp(rect.x, p.x, p.x + p.w), x1 = std::clamp(rect.x + rect.w, p.x, p.x + p.w);
    // The columns' positions from the view; a view put together by hand,
    // without them, has them worked out pixel by pixel.
    const int32_t* columns =
        view.column_source.size() == static_cast<size_t>(p.w) ? view.column_source.data() : nullptr;
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
        Pixel* row = out + static_cast<int64_t>(stride) * y;
        if (y < p.y || y >= p.y + p.h) {
            std::fill(row + rect.x, row + rect.x + rect.w, 0xFF000000u);
            continue;
        }
        std::fill(row + rect.x, row + std::max(x0, rect.x), 0xFF000000u);
        std::fill(row + std::min(x1, rect.x + rect.w), row + rect.x + rect.w, 0xFF000000u);
        if (k > 0) {
            // A row of a whole scale that repeats the one above it is a copy.
            if (y > rect.y && (y - p.y) % k != 0) {
                std::copy(row - stride + x0, row - stride + x1, row + x0);
                continue;
            }
            scale_row_whole(image + WINDOW_W * ((y - p.y) / k), k, x0 - p.x, x1 - p.x, row + p.x);
            continue;
        }
        const int32_t sy = source_position(y - p.y, p.h, WINDOW_H);
        for (int x = x0; x < x1; ++x) {
            const int32_t sx = columns != nullptr ? columns[x - p.x] : source_position(x - p.x, p.w, WINDOW_W);
            row[x] = bilinear(image, sx >> 8, sy >> 8, static_cast<uint32_t>(sx & 0xFF), static_cast<uint32_t>(sy & 0xFF));
        }
    }
}
