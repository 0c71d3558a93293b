// The nine INSTALL items that run a calibration procedure, a monitor or a
// maintenance action instead of editing a number: PITOT ZERO, ZRMAG INSTL,
// ZRMAG CAL, MAG MONITOR, VIBE MONITOR, GYRO CAL, INT MAG CAL, RESET ZRLINK
// and TAMBER GTM. Each has one row of hooks here, which the menu calls while
// the item is selected. A row with no edit hook is an item whose procedure
// is not in this build: the menu shows its label and idle text, and the
// knob push does nothing on it.
#pragma once

#include <cstdint>

#include "gfx/pixel.h"
#include "setup/installer_items.h"

// What the menu keeps for its procedures and hands to every hook. The menu
// reads it for its own rules (the knob push refused after the first
// installation step, the left key kept by nested editing, the soft keys).
struct MenuProcedureState {
    bool nested_editing = false; // second-level editing inside ZRMAG INSTL
    int32_t install_step = 0;    // ZRMAG INSTL: 0 start .. 9 complete
    int32_t reset_state = 0;     // RESET ZRLINK: 0 idle, 1 armed, 2 done
    bool gtm_requested = false;  // TAMBER GTM: a ground-test request was sent
};

struct MenuProcedure {
    // The knob push enters (true) or leaves (false) the item's editing; false
    // also when the menu closes while the item is edited.
    void (*edit)(MenuProcedureState& state, bool editing) = nullptr;
    // Every frame while the item is selected, after the menu has set the
    // title (the label) and the value (the idle text) in `colour`: the
    // procedure's own value, arrows and message lines.
    void (*draw)(MenuProcedureState& state, bool editing, Pixel colour) = nullptr;
    // Every event other than the knob push while the item is edited (the
    // menu consumes them all).
    void (*handle)(MenuProcedureState& state, int32_t event) = nullptr;
};

// The row of a procedure item; an empty row for ProcedureId::NONE.
const MenuProcedure& menu_procedure(ProcedureId id);
