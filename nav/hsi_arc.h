// The GPS HSI and arc presentations of the heading page. The HSI is a
// track-up rose with the course pointer and the course deviation bar; the
// arc shows the upper part of a large rose above the own aircraft, the
// bearing to the active waypoint, the waypoint at its distance within the
// range chosen on the knob, and the course line.
#pragma once

#include <array>
#include <cstdint>

#include "gfx/pixel.h"
#include "nav/compass_rose.h"

// The arc's ranges, nautical miles; the knob steps through them.
constexpr std::array<int32_t, 7> ARC_RANGES_NM = {1, 2, 5, 10, 20, 50, 100};
constexpr int32_t ARC_DEFAULT_SCALE_INDEX = 2;

// Range back to 5 nm.
void arc_range_reset();
int32_t arc_scale_index();
// The range at an index (limited to the table).
int32_t arc_range_nm(int32_t index);
// Knob turns change the arc's range: right one range smaller, left one
// larger, never past the ends. The event is never consumed.
int32_t arc_range_handle(int32_t event);

// Style 2: course section (deviation indicator or why there is none), own
// aircraft, the rose with its bearing pointer, the lubber line, the scale
// legends.
void hsi_draw(Pixel* overlay, Pixel* background, const HeadingView& v);
// Style 3: the fading arc scale, bearing and bug pointers with their pinned
// arrows, the waypoint with its course line, own aircraft, range legends.
void arc_draw(Pixel* overlay, Pixel* background, const HeadingView& v);
// The compass scale of an arc over the own aircraft at (160, 190), `heading`
// at the top: labels every 30 degrees and marks every 5, fading out towards
// the sides, only above row 100. The heading page's arc and the traffic
// page's heading arc.
void arc_compass_draw(Pixel* overlay, float heading_deg, Pixel colour);
// The arc's knob legend, drawn over the bottom bar.
void arc_scale_legend_draw(Pixel* overlay);

// Deviation of the HSI's bar from the centre, pixels (30 a nautical mile,
// at most 70 either way).
float hsi_deviation_px(float xtk_nm);
// Where the arc puts the waypoint, ahead or behind: false when the bearing
// lies 90 degrees or more off the track (then its symbol is not drawn; the
// course line is).
bool arc_waypoint_point(const HeadingView& v, float* x, float* y);
// How often the tinted symbols were made (they follow the colour scheme).
uint32_t hsi_arc_picture_builds();
