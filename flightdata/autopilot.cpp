/*
 * Keeps the steering mode in two copies: a pending one stepped between OFF and WPT BRG, and a
 * committed one that decides the bugs and the heading field. ap_mode_commit copies pending to
 * committed, ap_mode_revert the other way. ap_sync_display reads only the committed mode, so a new
 * choice reaches the layout when it is called after the commit.
 */
#include "flightdata/autopilot.h"

#include "device/field_layouts.h"
#include "device/param_store.h"

static ApSteeringState s_ap;

namespace {

// SERIAL 2 choices that are autopilots.
constexpr uint8_t SERIAL2_AEROCRUZE = 3;
constexpr uint8_t SERIAL2_PRO_PILOT = 4;

// Page modes as PARAM_UNIT_FUNCTION holds them (5 or more counts as 0).
constexpr uint8_t UNIT_ATTITUDE = 0;
constexpr uint8_t UNIT_HEADING = 1;

// Indexed by ApSteeringMode, so the order must match the enum.
const char* const MODE_TEXT[] = {"OFF", "HDG BUG", "TRK BUG", "WPT DTRK", "WPT BRG"};

bool uses_gps(int32_t mode) { return mode == AP_TRK_BUG || mode == AP_WPT_DTRK || mode == AP_WPT_BRG; }

} // namespace

void ap_init() { s_ap = ApSteeringState{}; }

const char* ap_mode_text(int32_t mode) { return (mode >= AP_OFF && mode <= AP_WPT_BRG) ? MODE_TEXT[mode] : ""; }

bool ap_connected()
{
    uint8_t serial2 = param_get_byte(PARAM_SERIAL_2);
    return serial2 == SERIAL2_AEROCRUZE || serial2 == SERIAL2_PRO_PILOT;
}

bool ap_active() { return s_ap.ap_coupled && ap_connected(); }
int32_t ap_mode_get() { return s_ap.ap_mode; }
int32_t ap_mode_pending_get() { return s_ap.ap_mode_pending; }

int32_t ap_pending_dec()
{
    if (s_ap.ap_mode_pending > AP_OFF)
        s_ap.ap_mode_pending -= 1;
    return s_ap.ap_mode_pending;
}

int32_t ap_pending_inc()
{
    if (s_ap.ap_mode_pending < AP_WPT_BRG)
        s_ap.ap_mode_pending += 1;
    return s_ap.ap_mode_pending;
}

void ap_mode_revert() { s_ap.ap_mode_pending = s_ap.ap_mode; }

// Leaves ap_coupled alone; that flag changes only through ap_set_coupled and ap_init.
void ap_mode_commit()
{
    s_ap.ap_mode = s_ap.ap_mode_pending;
    param_set_byte(PARAM_AP_STEERING_MODE, static_cast<uint8_t>(s_ap.ap_mode_pending));
}

void ap_set_coupled(bool coupled) { s_ap.ap_coupled = coupled; }
bool ap_mode_uses_gps() { return uses_gps(s_ap.ap_mode); }

// Without an active autopilot both bugs show; with one active in WPT DTRK or WPT BRG, neither
// does.
bool ap_heading_bug_shown() { return !ap_active() || s_ap.ap_mode == AP_HDG_BUG; }
bool ap_track_bug_shown() { return !ap_active() || s_ap.ap_mode == AP_TRK_BUG; }

void ap_sync_display()
{
    uint8_t unit = param_get_byte(PARAM_UNIT_FUNCTION);
    if (unit >= 5)
        unit = UNIT_ATTITUDE;
    const int32_t mode = s_ap.ap_mode;
    if (mode == AP_OFF)
        return;
    // The layout tables use the display-mode numbers, which equal the unit
    // function values for the two pages with fields.
    if (unit == UNIT_HEADING) {
        // HDG BUG always puts the rose in the main slot, but a GPS mode replaces only a rose, so
        // any other field there stays.
        if (mode == AP_HDG_BUG)
            field_current_set_slot(UNIT_HEADING, HEADING_MAIN_SLOT, FIELD_HDG_ROSE);
        else if (uses_gps(mode) && field_current_slot(UNIT_HEADING, HEADING_MAIN_SLOT) == FIELD_HDG_ROSE)
            field_current_set_slot(UNIT_HEADING, HEADING_MAIN_SLOT, FIELD_GPS_HSI);
    } else if (unit == UNIT_ATTITUDE) {
        // Overwrites the tape slot whatever it held; OFF has already returned, so the track tape
        // serves the three GPS modes.
        field_current_set_slot(UNIT_ATTITUDE, ATTITUDE_TAPE_SLOT,
                               mode == AP_HDG_BUG ? FIELD_DG_HDG_TAPE : FIELD_GPS_TRK_TAPE);
    }
}
