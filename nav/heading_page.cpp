#include "nav/heading_page.h"

#include <cstring>

#include "device/field_layouts.h"
#include "device/param_store.h"
#include "device/sim_devices.h"
#include "flightdata/autopilot.h"
#include "flightdata/demo_data.h"
#include "flightdata/heading_bug.h"
#include "frame/display_filter.h"
#include "frame/page_framework.h"
#include "gfx/blend.h"
#include "gfx/draw.h"
#include "gfx/sprites.h"
#include "gps/gps_nav_store.h"
#include "gps/track_stabilisation.h"
#include "nav/hsi_arc.h"
#include "nav/set_value_overlays.h"
#include "util/vec_math.h"

namespace {

// The navigation values' smoothing channels and their lengths (passes).
constexpr int FILTER_XTK = FILTER_NAV_A;
constexpr int FILTER_SCALE = FILTER_NAV_B;
constexpr int FILTER_DISTANCE = FILTER_NAV_C;
constexpr float XTK_FILTER_LENGTH = 50.0f;
constexpr float SCALE_FILTER_LENGTH = 25.0f;
constexpr float DISTANCE_FILTER_LENGTH = 50.0f;

// Directions move a tenth of the way to their raw value each frame.
constexpr float DIRECTION_SMOOTHING = 0.1f;

// The aircraft outline's top-left corner: its centre is the rose centre.
constexpr int AIRCRAFT_X = 96;
constexpr int AIRCRAFT_Y = 44;
constexpr int TITLE_Y = 46;

HeadingPageState s_page;

struct RawNav {
    float heading = 0.0f;
    float desired_track = 0.0f;
    float xtk_nm = 0.0f;
    float bearing = 0.0f;
    float distance_nm = 0.0f;
};

float smoothed(float shown, float raw)
{
    return wrap360(shown + DIRECTION_SMOOTHING * wrap180(wrap360(raw) - shown));
}

// The first frame of the page (and each colour-scheme change after it).
void theme_check()
{
    const int32_t theme = param_get(PARAM_UI_STYLE);
    if (theme == s_page.last_theme)
        return;
    s_page.colours = heading_colours(theme);
    heading_outline_picture(s_page.aircraft.data(), HEADING_AIRCRAFT_OUTLINE, HEADING_AIRCRAFT_W,
                            HEADING_AIRCRAFT_H, s_page.colours.aircraft);
    ++s_page.builds;
    s_page.last_theme = theme;
    if (!s_page.first_build)
        return;
    s_page.first_build = false;
    s_page.shown_heading = 0.0f;
    s_page.shown_desired_track = 0.0f;
    s_page.shown_bearing = 0.0f;
    s_page.shown_xtk_nm = 0.0f;
    s_page.shown_distance_nm = 0.0f;
    s_page.shown_scale_nm = 5.0f;
    s_page.style = HEADING_STYLE_ROSE;
    s_page.source = HEADING_SOURCE_DG;
    arc_range_reset();
    track_stabilise_stop(STAB_HEADING_PAGE);
    filter_setup(FILTER_XTK, XTK_FILTER_LENGTH);
    filter_setup(FILTER_SCALE, SCALE_FILTER_LENGTH);
    filter_setup(FILTER_DISTANCE, DISTANCE_FILTER_LENGTH);
}

RawNav raw_values(bool demo)
{
    RawNav r;
    if (s_page.source == HEADING_SOURCE_GPS) {
        const bool valid = gps_nav_track_valid();
        if (demo) {
            r.heading = demo_track_get();
            r.desired_track = demo_desired_track_get();
            r.xtk_nm = demo_xte_get();
            r.bearing = demo_bearing_get();
            r.distance_nm = demo_distance_get();
        } else if (valid) {
            r.heading = gps_nav_track_deg();
            r.desired_track = gps_nav_desired_track_deg();
            r.xtk_nm = gps_nav_xtk_nm();
            r.bearing = gps_nav_bearing_deg();
            r.distance_nm = gps_nav_distance_nm();
        }
        // Between fixes a real track follows the gyro's turn; the
        // demonstration route and a missing track are not stabilised.
        if (param_get(PARAM_TRAK_STAB) != 0 && !demo && valid)
            r.heading = track_stabilise(STAB_HEADING_PAGE, r.heading, dev_heading());
        else
            track_stabilise_stop(STAB_HEADING_PAGE);
        return r;
    }
    track_stabilise_stop(STAB_HEADING_PAGE);
    // The directional gyro's heading grows without bound under DG ADJ.
    if (demo || dev_attitude_valid() != 0)
        r.heading = wrap360(dev_heading());
    if (demo) {
        r.desired_track = demo_desired_track_get();
        r.xtk_nm = demo_xte_get();
        r.bearing = demo_bearing_get();
        r.distance_nm = demo_distance_get();
    }
    return r;
}

void smooth(const RawNav& r)
{
    s_page.shown_heading = smoothed(s_page.shown_heading, r.heading);
    s_page.shown_desired_track = smoothed(s_page.shown_desired_track, r.desired_track);
    s_page.shown_bearing = smoothed(s_page.shown_bearing, r.bearing);
    s_page.shown_xtk_nm = filter_feed(FILTER_XTK, r.xtk_nm);
    s_page.shown_scale_nm = filter_feed(FILTER_SCALE, static_cast<float>(arc_range_nm(arc_scale_index())));
    if (!(s_page.shown_scale_nm >= 1.0f))
        s_page.shown_scale_nm = 1.0f;
    s_page.shown_distance_nm = filter_feed(FILTER_DISTANCE, r.distance_nm);
}

HeadingView view_make(bool demo)
{
    HeadingView v;
    v.heading = s_page.shown_heading;
    v.desired_track = s_page.shown_desired_track;
    v.bearing = s_page.shown_bearing;
    v.xtk_nm = s_page.shown_xtk_nm;
    v.distance_nm = s_page.shown_distance_nm;
    v.scale_nm = s_page.shown_scale_nm;
    v.scale_index = arc_scale_index();
    v.gps_source = s_page.source == HEADING_SOURCE_GPS;
    // The main-presentation field shows the bug the autopilot mode allows:
    // the heading bug beside the gyro heading, the track bug beside the
    // GPS track.
    v.bug_shown = v.gps_source ? ap_track_bug_shown() : ap_heading_bug_shown();
    v.demo = demo;
    v.track_valid = gps_nav_track_valid();
    v.xtk_valid = gps_nav_xtk_valid();
    v.bearing_valid = gps_nav_bearing_valid();
    v.gps_fix = gps_nav_has_fix();
    v.receiving = gps_nav_receiving();
    v.xpdr_gps = gps_nav_input_mode() == GPS_INPUT_XPDR;
    std::strncpy(v.waypoint, demo ? demo_waypoint_get() : gps_nav_waypoint_id(), sizeof v.waypoint - 1);
    v.scheme = s_page.last_theme;
    v.colours = s_page.colours;
    return v;
}

void rose_style_draw(Pixel* overlay, Pixel* background, const HeadingView& v)
{
    gfx_copy_block(background, s_page.aircraft.data(), SCREEN_W, SCREEN_H, AIRCRAFT_X,
                   AIRCRAFT_Y, HEADING_AIRCRAFT_W, HEADING_AIRCRAFT_H);
    compass_rose_draw(overlay, background, v);
    // The lubber line, two lines half a pixel apart.
    draw_line_aa(overlay, SCREEN_W, SCREEN_H, 161.0f, 20.0f, 161.0f, 50.0f, v.colours.rose);
    draw_line_aa(overlay, SCREEN_W, SCREEN_H, 160.5f, 20.0f, 160.5f, 50.0f, v.colours.rose);
}

void titles_draw(Pixel* background, bool demo)
{
    if (s_page.source == HEADING_SOURCE_GPS) {
        draw_sprite(background, sprite_get(SPRITE_LABEL_GPS), 125, TITLE_Y);
        const Sprite& trk = sprite_get(SPRITE_LABEL_TRK);
        draw_sprite(background, trk, 172, TITLE_Y);
        if (!demo && gps_nav_directions_true())
            heading_true_mark_draw(background, 172 + trk.width, TITLE_Y);
    } else {
        draw_sprite(background, sprite_get(SPRITE_LABEL_DG), 130, TITLE_Y);
        draw_sprite(background, sprite_get(SPRITE_LABEL_HDG), 172, TITLE_Y);
    }
}

}  // namespace

void heading_page_init()
{
    const uint32_t builds = s_page.builds;
    s_page = HeadingPageState{};
    s_page.builds = builds;
    arc_range_reset();
}

void heading_page_select(uint16_t field_id)
{
    switch (field_id) {
    case FIELD_HDG_ROSE:
        s_page.style = HEADING_STYLE_ROSE;
        s_page.source = HEADING_SOURCE_DG;
        break;
    case FIELD_GPS_HSI:
        s_page.style = HEADING_STYLE_HSI;
        s_page.source = HEADING_SOURCE_GPS;
        break;
    case FIELD_GPS_ARC:
        s_page.style = HEADING_STYLE_ARC;
        s_page.source = HEADING_SOURCE_GPS;
        break;
    default:
        break;
    }
}

void heading_page_apply_layout() { heading_page_select(field_current_slot(MODE_HEADING, HEADING_MAIN_SLOT)); }

void heading_page_draw(Pixel* overlay, Pixel* background)
{
    // The colours and pictures follow the scheme.
    theme_check();
    const bool demo = demo_nav_in_use();
    // The heading page's DG ADJ always shows the heading as adjusted.
    dg_adjust_heading_set_shown(wrap360(dev_heading()));
    smooth(raw_values(demo));
    HeadingView v = view_make(demo);
    // The bug moves on each read: one read a frame, by the display that
    // shows it.
    if (v.bug_shown)
        v.bug = heading_bug_smoothed_read();
    s_page.view = v;

    switch (s_page.style) {
    case HEADING_STYLE_HSI:
        hsi_draw(overlay, background, v);
        break;
    case HEADING_STYLE_ARC:
        arc_draw(overlay, background, v);
        break;
    default:
        rose_style_draw(overlay, background, v);
        break;
    }
    titles_draw(background, demo);
}

void heading_page_bar_draw(Pixel* overlay)
{
    if (s_page.style == HEADING_STYLE_ARC)
        arc_scale_legend_draw(overlay);
}

int32_t heading_page_style() { return s_page.style; }
int32_t heading_page_source() { return s_page.source; }
float heading_page_shown_heading() { return s_page.shown_heading; }
const HeadingPageState& heading_page_state() { return s_page; }
