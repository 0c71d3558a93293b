// What the menu keeps for its procedure items and the hooks each procedure
// gives it, in a header of their own so that the procedures (below the menu)
// and the menu's table of them (setup/menu_procedures) both build on it.
#pragma once

#include <cstdint>

#include "gfx/pixel.h"

// What the menu keeps for its procedures and hands to every hook. The menu
// reads it for its own rules (the knob push refused after the first
// installation step, the left key kept by nested editing, the soft keys).
// ZRMAG INSTL's last step, after the save question.
constexpr int32_t INSTALL_STEP_COMPLETE = 9;

struct MenuProcedureState {
    bool nested_editing = false; // second-level editing inside ZRMAG INSTL
    int32_t install_step = 0;    // ZRMAG INSTL: 0 start .. INSTALL_STEP_COMPLETE
    int32_t reset_state = 0;     // RESET ZRLINK: 0 idle, 1 armed, 2 done, 3 not sent (no link)
    bool gtm_requested = false;  // TAMBER GTM: a ground-test request was sent
    // Set by a procedure's draw hook in every frame it runs, and cleared by
    // the menu before it: while set the overlay time-out does not close the
    // menu.
    bool holds_open = false;
    // Set by a procedure's event hook that ends the menu (RESET ZRLINK held
    // without arming); the menu closes itself after the hook.
    bool close_requested = false;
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
    // The left key's CANCEL while the item is edited: true when the
    // procedure had something under way and is back at its start, having
    // stored nothing; false when there was nothing to cancel.
    bool (*cancel)(MenuProcedureState& state) = nullptr;
};
