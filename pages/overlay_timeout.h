// The 30-second inactivity time-out that closes every open overlay, and the
// one-second blink phase of blinking displays. It closes every set-value
// element, menu, editor and page overlay, so it stands above them all.
#pragma once

#include <cstdint>

constexpr int32_t OVERLAY_TIMEOUT_S = 30;

struct OverlayTimeout {
    int32_t seconds_left = 0;
    bool blink_phase = false;
};

// Start-up: blink phase off, count 0.
void overlay_timeout_init();
// Every control event: 30 seconds again.
void overlay_timeout_restart();
// Once per second: toggles the blink phase; when the count has run out
// (and every second after that) empties the value box and closes all.
void overlay_timeout_tick();
bool overlay_blink_phase();
int32_t overlay_timeout_left();

// Closes every element, editor, menu and page overlay that may be open and
// ends any running set-value sequence.
void overlays_close_all();
