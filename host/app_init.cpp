#include "host/app_init.h"

#include "device/backlight.h"
#include "device/controls.h"
#include "device/field_layouts.h"
#include "device/flight_input.h"
#include "device/param_store.h"
#include "device/run_sources.h"
#include "device/sim_devices.h"
#include "fields/field_editor.h"
#include "fields/fields.h"
#include "fields/tapes_gauges.h"
#include "flightdata/alerts.h"
#include "flightdata/autopilot.h"
#include "flightdata/demo_data.h"
#include "flightdata/heading_bug.h"
#include "flightdata/magnetometer.h"
#include "frame/display_filter.h"
#include "frame/field_context.h"
#include "frame/value_box.h"
#include "gfx/sprites.h"
#include "gps/gps_nav_store.h"
#include "gps/track_stabilisation.h"
#include "host/files/settings_format.h"
#include "link/frame_parser.h"
#include "link/gdl90_framing.h"
#include "link/link_messages.h"
#include "nav/heading_page.h"
#include "nav/heading_tape.h"
#include "nav/set_value_overlays.h"
#include "nav/traffic_page.h"
#include "pages/attitude.h"
#include "pages/overlay_timeout.h"
#include "pages/page_manager.h"
#include "pages/set_value_sequences.h"
#include "pages/slip_indicator.h"
#include "setup/calibration.h"
#include "setup/installer_menu.h"
#include "setup/monitors.h"
#include "setup/startup_screen.h"
#include "xpdr/xpdr_control.h"

bool app_init_before_link(const StoredStores* stored) {
    // The modules the start-up sequence does not name start empty.
    stores_clear();
    controls_init();
    backlight_init();  // before the brightness overlay sets it
    flight_input_init();  // no flight simulator values until one sends them
    filter_bank_init();
    sequence_init();
    value_box_init();
    demo_init();
    ap_init();
    alerts_init();
    attitude_init();
    set_value_overlays_init();
    fields_init();
    field_flags_init();
    field_editor_init();
    gps_nav_init();
    track_stabilisation_init();
    heading_page_init();
    heading_tape_init();
    gdl90_framing_reset();  // send gate closed until the peer speaks
    link_messages_init();
    run_sources_init();

    // The start-up sequence.
    // The parameters, calibration and layout as the unit's memory keeps
    // them: the defaults, or what an earlier run left.
    if (stored != nullptr) {
        settings_apply(*stored);
    } else {
        param_load_defaults();
    }
    page_manager_init();
    if (!sprites_load()) return false;
    startup_screen_init(0);
    heading_bug_init();
    vs_trend_reset();
    selected_alt_init();
    alert_flags_clear();
    overlay_timeout_init();
    field_layouts_load();
    if (stored == nullptr) field_layouts_reset();  // the factory layouts, saved into the store
    traffic_page_init();
    slip_indicator_init();
    heading_tape_build();
    airspeed_scale_init();
    calibration_procedures_init();
    monitors_init();
    installer_menu_reload();
    xpdr_init();
    mag_setup();
    link_receive_init();
    return true;
}

bool app_init_all() {
    if (!app_init_before_link()) return false;
    dev_init();
    return true;
}
