#include "host/compositor.h"

#include <cstring>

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

void compose_window(Pixel* frame, const Pixel* mask, const Pixel* bezel, Pixel* window) {
    // Mask: a per-bit AND, white keeps, black clears (the blit with SRCAND).
    for (int i = 0; i < SCREEN_PIXELS; ++i) frame[i] &= mask[i];

    // The window image starts black; the masked frame rows 1..234 go to
    // (69, 92) (SRCCOPY), then the bezel is ORed over everything (SRCPAINT):
    // black inside the display window, so the display shows through there.
    std::memset(window, 0, sizeof(Pixel) * WINDOW_W * WINDOW_H);
    for (int row = 0; row < DISPLAY_SHOWN_H; ++row)
        std::memcpy(window + DISPLAY_X + WINDOW_W * (DISPLAY_Y + row), frame + SCREEN_W * (row + 1),
                    sizeof(Pixel) * SCREEN_W);
    for (int i = 0; i < WINDOW_W * WINDOW_H; ++i) window[i] = (window[i] | bezel[i]) | 0xFF000000u;

    for (const BezelZoneEntry& zone : BEZEL_ZONES)
        outline_rect(window, zone.outline.left, zone.outline.top, zone.outline.width, zone.outline.height,
                     ZONE_OUTLINE_COLOUR);
}
