#include "pages/battery_indicator.h"

#include <cmath>
#include <cstdio>

#include "device/sim_devices.h"
#include "frame/page_framework.h"
#include "gfx/font.h"
#include "gfx/sprites.h"
#include "pages/modal_state.h"
#include "pages/slip_indicator.h"

void battery_indicator_draw(Pixel* overlay)
{
    if (!nothing_modal_open())
        return;
    draw_sprite(overlay, sprite_get(SPRITE_BATTERY_BOX), 250, 216);
    const FontId f = font_for_size(10);
    const int32_t state = dev_battery_state();
    if (state == 2) {
        const float pct = dev_battery_percent();
        const int p = std::isfinite(pct) ? static_cast<int>(std::fmax(0.0f, std::fmin(pct, 100.0f))) : 0;
        char text[16];
        std::snprintf(text, sizeof text, "%d%%", p);
        draw_text_centred(overlay, SCREEN_W, SCREEN_H, f, p < 100 ? 271 : 268, 225, COLOUR_WHITE, text);
    } else if (state == 1) {
        draw_text_centred(overlay, SCREEN_W, SCREEN_H, f, 268, 226, COLOUR_YELLOW, "TEST");
    } else {
        draw_text_centred(overlay, SCREEN_W, SCREEN_H, f, 268, 226, COLOUR_RED, "FAIL");
    }
    if (dev_charging() != 0)
        draw_sprite(overlay, sprite_get(SPRITE_LIGHTNING), 292, 220);
    if (dev_on_battery() != 0) {
        const Sprite& s = sprite_get(SPRITE_ON_BATTERY);
        draw_sprite(overlay, s, 160 - s.width / 2, 186 + slip_offset_get());
    }
}
