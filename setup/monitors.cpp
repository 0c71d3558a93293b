#include "setup/monitors.h"

#include <array>

#include "device/sim_devices.h"
#include "flightdata/magnetometer.h"
#include "frame/page_framework.h"
#include "frame/value_box.h"
#include "link/link_messages.h"
#include "setup/procedure_boxes.h"
#include "util/format.h"

namespace {

constexpr int32_t RESET_IDLE = 0;
constexpr int32_t RESET_ARMED = 1;
constexpr int32_t RESET_SENT = 2;
constexpr int32_t RESET_NOT_SENT = 3;
constexpr std::array<const char*, 4> RESET_TEXTS = {"NO", "YES", "COMPLETE", "NOT SENT"};

struct Monitors {
    int32_t gtm_wait = 0;   // frames since the ground-test request
};

Monitors s_mon;

}  // namespace

void monitors_init() { s_mon = Monitors{}; }

// --- MAG MONITOR ------------------------------------------------------------------

void mag_monitor_edit(MenuProcedureState&, bool) {}

void mag_monitor_draw(MenuProcedureState& st, bool editing, Pixel colour) {
    if (!editing) {
        procedure_value("PRESS TO VIEW", colour);
        return;
    }
    st.holds_open = true;
    procedure_value("PRESS TO STOP", colour);
    procedure_arrows(false, false);
    char trim[32] = {};
    char cal[32] = {};
    char field[32] = {};
    format_into(trim, sizeof trim, "Trim RPY %2.1f, %2.1f, %2.1f", static_cast<double>(mag_mount_roll()),
                static_cast<double>(mag_mount_pitch()), static_cast<double>(mag_mount_yaw()));
    format_into(cal, sizeof cal, "%2.1f %2.1f %2.1f | %1.2f %1.2f", static_cast<double>(mag_offset_x()),
                static_cast<double>(mag_offset_y()), static_cast<double>(mag_offset_z()),
                static_cast<double>(mag_scale_x()), static_cast<double>(mag_scale_y()));
    format_into(field, sizeof field, "XYZ %2.1f %2.1f %2.1f %3.0f", static_cast<double>(mag_level_x()),
                static_cast<double>(mag_level_y()), static_cast<double>(mag_level_z()),
                static_cast<double>(mag_heading_deg()));
    procedure_messages(trim, cal, field);
}

// --- VIBE MONITOR -----------------------------------------------------------------

void vibe_monitor_edit(MenuProcedureState&, bool editing) {
    if (!editing) dev_vibe_stop();
}

void vibe_monitor_draw(MenuProcedureState& st, bool editing, Pixel colour) {
    if (!editing) {
        dev_vibe_stop();
        procedure_value("PRESS TO VIEW", colour);
        return;
    }
    st.holds_open = true;
    dev_vibe_start(1);
    procedure_value("PRESS TO STOP", colour);
    procedure_arrows(false, false);
    uint32_t accel_peak = 0;
    uint32_t gyro_peak = 0;
    const uint32_t accel = dev_vibe_accel(&accel_peak);
    const uint32_t gyro = dev_vibe_gyro(&gyro_peak);
    char a[32] = {};
    char g[32] = {};
    format_into(a, sizeof a, "Accel %4u | Peak %4u", accel, accel_peak);
    format_into(g, sizeof g, "Gyro %4u | Peak %4u", gyro, gyro_peak);
    procedure_messages("Vibration Monitor", a, g);
}

// --- RESET ZRLINK -----------------------------------------------------------------

void reset_zrlink_edit(MenuProcedureState& st, bool) { st.reset_state = RESET_IDLE; }

void reset_zrlink_draw(MenuProcedureState& st, bool editing, Pixel colour) {
    if (!editing) {
        procedure_value("PRESS TO RST", colour);
        return;
    }
    const int32_t state = st.reset_state >= RESET_IDLE && st.reset_state <= RESET_NOT_SENT ? st.reset_state : RESET_IDLE;
    procedure_value(RESET_TEXTS[state], colour, VALUE_STYLE_NORMAL);
    value_box_show_increase(state == RESET_IDLE);
    value_box_show_decrease(state == RESET_ARMED);
    switch (state) {
    case RESET_IDLE:
        procedure_messages("Wi-Fi settings will", "be restored to defaults!", "Are you sure?");
        break;
    case RESET_ARMED:
        procedure_messages("Hold RESET to", "confirm or press DONE", "to cancel.");
        break;
    case RESET_SENT:
        procedure_messages("Reset initiated.", "Confirm settings on webpage.", "Press DONE to exit.");
        break;
    default:
        procedure_messages("Reset not sent:", "no ZR-Link connected.", "Press DONE to exit.");
        break;
    }
}

void reset_zrlink_handle(MenuProcedureState& st, int32_t event) {
    if (event == EV_KNOB_RIGHT && st.reset_state == RESET_IDLE) {
        st.reset_state = RESET_ARMED;
    } else if (event == EV_KNOB_LEFT && st.reset_state == RESET_ARMED) {
        st.reset_state = RESET_IDLE;
    } else if (event == EV_RIGHT_HOLD) {
        if (st.reset_state == RESET_ARMED) {
            // Said as it happened: with no link module to send to, nothing
            // was reset.
            st.reset_state = link_send_reset_command() ? RESET_SENT : RESET_NOT_SENT;
        } else {
            // Held without arming: nothing is sent, and the menu closes.
            st.reset_state = RESET_SENT;
            st.close_requested = true;
        }
    }
}

// --- TAMBER GTM -------------------------------------------------------------------

void tamber_gtm_edit(MenuProcedureState& st, bool) {
    // The action lives while its item is edited: every visit starts afresh.
    st.gtm_requested = false;
    s_mon.gtm_wait = 0;
}

void tamber_gtm_draw(MenuProcedureState& st, bool editing, Pixel colour) {
    if (!editing) {
        procedure_value(" PRESS TO SET ", colour);
        return;
    }
    procedure_value("PRESS TO EXIT", colour);
    procedure_arrows(false, false);
    if ((dev_xpdr_status() & XPDR_STATUS_NO_COMM) != 0) {
        procedure_messages("Not connected to", "Tamber");
        st.gtm_requested = false;
        return;
    }
    // Active only once the transponder says so.
    if (dev_ground_test_active()) {
        st.holds_open = true;
        procedure_messages("GROUND TEST MODE active.", "Power off Tamber to", "exit GROUND TEST MODE");
        return;
    }
    if (!st.gtm_requested) {
        procedure_messages("Press right button", "to enable GROUND TEST MODE", "for Tamber");
        return;
    }
    if (s_mon.gtm_wait >= GTM_GIVE_UP_FRAME) {
        st.gtm_requested = false;
        s_mon.gtm_wait = 0;
        procedure_messages("Press right button", "to enable GROUND TEST MODE", "for Tamber");
        return;
    }
    if (s_mon.gtm_wait < GTM_NO_RESPONSE_FRAME) {
        procedure_messages("Connecting to Tamber...");
    } else {
        procedure_messages("No Response From", "Tamber");
    }
    s_mon.gtm_wait += 1;
}

void tamber_gtm_handle(MenuProcedureState& st, int32_t event) {
    if (event != EV_RIGHT_PUSH || st.gtm_requested || dev_ground_test_active()) return;
    if ((dev_xpdr_status() & XPDR_STATUS_NO_COMM) != 0) return;
    dev_ground_test_request();
    st.gtm_requested = true;
    s_mon.gtm_wait = 0;   // every request waits afresh
}
