// The heading page (display mode 1): one of three presentations in the
// centre, chosen by the main-display field of the current heading layout:
// the heading rose (directional gyro, heading up), the GPS HSI (track up,
// with the course deviation indicator) or the GPS arc (with its range
// scale). The heading tape of the attitude page is in nav/heading_tape.h,
// included here for the field table.
#pragma once

#include <array>
#include <cstdint>

#include "gfx/pixel.h"
#include "nav/compass_rose.h"
#include "nav/heading_art.h"
#include "nav/heading_tape.h"

// Heading presentations.
constexpr int32_t HEADING_STYLE_ROSE = 1;
constexpr int32_t HEADING_STYLE_HSI = 2;
constexpr int32_t HEADING_STYLE_ARC = 3;

// Heading sources.
constexpr int32_t HEADING_SOURCE_DG = 0;
constexpr int32_t HEADING_SOURCE_GPS = 1;

struct HeadingPageState {
    int32_t style = HEADING_STYLE_ROSE;
    int32_t source = HEADING_SOURCE_DG;
    float shown_heading = 0.0f;        // smoothed direction at the top (heading or track), [0, 360)
    float shown_desired_track = 0.0f;  // smoothed, [0, 360)
    float shown_bearing = 0.0f;        // smoothed bearing to the waypoint, [0, 360)
    float shown_xtk_nm = 0.0f;         // smoothed cross-track error
    float shown_distance_nm = 0.0f;    // smoothed distance to the waypoint
    float shown_scale_nm = 5.0f;       // smoothed arc range, never below 1
    int32_t last_theme = -1;           // colour scheme of the previous frame; -1 none yet
    bool first_build = true;           // cleared by the first aircraft-picture build
    HeadingColours colours{};
    HeadingView view{};                // what the last frame drew
    uint32_t builds = 0;               // aircraft-picture builds since program start
    std::array<Pixel, HEADING_AIRCRAFT_W * HEADING_AIRCRAFT_H> aircraft{};
};

// Program start: the defaults above; the first frame sets up the rest.
void heading_page_init();

// Style and source from the main-display slot of the current heading layout.
void heading_page_apply_layout();
// The main-presentation fields ("HDG ROSE" 4, "GPS HSI" 5, "GPS ARC" 6) set
// style and source when they are drawn; any other id changes nothing.
void heading_page_select(uint16_t field_id);

// One frame of the page in display mode 1.
void heading_page_draw(Pixel* overlay, Pixel* background);
// What the page draws over the bottom bar (the arc's knob legend).
void heading_page_bar_draw(Pixel* overlay);

int32_t heading_page_style();
int32_t heading_page_source();
float heading_page_shown_heading();
const HeadingPageState& heading_page_state();
