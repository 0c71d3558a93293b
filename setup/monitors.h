// The monitors and maintenance actions of the INSTALL menu: MAG MONITOR (the
// magnetometer's calibration and field in numbers), VIBE MONITOR (vibration
// levels), RESET ZRLINK (the link module's Wi-Fi settings back to their
// defaults) and TAMBER GTM (the transponder into its ground test mode). Each
// runs while its item is edited and fills the value box and the message box
// every frame. The menu reaches them through its table of procedure hooks
// (setup/menu_procedures).
#pragma once

#include <cstdint>

#include "gfx/pixel.h"
#include "setup/menu_procedure_state.h"

// Start-up: no ground-test wait running.
void monitors_init();

void mag_monitor_draw(MenuProcedureState& state, bool editing, Pixel colour);
void mag_monitor_edit(MenuProcedureState& state, bool editing);

void vibe_monitor_edit(MenuProcedureState& state, bool editing);
void vibe_monitor_draw(MenuProcedureState& state, bool editing, Pixel colour);

// reset_state: 0 idle, 1 armed, 2 sent, 3 not sent (no link module to send to).
void reset_zrlink_edit(MenuProcedureState& state, bool editing);
void reset_zrlink_draw(MenuProcedureState& state, bool editing, Pixel colour);
void reset_zrlink_handle(MenuProcedureState& state, int32_t event);

// The frames a ground-test request waits for the transponder's answer:
// "Connecting" for the first 71, "No Response From" up to the 140th, then the
// request ends.
constexpr int32_t GTM_NO_RESPONSE_FRAME = 71;
constexpr int32_t GTM_GIVE_UP_FRAME = 140;
void tamber_gtm_edit(MenuProcedureState& state, bool editing);
void tamber_gtm_draw(MenuProcedureState& state, bool editing, Pixel colour);
void tamber_gtm_handle(MenuProcedureState& state, int32_t event);
