// The host's status line: short reports of the run's outside sources (a GPS,
// a flight simulator) on stderr and, for a few seconds, in two lines of small
// text in the empty strip at the foot of the window picture, below the bezel.
#pragma once

#include <cstdint>

#include "gfx/pixel.h"

// The rows the status line owns in the 480 by 625 window image.
constexpr int STATUS_TOP = 578;
constexpr int STATUS_BOTTOM = 621;  // exclusive
constexpr uint64_t STATUS_SHOW_MS = 6000;
constexpr int STATUS_TEXT_MAX = 160;  // characters kept of one report

// No report shown; stderr stays as it is.
void status_line_init();
// Prints "zr40sim: <text>" on stderr and shows the text in the window from
// now_ms (the run's clock) for STATUS_SHOW_MS. A longer text is cut.
void status_line_post(const char* text, uint64_t now_ms);
// The text in the window at now_ms ("" when none).
const char* status_line_text(uint64_t now_ms);
// Redraws the strip of the window image (window_w pixels wide, like the
// bezel) from the bezel when what it shows changed since the last call (a new
// report, or the shown one expired). Returns true when it redrew.
bool status_line_draw(Pixel* window, const Pixel* bezel, int window_w, uint64_t now_ms);
