// What the heading displays share: their colour schemes and angle rules, the
// view record the rose, the HSI and the arc draw from, the pictures made
// from the stored 4-bit images, turned symbols and labels, and the compass
// rose itself (heading rose and HSI).
#pragma once

#include <cstdint>

#include "gfx/pixel.h"

// The rose and the HSI turn about the display's centre.
constexpr float ROSE_CX = 160.0f;
constexpr float ROSE_CY = 120.0f;

// Colours of the heading displays for a colour scheme ("UI STYLE").
struct HeadingColours {
    Pixel rose = COLOUR_GREY_B0;      // ticks, labels, fixed marks
    Pixel aircraft = COLOUR_WHITE;    // tint of the aircraft outline
    Pixel course = COLOUR_MAGENTA;    // course pointer, deviation bar, course line
};
HeadingColours heading_colours(int32_t scheme);

// Everything the rose, the HSI and the arc draw: the heading page's smoothed
// values and what the GPS reports about them.
struct HeadingView {
    float heading = 0.0f;        // H, the direction at the top, [0, 360)
    float desired_track = 0.0f;  // DTK, degrees
    float bearing = 0.0f;        // BRG to the active waypoint, degrees
    float xtk_nm = 0.0f;         // cross-track error, positive: the course lies to the right
    float distance_nm = 0.0f;    // to the waypoint
    float scale_nm = 5.0f;       // S, the arc's range, never below 1
    int32_t scale_index = 2;     // the range chosen on the knob
    bool gps_source = false;     // the top is the GPS track: the rose shows the bearing pointer (when there is one)
    bool bug_shown = false;
    float bug = 0.0f;            // smoothed heading bug, [0, 360)
    // The demonstration route counts as valid in every respect.
    bool demo = false;
    bool track_valid = false;
    bool xtk_valid = false;
    bool bearing_valid = false;
    // The GPS has a fix (a position or a ground speed): without a track it is
    // standing still, not missing.
    bool gps_fix = false;
    bool receiving = false;      // bytes arrive from the GPS at all
    bool xpdr_gps = false;       // the GPS is the transponder's (it reports no course)
    char waypoint[6] = {};       // identifier, at most 5 characters
    int32_t scheme = 0;          // colour scheme
    HeadingColours colours{};
};

// A small T after a GPS TRK title whose label ends at x (top y): the GPS
// directions shown are true, no variation being known for them.
void heading_true_mark_draw(Pixel* background, int x, int y);

// An angle reduced fully into [-180, 180] (by any number of turns).
float heading_reduce180(float deg);
// Whole degrees brought into -179..180 by any number of turns.
int32_t wrap_int180(int32_t n);

// The point at radius r and direction a (degrees clockwise from the top)
// around (cx, cy).
void heading_polar(float cx, float cy, float r, float a_deg, float* x, float* y);

// A stored coverage picture as an outline tinted with `tint`: coverage c
// gives colour_scale(tint AND G, 16c / 255), G the opaque grey of channels
// 16c, so the alpha follows the coverage. out holds w x h pixels.
void heading_outline_picture(Pixel* out, const uint8_t* image, int w, int h, Pixel tint);
// A stored coverage picture as a tinted symbol: c gives
// colour_blend(0, tint, c / 15).
void heading_tinted_picture(Pixel* out, const uint8_t* image, int w, int h, Pixel tint);

// A picture centred on (cx, cy), turned clockwise by angle_deg on the screen
// and shown at `scale` times its size, onto a 320 x 240 layer. opacity 0
// copies every pixel the picture covers (clear ones too); otherwise the
// picture is blended by that constant weight.
void heading_picture_draw(Pixel* layer, const Pixel* picture, int w, int h, float cx, float cy, float angle_deg,
                          float scale, float opacity);

// Rose label number i (0..11: N, 3, 6, E, 12, 15, S, 21, 24, W, 30, 33): a
// 16 x 16 cell in font 6 and the colour, centred on (cx, cy) and turned by
// angle_deg so that its top faces outward. The cells are remade only when
// the colour changes.
void heading_label_draw(Pixel* layer, int i, Pixel colour, float cx, float cy, float angle_deg, float opacity);
// How many times the label cells were made.
uint32_t heading_label_builds();

// The compass rose around (160, 120) with the view's heading at the top:
// labels and ticks on the background, the fixed 45- and 90-degree marks, and
// on the overlay the bearing pointer (GPS source) and the heading bug.
void compass_rose_draw(Pixel* overlay, Pixel* background, const HeadingView& v);
