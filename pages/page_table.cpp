#include "pages/page_table.h"

#include "device/param_store.h"
#include "fields/field_editor.h"
#include "fields/fields.h"
#include "flightdata/autopilot.h"
#include "frame/value_box.h"
#include "gfx/blend.h"
#include "nav/heading_page.h"
#include "nav/hsi_arc.h"
#include "nav/set_value_overlays.h"
#include "nav/traffic_page.h"
#include "pages/attitude.h"
#include "pages/battery_indicator.h"
#include "pages/modal_state.h"
#include "pages/set_value_sequences.h"
#include "setup/installer_menu.h"

namespace {

bool is_turn(int32_t e) { return e == EV_KNOB_RIGHT || e == EV_KNOB_LEFT; }

void overlays_draw_into_box()
{
    value_box_clear();
    field_editor_draw();
    installer_menu_draw();
}

void common_end(Pixel* frame, Pixel* overlay)
{
    if (nothing_modal_open())
        battery_indicator_draw(overlay);
    // Flattening first would give the same frame: the overlay blended over
    // the background, then the clear overlay over that.
    compose_frame_clearing(frame);
    gfx_wait();
}

// ---------------------------------------------------------------------------
// Attitude

// The attitude picture is also what a layout without fields shows in the
// other modes; it draws its own frame.
void attitude_page_frame(Pixel* frame)
{
    attitude_frame(frame, param_get(PARAM_UI_STYLE), !current_layout_has_fields());
}

// A knob turn with nothing open goes straight to SET BARO.
int32_t attitude_page_handle(int32_t e)
{
    if (!current_layout_has_fields() || !is_turn(e))
        return e;
    if (!set_baro_active())
        set_baro_enter();
    sequence_start(SEQ_T11, 1);
    return EV_NONE;
}

uint32_t attitude_status_flags() { return STATUS_FLAG_ALIGN | STATUS_FLAG_MAG; }

// ---------------------------------------------------------------------------
// Heading

void heading_page_frame(Pixel* frame)
{
    Pixel* background = gfx_background_layer();
    Pixel* overlay = gfx_overlay_layer();
    heading_page_draw(overlay, background);
    bottom_bar_draw(overlay);
    heading_page_bar_draw(overlay);
    flatten_layers();
    status_flag_draw(overlay, MODE_HEADING);
    overlays_draw_into_box();
    heading_bug_draw();
    autopilot_select_draw();
    set_baro_draw();
    brightness_draw();
    set_alt_vs_draw();
    dg_adjust_heading_draw();
    gfx_wait();
    fields_draw(overlay, background);
    value_box_draw(overlay);
    button_legends_draw(overlay);
    installer_soft_keys_draw(overlay);
    brightness_legends_draw(overlay);
    common_end(frame, overlay);
}

// Nothing open: the arc sees the knob for its range and passes it on.
void heading_page_watch(int32_t e)
{
    if (heading_page_style() == HEADING_STYLE_ARC && !field_editor_active())
        arc_range_handle(e);
}

// A knob turn with nothing open sets the heading bug, when the page shows a
// bug the autopilot does not steer past.
int32_t heading_page_handle(int32_t e)
{
    if (!current_layout_has_fields())
        return e;
    if (heading_page_style() == HEADING_STYLE_ARC || (!ap_heading_bug_shown() && !ap_track_bug_shown()))
        return e;
    if (is_turn(e)) {
        heading_bug_enter();
        sequence_start(SEQ_T22, 1);
    }
    return heading_bug_handle(e);
}

uint32_t heading_status_flags()
{
    return (heading_page_style() == HEADING_STYLE_ROSE ? STATUS_FLAG_ALIGN : 0u) | STATUS_FLAG_MAG;
}

// ---------------------------------------------------------------------------
// Traffic

void traffic_page_frame(Pixel* frame)
{
    Pixel* background = gfx_background_layer();
    Pixel* overlay = gfx_overlay_layer();
    traffic_page_draw(overlay, background);
    bottom_bar_draw(overlay);
    // The box is emptied here too, so that a box left by another page does
    // not stay on the traffic page.
    value_box_clear();
    traffic_menu_draw();
    brightness_draw();
    status_flag_draw(overlay, MODE_TRAFFIC);
    value_box_draw(overlay);
    traffic_legends_draw(overlay);
    brightness_legends_draw(overlay);
    common_end(frame, overlay);
}

uint32_t traffic_status_flags() { return STATUS_FLAG_ALIGN; }

const std::array<PageEntry, PAGE_COUNT> PAGES = {{
    {MODE_ATTITUDE, attitude_page_frame, nullptr, attitude_page_handle, nullptr, attitude_status_flags, true},
    {MODE_HEADING, heading_page_frame, heading_page_watch, heading_page_handle, heading_page_apply_layout,
     heading_status_flags, false},
    {MODE_TRAFFIC, traffic_page_frame, nullptr, traffic_page_handle, nullptr, traffic_status_flags, true},
}};

} // namespace

const std::array<PageEntry, PAGE_COUNT>& page_table() { return PAGES; }

const PageEntry& page_for(DisplayMode mode)
{
    for (const PageEntry& p : PAGES)
        if (p.mode == mode)
            return p;
    return PAGES[0];
}

void status_flag_draw(Pixel* overlay, DisplayMode page) { status_flag_draw_shown(overlay, page_for(page).status_flags()); }
