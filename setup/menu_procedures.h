// The nine INSTALL items that run a calibration procedure, a monitor or a
// maintenance action instead of editing a number: PITOT ZERO, ZRMAG INSTL,
// ZRMAG CAL, MAG MONITOR, VIBE MONITOR, GYRO CAL, INT MAG CAL, RESET ZRLINK
// and TAMBER GTM. Each has one row of hooks here, which the menu calls while
// the item is selected. A row with no edit hook is an item whose procedure
// is not in this build: the menu shows its label and idle text, and the
// knob push does nothing on it.
#pragma once

#include "setup/installer_items.h"
#include "setup/menu_procedure_state.h"

// The row of a procedure item; an empty row for ProcedureId::NONE.
const MenuProcedure& menu_procedure(ProcedureId id);
