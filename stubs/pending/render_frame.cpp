// Stand-in until the page manager lands: a test pattern on both layers,
// composed like a real frame. A real definition replaces it at link time.
#include <cstdint>

#include "gfx/blend.h"

__attribute__((weak)) void render_frame(Pixel* frame) {
    Pixel* back = gfx_background_layer();
    Pixel* over = gfx_overlay_layer();
    for (int y = 0; y < SCREEN_H; ++y)
        for (int x = 0; x < SCREEN_W; ++x)
            back[x + SCREEN_W * y] = y < 120 ? 0xFF1060C0u : 0xFF7A4A1Cu;  // sky over ground
    gfx_clear(over);
    gfx_fill_rect(over, 40, 118, 240, 4, 0xFFFFFFFFu);                  // horizon
    gfx_fill_rect(over, 150, 60, 20, 120, 0x80FFFF00u);                 // half-transparent bar
    gfx_blend_block(frame, over, back, SCREEN_W, SCREEN_H, 0, 0, SCREEN_W, SCREEN_H);
}
