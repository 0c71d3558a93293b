// The installer menu comes with its own change; until then it never opens.
#include "setup/installer_menu.h"

void installer_menu_open() {}
void installer_menu_close() {}
void installer_menu_reload() {}
bool installer_menu_active() { return false; }
bool installer_menu_touched() { return false; }
bool installer_menu_editing() { return false; }
bool installer_menu_nested_editing() { return false; }
int32_t installer_menu_handle(int32_t event) { return event; }
void installer_menu_draw() {}
