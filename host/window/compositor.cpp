#include "host/window/compositor.h"

#include <algorithm>
#include <cmath>

#include "host/window/bezel.h"

namespace {

void outline_rect(Pixel* window, int left, int top, int width, int height, Pixel colour) {
    auto put = [&](int x, int y) {
        if (x >= 0 && x < WINDOW_W && y >= 0 && y < WINDOW_H) window[x + WINDOW_W * y] = colour;
    };
    for (int x = left; x <= left + width; ++x) {
        put(x, top);
        put(x, top + height);
    }
    for (int y = top; y <= top + height; ++y) {
        put(left, y);
        put(left + width, y);
    }
}

}  // namespace

void compose_window_static(const Pixel* bezel, Pixel* window) {
    // Outside the display rectangle the window is black ORed with the bezel.
    for (int i = 0; i < WINDOW_W * WINDOW_H; ++i) window[i] = bezel[i] | 0xFF000000u;
    for (const BezelZoneEntry& zone : BEZEL_ZONES)
        outline_rect(window, zone.outline.left, zone.outline.top, zone.outline.width, zone.outline.height,
                     ZONE_OUTLINE_COLOUR);
}

void backlight_table_make(int32_t light_percent, BacklightTable* table) {
    const double light = std::clamp(light_percent, 0, 100) / 100.0;
    table->full = light_percent >= 100;
    const double scale = std::pow(light, 1.0 / 2.2);
    for (int v = 0; v < 256; ++v) table->channel[v] = static_cast<uint8_t>(std::lround(v * scale));
}

void compose_window_display(const Pixel* frame, const Pixel* mask, const Pixel* bezel, Pixel* window,
                            const BacklightTable* light) {
    // Mask (a per-bit AND: white keeps, black clears), then the bezel ORed
    // over it, for the rows that show.
    const bool dim = light != nullptr && !light->full;
    for (int row = 0; row < DISPLAY_SHOWN_H; ++row) {
        const Pixel* src = frame + SCREEN_W * (row + 1);
        const Pixel* m = mask + SCREEN_W * (row + 1);
        const int at = DISPLAY_X + WINDOW_W * (DISPLAY_Y + row);
        for (int x = 0; x < SCREEN_W; ++x) {
            const Pixel p = dim ? backlight_apply(*light, src[x]) : src[x];
            window[at + x] = ((p & m[x]) | bezel[at + x]) | 0xFF000000u;
        }
    }
}

void compose_window(const Pixel* frame, const Pixel* mask, const Pixel* bezel, Pixel* window,
                    const BacklightTable* light) {
    compose_window_static(bezel, window);
    compose_window_display(frame, mask, bezel, window, light);
}

void compose_plan_make(const Pixel* mask, const Pixel* bezel, ComposePlan* plan) {
    for (int row = 0; row < DISPLAY_SHOWN_H; ++row) {
        const Pixel* m = mask + SCREEN_W * (row + 1);
        const Pixel* b = bezel + DISPLAY_X + WINDOW_W * (DISPLAY_Y + row);
        ComposePlan::Row& r = plan->rows[row];
        int begin = SCREEN_W, end = 0;
        for (int x = 0; x < SCREEN_W; ++x)
            if ((m[x] & 0xFFFFFFu) != 0) {
                begin = std::min(begin, x);
                end = x + 1;
            }
        if (begin > end) begin = end = 0;  // nothing of the frame shows on this row
        // Outside the span the mask is black, so the window keeps the bezel
        // there. The shortcut holds where the mask is fully white with black
        // glass.
        auto plain_at = [&](int x) { return (m[x] & 0xFFFFFFu) == 0xFFFFFFu && (b[x] & 0xFFFFFFu) == 0; };
        int inner_begin = begin, inner_end = begin;
        for (int x = begin; x < end;) {
            if (!plain_at(x)) {
                ++x;
                continue;
            }
            const int from = x;
            while (x < end && plain_at(x)) ++x;
            if (x - from > inner_end - inner_begin) {
                inner_begin = from;
                inner_end = x;
            }
        }
        r.begin = static_cast<int16_t>(begin);
        r.end = static_cast<int16_t>(end);
        r.inner_begin = static_cast<int16_t>(inner_begin);
        r.inner_end = static_cast<int16_t>(inner_end);
        r.general = !(inner_begin == begin && inner_end == end);
    }
}

namespace {

// Writes the pixels of one window row from v(x) and says whether any of
// them changed.
template <typename Value>
bool write_row(Pixel* out, int begin, int end, Value v) {
    Pixel changed = 0;
    for (int x = begin; x < end; ++x) {
        const Pixel p = v(x);
        changed |= p ^ out[x];
        out[x] = p;
    }
    return changed != 0;
}

// The pass over the display rectangle; with Dim the frame's pixels go
// through the backlight's table on their way. Two copies, so that the
// undimmed pass keeps its plain copy loops.
template <bool Dim>
DisplayRows compose_planned(const Pixel* frame, const Pixel* mask, const Pixel* bezel, const ComposePlan& plan,
                            Pixel* window, const BacklightTable* light) {
    DisplayRows rows;
    for (int row = 0; row < DISPLAY_SHOWN_H; ++row) {
        const Pixel* src = frame + SCREEN_W * (row + 1);
        const int at = DISPLAY_X + WINDOW_W * (DISPLAY_Y + row);
        const ComposePlan::Row& r = plan.rows[row];
        const auto lit = [&](int x) {
            if constexpr (Dim) return backlight_apply(*light, src[x]);
            else return src[x];
        };
        // Outside the span the window already holds the bezel; inside it the
        // plain run is the frame itself, the rest takes the per-pixel rule.
        bool changed = write_row(window + at, r.inner_begin, r.inner_end, [&](int x) { return lit(x) | 0xFF000000u; });
        if (r.general) {
            const Pixel* m = mask + SCREEN_W * (row + 1);
            const Pixel* b = bezel + at;
            const auto rule = [&](int x) { return ((lit(x) & m[x]) | b[x]) | 0xFF000000u; };
            changed |= write_row(window + at, r.begin, r.inner_begin, rule);
            changed |= write_row(window + at, r.inner_end, r.end, rule);
        }
        if (changed) {
            rows.first = std::min(rows.first, row);
            rows.last = row;
        }
    }
    return rows;
}

}  // namespace

DisplayRows compose_window_display_planned(const Pixel* frame, const Pixel* mask, const Pixel* bezel,
                                           const ComposePlan& plan, Pixel* window, const BacklightTable* light) {
    if (light != nullptr && !light->full) return compose_planned<true>(frame, mask, bezel, plan, window, light);
    return compose_planned<false>(frame, mask, bezel, plan, window, light);
}
