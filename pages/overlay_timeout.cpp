#include "pages/overlay_timeout.h"

#include "fields/field_editor.h"
#include "frame/value_box.h"
#include "nav/set_value_overlays.h"
#include "nav/traffic_page.h"
#include "pages/set_value_sequences.h"
#include "setup/installer_menu.h"
#include "xpdr/xpdr_control.h"

static OverlayTimeout s_timeout;

void overlay_timeout_init() { s_timeout = OverlayTimeout{}; }

void overlay_timeout_restart() { s_timeout.seconds_left = OVERLAY_TIMEOUT_S; }

void overlay_timeout_tick()
{
    s_timeout.blink_phase = !s_timeout.blink_phase;
    // A calibration or monitor running in the menu restarts the count in
    // every frame it draws.
    if (installer_menu_holds_open())
        overlay_timeout_restart();
    if (s_timeout.seconds_left > 0) {
        s_timeout.seconds_left -= 1;
        return;
    }
    // Thirty seconds without a control event, and every second after that.
    value_box_clear();
    overlays_close_all();
}

bool overlay_blink_phase() { return s_timeout.blink_phase; }
int32_t overlay_timeout_left() { return s_timeout.seconds_left; }

void overlays_close_all()
{
    set_baro_close();
    dg_adjust_attitude_close();
    dg_adjust_heading_close();
    heading_bug_close();
    autopilot_select_close(); // the pending choice is dropped, not committed
    set_alt_close();
    set_vs_close();
    installer_menu_close();
    field_editor_close();
    brightness_close();
    xpdr_page_abandon(); // nothing half-entered goes to the transponder
    traffic_menu_close();
    sequence_end();
}
