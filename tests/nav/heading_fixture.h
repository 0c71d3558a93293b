// What the heading display tests share: the instrument started in heading
// mode without the demonstration, frames of the page drawn alone, GPS values
// put into the navigation store and pixel searches.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "device/field_layouts.h"
#include "device/param_store.h"
#include "device/sim_devices.h"
#include "flightdata/autopilot.h"
#include "frame/display_filter.h"
#include "frame/page_framework.h"
#include "gfx/blend.h"
#include "gps/gps_nav_store.h"
#include "gps/gps_update.h"
#include "host/app_init.h"
#include "nav/heading_page.h"
#include "setup/startup_screen.h"
#include "util/vec_math.h"

namespace heading_test {

using Surface = std::vector<Pixel>;

// How far apart two directions are, degrees (0..180).
inline float apart(float a, float b) { return std::fabs(angle_diff(a, b)); }

inline Pixel at(const Pixel* s, int x, int y) { return s[x + SCREEN_W * y]; }

// Pixels of a layer within a box (inclusive) that satisfy a test.
template <typename Pred>
int count_in(const Pixel* s, int x0, int y0, int x1, int y1, Pred pred)
{
    int n = 0;
    for (int y = std::max(y0, 0); y <= std::min(y1, SCREEN_H - 1); ++y)
        for (int x = std::max(x0, 0); x <= std::min(x1, SCREEN_W - 1); ++x)
            n += pred(at(s, x, y)) ? 1 : 0;
    return n;
}

// Mostly this hue: the channels of `c` that are 0 stay low, the others high.
inline bool hue_of(Pixel p, Pixel c)
{
    if ((p >> 24) < 0x80)
        return false;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t want = (c >> shift) & 0xFF;
        const uint32_t got = (p >> shift) & 0xFF;
        if (want == 0 ? got > 0x50 : got < 0x90)
            return false;
    }
    return true;
}

// Leftmost and rightmost column holding a pixel of the hue within rows.
inline bool hue_columns(const Pixel* s, Pixel c, int y0, int y1, int* left, int* right)
{
    *left = SCREEN_W;
    *right = -1;
    for (int y = y0; y <= y1; ++y)
        for (int x = 0; x < SCREEN_W; ++x)
            if (hue_of(at(s, x, y), c)) {
                *left = std::min(*left, x);
                *right = std::max(*right, x);
            }
    return *right >= 0;
}

class HeadingFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app_init_all());
        startup_screen_skip();
        param_set(PARAM_DEMO_MODE, 0);
        param_set(PARAM_UNIT_FUNCTION, MODE_HEADING);
        display_mode_set(MODE_HEADING);
    }

    // Layout 0 shows the rose, 1 the HSI, 2 the arc.
    void layout(int32_t l) { field_layout_set_current(MODE_HEADING, l); }

    // One frame of the heading page alone (ten filter passes first): the
    // presentation and its bar legend on cleared layers, composed.
    void page_frame()
    {
        for (int i = 0; i < 10; ++i)
            filter_bank_step();
        gfx_clear(gfx_background_layer());
        gfx_clear(gfx_overlay_layer());
        heading_page_apply_layout();
        heading_page_draw(gfx_overlay_layer(), gfx_background_layer());
        heading_page_bar_draw(gfx_overlay_layer());
        compose_frame(frame.data());
    }
    void page_frames(int n)
    {
        for (int i = 0; i < n; ++i)
            page_frame();
    }

    // One frame of the heading tape alone, as the attitude page's field
    // draws it.
    void tape_frame(int32_t gps_mode)
    {
        for (int i = 0; i < 10; ++i)
            filter_bank_step();
        gfx_clear(gfx_background_layer());
        gfx_clear(gfx_overlay_layer());
        heading_tape_draw(gfx_overlay_layer(), gfx_background_layer(), gps_mode);
        compose_frame(frame.data());
    }

    // An autopilot coupled to the waypoint: neither bug is shown.
    void hide_bugs()
    {
        param_set(PARAM_SERIAL_2, 3);
        while (ap_pending_inc() < AP_WPT_DTRK) {
        }
        ap_mode_commit();
        ap_set_coupled(true);
        ASSERT_FALSE(ap_heading_bug_shown());
        ASSERT_FALSE(ap_track_bug_shown());
    }

    // The device (gyro) heading, as DG ADJ leaves it.
    void gyro(float deg) { dev_heading_set(static_cast<int32_t>(std::lround(deg))); }

    // Navigation values as a navigator's sentences leave them, valid after
    // the next second tick.
    struct Nav {
        float track = 0.0f;
        float desired_track = 0.0f;
        float xtk_nm = 0.0f;
        float bearing = 0.0f;
        float distance_nm = 0.0f;
        const char* waypoint = "KXYZ";
    };
    void gps(const Nav& n, bool tick = true)
    {
        GpsUpdate u;
        const auto set = [&u](GpsGroup g, float v) {
            u.item[g].action = GpsAction::Set;
            u.item[g].value = v;
        };
        set(GPS_TRACK, n.track);
        set(GPS_DESIRED_TRACK, n.desired_track);
        set(GPS_XTK, n.xtk_nm);
        set(GPS_BEARING, n.bearing);
        set(GPS_DISTANCE, n.distance_nm);
        u.item[GPS_WAYPOINT].action = GpsAction::Set;
        std::snprintf(u.waypoint, sizeof u.waypoint, "%s", n.waypoint);
        u.track_event = true;
        gps_nav_apply(u);
        if (tick)
            gps_nav_tick();
    }

    Surface frame = Surface(SCREEN_PIXELS, 0);
};

}  // namespace heading_test
