// The start-up and power-down screen: logo, name and software version fading
// in, a line about the state of the settings and the demonstration tag. While
// it shows the pages are not drawn and only a button press ends it.
#pragma once

#include <cstdint>

#include "gfx/pixel.h"

// What the screen reports.
enum StartupKind : int32_t {
    STARTUP_NORMAL = 0,
    STARTUP_SETTINGS_RESET = 2,   // waits for a key
    STARTUP_VALUES_CORRUPTED = 6, // waits for a key
    STARTUP_UPGRADE = 7,          // waits for a key
    STARTUP_DOWNGRADE = 8,        // waits for a key
    STARTUP_SAVING_DEFAULTS = 9,  // 10 s, then the kind it resumes
    STARTUP_BOOTLOADER = 10,      // waits for a key
    // 1, 3, 4 and 5: powering down, 8 s.
};

constexpr const char* SOFTWARE_VERSION = "2.3.3";

struct StartupScreen {
    int32_t screen_kind = 0;
    int32_t countdown = 0;  // seconds left; 0 over; INT32_MAX until a key
    int32_t resume_kind = 0;
    Pixel fade = 0x00000000;  // colour of the name and version texts
};

void startup_screen_init(int32_t kind);
bool startup_done();
// Once a second from the host's second tick.
void startup_screen_tick();
// A button press while the screen shows.
void startup_screen_skip();
// Draws onto the background layer; the fade-in advances once per call.
void startup_screen_draw(Pixel* layer);
const StartupScreen& startup_screen_state();
