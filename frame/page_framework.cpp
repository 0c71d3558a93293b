#include "frame/page_framework.h"

#include "device/field_layouts.h"
#include "device/param_store.h"
#include "device/sim_devices.h"
#include "flightdata/magnetometer.h"
#include "gfx/blend.h"
#include "gfx/font.h"
#include "gfx/sprites.h"

namespace {

struct PageFramework {
    DisplayMode mode = MODE_ATTITUDE;
    bool install_mode = false;   // 1 INSTALL menu, 0 SETUP menu
    bool install_allowed = false;
    bool icon_flash_phase = false;
    int32_t knob_speed = 0;      // 2 x the detents of the last turn
    bool knob_step_taken = false;
};

constexpr int STATUS_FLAG_X = 229;
constexpr int STATUS_FLAG_Y = 62;
constexpr int BOTTOM_BAR_BOTTOM = 238; // one below its last row

constexpr int32_t KNOB_SPEED_CAP = 40;

// PARAM_AID_MODE: 3 aids the heading with the ZR-Mag.
constexpr uint8_t AID_ZRMAG = 3;

bool mag_configured() { return param_get_byte(PARAM_SERIAL_4) == 1; }

void blend_sprite(Pixel* layer, SpriteId id, int x, int y) { draw_sprite(layer, sprite_get(id), x, y); }

} // namespace

static PageFramework s_frame;

void page_framework_init() { s_frame = PageFramework{}; }

DisplayMode display_mode() { return s_frame.mode; }
void display_mode_set(DisplayMode mode) { s_frame.mode = mode; }

DisplayMode display_mode_from_param(int32_t value)
{
    // Read as a byte. 2 and 3 are no display modes of their own and, like
    // 5 or more, show the attitude page.
    switch (static_cast<uint8_t>(value)) {
    case MODE_HEADING:
        return MODE_HEADING;
    case MODE_TRAFFIC:
        return MODE_TRAFFIC;
    default:
        return MODE_ATTITUDE;
    }
}

bool current_layout_has_fields()
{
    return field_layout_has_fields(s_frame.mode, field_layout_current(s_frame.mode));
}

int32_t knob_step()
{
    s_frame.knob_step_taken = true;
    if (s_frame.knob_speed < 3)
        return 1;
    if (s_frame.knob_speed > KNOB_SPEED_CAP)
        s_frame.knob_speed = KNOB_SPEED_CAP;
    return s_frame.knob_speed;
}

void knob_speed_set(int32_t speed)
{
    s_frame.knob_speed = speed;
    s_frame.knob_step_taken = false;
}

bool knob_step_taken() { return s_frame.knob_step_taken; }

bool install_mode_get() { return s_frame.install_mode; }
void install_mode_set(bool install) { s_frame.install_mode = install; }
bool install_allowed_get() { return s_frame.install_allowed; }
void install_allowed_set(bool allowed) { s_frame.install_allowed = allowed; }

void icon_flash_toggle() { s_frame.icon_flash_phase = !s_frame.icon_flash_phase; }
bool icon_flash_phase() { return s_frame.icon_flash_phase; }

void status_flag_draw_shown(Pixel* overlay, uint32_t shown)
{
    if (!s_frame.icon_flash_phase)
        return;
    if ((shown & STATUS_FLAG_ALIGN) && (!dev_alignment_complete() || dev_alignment_restart())) {
        blend_sprite(overlay, SPRITE_ALIGN_FLAG, STATUS_FLAG_X, STATUS_FLAG_Y);
        return;
    }
    if (!(shown & STATUS_FLAG_MAG))
        return;
    const uint8_t aid = param_get_byte(PARAM_AID_MODE);
    if (mag_configured() && aid == AID_ZRMAG && !remote_mag_available()) {
        blend_sprite(overlay, SPRITE_NO_MAG_FLAG, STATUS_FLAG_X, STATUS_FLAG_Y);
        return;
    }
    if (aid >= 1 && aid <= 3 && !mag_calibrated() && (internal_mag_fitted() || mag_configured()))
        blend_sprite(overlay, SPRITE_MAG_CAL_FLAG, STATUS_FLAG_X, STATUS_FLAG_Y);
}

void bottom_bar_draw(Pixel* overlay)
{
    blend_sprite(overlay, SPRITE_BOTTOM_BAR, 0, bottom_bar_top());
}

int bottom_bar_top() { return BOTTOM_BAR_BOTTOM - sprite_get(SPRITE_BOTTOM_BAR).height; }

void button_legend_draw(Pixel* overlay, int x, int y, Pixel colour, const char* text)
{
    const FontId f = font_for_size(10);
    draw_text_centred(overlay, SCREEN_W, SCREEN_H, f, x + 1, y + 1, COLOUR_GREY_30, text);
    draw_text_centred(overlay, SCREEN_W, SCREEN_H, f, x, y, colour, text);
}

void flatten_layers()
{
    Pixel* background = gfx_background_layer();
    gfx_blend_screen_clearing(background, gfx_overlay_layer(), background);
}

void compose_frame(Pixel* frame)
{
    gfx_blend_block(frame, gfx_overlay_layer(), gfx_background_layer(), SCREEN_W, SCREEN_H, 0, 0, SCREEN_W,
                    SCREEN_H);
}

void compose_frame_clearing(Pixel* frame)
{
    gfx_blend_screen_clearing(frame, gfx_overlay_layer(), gfx_background_layer());
}
