// The installer menu comes with its own change; until then it never opens.
// It already follows the parameter store: the working copies are reloaded
// whenever the store's change counter moved since they were taken.
#include "setup/installer_menu.h"

#include "device/param_store.h"

namespace {

struct InstallerMenu {
    uint32_t params_seen = 0;  // param_generation() when the copies were taken
};

} // namespace

static InstallerMenu s_menu;

void installer_menu_open() {}
void installer_menu_close() {}
void installer_menu_reload()
{
    s_menu = InstallerMenu{};
    s_menu.params_seen = param_generation();
}
bool installer_menu_active() { return false; }
bool installer_menu_touched() { return false; }
bool installer_menu_editing() { return false; }
bool installer_menu_nested_editing() { return false; }
int32_t installer_menu_handle(int32_t event) { return event; }
void installer_menu_draw()
{
    if (param_generation() != s_menu.params_seen)
        installer_menu_reload();
}
