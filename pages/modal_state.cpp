#include "pages/modal_state.h"

#include "fields/field_editor.h"
#include "nav/set_value_overlays.h"
#include "nav/traffic_page.h"
#include "setup/installer_menu.h"
#include "xpdr/xpdr_control.h"

bool nothing_modal_open()
{
    return !set_baro_active() && !dg_adjust_attitude_active() && !dg_adjust_heading_active() &&
           !heading_bug_active() && !autopilot_select_active() && !set_alt_active() && !set_vs_active() &&
           !field_editor_active() && !installer_menu_active() && !brightness_is_open() && !xpdr_page_is_open() &&
           !traffic_menu_is_open();
}
