// The calibration procedures of the INSTALL menu: the operator dialogues of
// PITOT ZERO, ZRMAG INSTL (the remote magnetometer's installation), ZRMAG CAL
// (the twelve-point compass rose), GYRO CAL and INT MAG CAL (the turning
// method). Each runs while its item is edited, fills the value box and the
// message box every frame, and is driven by the right button and the knob;
// the measurements themselves belong to the magnetometer, the compass
// calibration and the simulated devices. The menu reaches them through its
// table of procedure hooks (setup/menu_procedures).
#pragma once

#include <cstdint>

#include "gfx/pixel.h"
#include "setup/menu_procedure_state.h"

// Start-up: no measurement latched, no reference heading, the installation's
// copies at their start values.
void calibration_procedures_init();

void pitot_zero_edit(MenuProcedureState& state, bool editing);
void pitot_zero_draw(MenuProcedureState& state, bool editing, Pixel colour);
void pitot_zero_handle(MenuProcedureState& state, int32_t event);

void zrmag_install_edit(MenuProcedureState& state, bool editing);
void zrmag_install_draw(MenuProcedureState& state, bool editing, Pixel colour);
void zrmag_install_handle(MenuProcedureState& state, int32_t event);
bool zrmag_install_cancel(MenuProcedureState& state);

void zrmag_cal_edit(MenuProcedureState& state, bool editing);
void zrmag_cal_draw(MenuProcedureState& state, bool editing, Pixel colour);
void zrmag_cal_handle(MenuProcedureState& state, int32_t event);

void gyro_cal_edit(MenuProcedureState& state, bool editing);
void gyro_cal_draw(MenuProcedureState& state, bool editing, Pixel colour);
void gyro_cal_handle(MenuProcedureState& state, int32_t event);

void int_mag_cal_edit(MenuProcedureState& state, bool editing);
void int_mag_cal_draw(MenuProcedureState& state, bool editing, Pixel colour);
void int_mag_cal_handle(MenuProcedureState& state, int32_t event);

// The compass rose's guidance while the operator turns to heading `target`
// (degrees, 0..330): how far the aircraft has turned since the reference,
// against the target. Past it "<< e <<" (turn back left by e), short of it
// ">> e >>", on it ">> 0 <<" (green). Fills out (at least 16 bytes) and
// says whether the aircraft is on target.
bool compass_rose_guidance(float heading, float reference, int32_t target, char* out, int size);
