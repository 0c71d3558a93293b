// The autopilot steering mode: what a connected autopilot (on serial 2)
// steers to, and the rules that follow from it: which bug is shown and which
// heading presentation the current data-field layout uses.
#pragma once

#include <cstdint>

enum ApSteeringMode : int32_t {
    AP_OFF = 0,
    AP_HDG_BUG = 1,
    AP_TRK_BUG = 2,
    AP_WPT_DTRK = 3,
    AP_WPT_BRG = 4,
};

struct ApSteeringState {
    int32_t ap_mode = AP_OFF;          // committed
    int32_t ap_mode_pending = AP_OFF;  // being chosen on the overlay
    bool ap_coupled = false;           // the committed mode is not OFF
};

void ap_init();
// The overlay's text of a mode ("OFF", "HDG BUG", ...); "" outside 0..4.
const char* ap_mode_text(int32_t mode);

bool ap_connected();   // SERIAL 2 is AEROCRUZE (3) or PRO PILOT (4)
bool ap_active();      // coupled and connected
int32_t ap_mode_get();
int32_t ap_mode_pending_get();
int32_t ap_pending_dec();  // not below OFF; returns the new value
int32_t ap_pending_inc();  // not above WPT BRG
void ap_mode_revert();     // pending = committed
void ap_mode_commit();     // committed = pending, also into PARAM_AP_STEERING_MODE
void ap_set_coupled(bool coupled);
bool ap_mode_uses_gps();   // TRK BUG, WPT DTRK, WPT BRG
bool ap_heading_bug_shown();
bool ap_track_bug_shown();
// Makes the current layout's heading presentation follow the committed mode.
void ap_sync_display();
