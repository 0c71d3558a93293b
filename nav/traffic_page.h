// The traffic page (display mode 4): the targets of the traffic store
// around the own aircraft, track up, on three range rings, with a heading
// arc at the top, altitude tags, trend arrows and velocity vectors. The knob
// changes the range; a knob push enters the selection mode, in which the
// knob steps through the shown targets and a band at the top gives the
// selected one's details. Its menu (the altitude filter and the own
// address) is nav/traffic_menu.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/pixel.h"
#include "nav/traffic_menu.h"
#include "traffic/traffic_store.h"

// The outer ring's range, nautical miles, by range index.
constexpr int32_t TRAFFIC_RANGE_COUNT = 8;
constexpr int32_t TRAFFIC_RANGE_START = 4;
int32_t traffic_range_nm(int32_t index);

// Fixed geometry: the own aircraft's place and the outer ring's radius.
constexpr float TRAFFIC_CENTRE_X = 160.0f;
constexpr float TRAFFIC_CENTRE_Y = 160.0f;
constexpr float TRAFFIC_OUTER_RING_PX = 150.0f;

struct TrafficPageState {
    int32_t range_index = TRAFFIC_RANGE_START;  // 0..7
    bool select_mode = false;                   // the selection band is shown
    uint32_t selected_address = 0;              // 0: none
    int32_t shown_count = 0;                    // targets drawn in the last frame
    float track_up_deg = 0.0f;     // true track at the top for the targets (0 without one)
    bool heading_ok = false;       // a track was available in the last frame
    float arc_direction_deg = 0.0f;   // the arc's smoothed direction, 0..360
    int32_t pulse_level = 80;      // grey level of the selection highlight, 80..208
    int32_t pulse_step = 16;
};

// Start-up: selection off, menu closed, range 15 nm, the filter and own
// address from the parameter store. The page's direction is always the
// link's ownship track: PARAM_TRAFFIC_SOURCE is put back to 0.
void traffic_page_init();
void traffic_page_draw(Pixel* overlay, Pixel* background);
void traffic_legends_draw(Pixel* overlay);
// The events no element took; 0 when consumed.
int32_t traffic_page_handle(int32_t event);
// The left push on the page: ends the selection and opens the menu.
void traffic_menu_open();
const TrafficPageState& traffic_page_state();

// Ring label text: ring 0 the outer (the range), 1 the middle (two thirds
// of it), 2 the inner (a third): whole miles as they are, others with one
// decimal ("1.7" at 5 nm).
void traffic_ring_label(int32_t range_nm, int32_t ring, char* out, int32_t size);
// Where a target lies on the display for a range and the direction at the
// top; false when either position is unknown.
bool traffic_screen_position(const TrafficRecord& own, const TrafficRecord& target, float range_nm, float up_deg,
                             float* x, float* y);
// The selection band's distance: one decimal below 10 nm, whole miles up to
// 999, "---" beyond or without positions or a distance; "nm" after it.
void traffic_band_distance_text(const TrafficRecord& own, const TrafficRecord& t, char* out, size_t size);
// Relative altitude tag in hundreds of feet, rounded half away from zero,
// signed, at least two digits ("+05", "-12", "+00").
void traffic_altitude_tag(int32_t relative_ft, char* out, int32_t size);
