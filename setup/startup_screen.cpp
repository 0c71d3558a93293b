#include "setup/startup_screen.h"

#include <climits>

#include "device/param_store.h"
#include "device/sim_devices.h"
#include "flightdata/demo_data.h"
#include "frame/value_box.h"
#include "gfx/font.h"
#include "gfx/sprites.h"
#include "util/format.h"

namespace {

StartupScreen s_startup;

constexpr int32_t UNTIL_KEY = INT32_MAX;
constexpr Pixel YELLOW = 0xFFFFFF00;
constexpr Pixel GREY = 0xFF808080;
constexpr Pixel WHITE = 0xFFFFFFFF;
constexpr Pixel CYAN = 0xFF00FFFF;

// Settings-integrity flag bits the device layer reports.
constexpr uint32_t FLAG_CFG = 0x4, FLAG_OVERLAY = 0x8, FLAG_PROV = 0x10, FLAG_FCAL_CORRUPT = 0x40,
                   FLAG_FCAL_RESET = 0x80;

bool waits_for_key(int32_t kind) { return (kind >= 2 && kind <= 8) || kind == 10; }
bool shows_start_up(int32_t kind) {
    return kind == 0 || kind == 2 || kind == 6 || kind == 7 || kind == 8 || kind == 10;
}

// " NAME" when the flag is set, "" otherwise.
void flag_part(char* out, size_t size, uint32_t flags, uint32_t bit, const char* name) {
    if (flags & bit) {
        format_into(out, size, " %s", name);
    } else {
        out[0] = '\0';
    }
}

void set_message_lines(int32_t kind) {
    const uint32_t flags = dev_settings_fault();
    char line[40], a[12], b[12], c[12];
    switch (kind) {
        case STARTUP_SETTINGS_RESET:
            flag_part(a, sizeof a, flags, FLAG_CFG, "CFG");
            flag_part(b, sizeof b, flags, FLAG_OVERLAY, "OVERLAY");
            flag_part(c, sizeof c, flags, FLAG_FCAL_RESET, "F-CAL");
            format_into(line, sizeof line, "WARNING:%s%s%s", a, b, c);
            message_box_set(line, "reset to defaults. Reconfig", "required. Press any key.", YELLOW);
            break;
        case STARTUP_VALUES_CORRUPTED:
            flag_part(a, sizeof a, flags, FLAG_PROV, "PROV");
            flag_part(b, sizeof b, flags, FLAG_FCAL_CORRUPT, "F-CAL");
            format_into(line, sizeof line, "ERROR:%s%s values", a, b);
            message_box_set(line, "corrupted. Service required.", nullptr, YELLOW);
            break;
        case STARTUP_UPGRADE:
            message_box_set("NOTE: Upgrade detected.", "Confirm all settings correct.", "Press any key to continue.",
                            YELLOW);
            break;
        case STARTUP_DOWNGRADE:
            message_box_set("WARNING: Downgrade detected.", "Confirm all settings correct.",
                            "Press any key to continue.", YELLOW);
            break;
        case STARTUP_SAVING_DEFAULTS: message_box_set(" ", "Saving defaults", " ", YELLOW); break;
        case STARTUP_BOOTLOADER:
            message_box_set("ERROR: Bootloader corrupted.", "Return to factory", "for service.", YELLOW);
            break;
        default: break;
    }
}

}  // namespace

void startup_screen_init(int32_t kind) {
    s_startup = StartupScreen{};
    s_startup.countdown = 8;
    s_startup.screen_kind = kind;
    if (waits_for_key(kind)) s_startup.countdown = UNTIL_KEY;
    if (kind == STARTUP_SAVING_DEFAULTS) {
        s_startup.resume_kind = STARTUP_SAVING_DEFAULTS;
        s_startup.countdown = 10;
    }
}

bool startup_done() { return s_startup.countdown == 0; }

void startup_screen_tick() {
    if (s_startup.countdown > 0 && s_startup.countdown != UNTIL_KEY) --s_startup.countdown;
    if (s_startup.countdown <= 0 && s_startup.screen_kind == STARTUP_SAVING_DEFAULTS)
        s_startup.screen_kind = s_startup.resume_kind;
}

void startup_screen_skip() { s_startup.countdown = 0; }

void startup_screen_draw(Pixel* layer) {
    const Sprite& logo = sprite_get(SPRITE_LOGO);
    draw_sprite(layer, logo, 160 - logo.width / 2, 50);

    const int32_t kind = s_startup.screen_kind;
    char text[16];
    if (shows_start_up(kind)) {
        draw_text(layer, SCREEN_W, SCREEN_H, 6, 130, 160, s_startup.fade, "ZR-40-E");
        draw_text_centred(layer, SCREEN_W, SCREEN_H, 5, 160, 195, s_startup.fade, "SOFTWARE VERSION");
        format_into(text, sizeof text, "%s", SOFTWARE_VERSION);
        draw_text_centred(layer, SCREEN_W, SCREEN_H, 5, 160, 215, s_startup.fade, text);
        // Fade in from transparent black to opaque white over 255 frames.
        if (s_startup.fade != 0xFFFFFFFFu) s_startup.fade += 0x01010101u;
    } else if (kind == STARTUP_SAVING_DEFAULTS) {
        draw_text_centred(layer, SCREEN_W, SCREEN_H, 5, 160, 180, YELLOW, "WAIT BEFORE CONTINUING");
        format_into(text, sizeof text, "%d", s_startup.countdown);
        draw_text_centred(layer, SCREEN_W, SCREEN_H, 5, 160, 200, GREY, text);
    } else {
        draw_text_centred(layer, SCREEN_W, SCREEN_H, 5, 160, 180, WHITE, "POWERING DOWN");
        draw_text_centred(layer, SCREEN_W, SCREEN_H, 5, 160, 200, GREY, "PRESS ANY BUTTON TO CANCEL");
    }
    set_message_lines(kind);

    const int32_t demo = demo_mode_in_force();
    if (demo == 1) draw_text_centred(layer, SCREEN_W, SCREEN_H, 5, 160, 7, CYAN, "DEMO1");
    if (demo == 2) draw_text_centred(layer, SCREEN_W, SCREEN_H, 5, 160, 7, CYAN, "DEMO2");
}

const StartupScreen& startup_screen_state() { return s_startup; }
