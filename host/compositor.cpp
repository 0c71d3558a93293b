#include "host/compositor.h"

#include "host/bezel.h"
#include "host/host_app.h"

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

void compose_window_display(const Pixel* frame, const Pixel* mask, const Pixel* bezel, Pixel* window) {
    // Mask (a per-bit AND: white keeps, black clears), then the bezel ORed
    // over it, for the rows that show.
    for (int row = 0; row < DISPLAY_SHOWN_H; ++row) {
        const Pixel* src = frame + SCREEN_W * (row + 1);
        const Pixel* m = mask + SCREEN_W * (row + 1);
        const int at = DISPLAY_X + WINDOW_W * (DISPLAY_Y + row);
        for (int x = 0; x < SCREEN_W; ++x) window[at + x] = ((src[x] & m[x]) | bezel[at + x]) | 0xFF000000u;
    }
}

void compose_window(const Pixel* frame, const Pixel* mask, const Pixel* bezel, Pixel* window) {
    compose_window_static(bezel, window);
    compose_window_display(frame, mask, bezel, window);
}
