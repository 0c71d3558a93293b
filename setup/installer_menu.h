// The INSTALL and SETUP menus: the knob walks the items of the current menu
// (installer_items), a knob push enters and leaves editing, and every knob
// step while editing is written to its store at once, so there is no "save".
// The page manager opens and closes the menu, chooses INSTALL or SETUP
// (install_mode_set) and offers it every control event; the pages call the
// two draw steps every frame.
#pragma once

#include <cstdint>

#include "gfx/pixel.h"

// The title page of the current menu, nothing edited yet, no conflict.
void installer_menu_open();
// Editing, any procedure of the edited item and the menu itself end; the
// stores keep every step, so closing loses nothing but a serial-port choice
// the knob push (or DONE) has not taken yet.
void installer_menu_close();
// Working copies back from the stores (start-up, demonstration reset); an
// open menu is closed first, so nothing goes on editing behind it.
void installer_menu_reload();

bool installer_menu_active();   // open or editing
bool installer_menu_touched();  // a knob turn or push since the menu opened
bool installer_menu_editing();
// The serial-port or GPS-source choice on display was refused and not stored.
bool installer_menu_conflict();
// Second-level editing inside the magnetometer installation procedure.
bool installer_menu_nested_editing();
// A procedure or monitor of the open menu is running: the overlay time-out
// must not close the menu under it.
bool installer_menu_holds_open();
// The left key's DONE, before the page manager closes everything: a
// serial-port or GPS-source choice shown and not refused is stored, as the
// knob push would store it. (Closing the menu any other way drops it.)
void installer_menu_done();
// The left key's CANCEL: the procedure of the edited item goes back to its
// start without storing anything; false when it had nothing to cancel.
bool installer_menu_cancel();
// -1 for the title page, else 0..55.
int32_t installer_menu_selected();

// Takes every event while the menu is open (returns 0); passes it on
// unchanged otherwise.
int32_t installer_menu_handle(int32_t event);
// Fills the value box (and the message box) for this frame.
void installer_menu_draw();
// The two soft-key labels above the buttons: what they say (no text: no
// label), and drawn.
struct SoftKey {
    const char* text = nullptr;
    Pixel colour = 0;
    bool shadow_only = false; // only the label's shadow: a key not yet usable
};
struct InstallerSoftKeys {
    SoftKey left;
    SoftKey right;
};
InstallerSoftKeys installer_soft_keys_view();
void installer_soft_keys_draw(Pixel* overlay);
