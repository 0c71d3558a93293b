// The INSTALL and SETUP menus.
#pragma once

#include <cstdint>

void installer_menu_open();
void installer_menu_close();
// Working copies back from the stores (start-up, demonstration reset). A
// store changed by anyone else (the magnetometer task dropping AID MODE to
// NONE) is noticed by its change counter and reloaded at the next draw.
void installer_menu_reload();
bool installer_menu_active();   // open or editing
bool installer_menu_touched();
bool installer_menu_editing();
// Second-level editing inside the magnetometer installation procedure.
bool installer_menu_nested_editing();
int32_t installer_menu_handle(int32_t event);
void installer_menu_draw();
