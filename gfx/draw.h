// Vector primitives: spans, rectangles, discs, the anti-aliased line, the
// line clipper and the visibility test of square symbols. Every primitive
// clips, so nothing is written outside the surface whatever the coordinates.
#pragma once

#include "gfx/pixel.h"

// A solid span on row y from column x0 to x1 inclusive. x0 and x1 are clamped
// to 0..319 and y to 0..239 (a span above the display lands on row 0, one below
// on row 239), whatever surface size is passed; nothing is drawn when the
// clamped x0 lies right of the clamped x1.
void draw_hline(Pixel* s, int w, int h, int x0, int x1, int y, Pixel c);

// Fills x0 <= x < x1, y0 <= y < y1 after ordering the corners; the right
// column and the bottom row are exclusive.
void fill_rect(Pixel* s, int w, int h, int x0, int y0, int x1, int y1, Pixel c);

// Every pixel (cx + i, cy + j), i and j in -r..r, with i*i + j*j <= r*r.
void fill_circle(Pixel* s, int w, int h, int cx, int cy, int r, Pixel c);

// Wu-style line about two pixels wide: along the line the pixel under it is
// set outright and the weight of one more pixel is shared between its two
// neighbours across the line. The end pixels are weighted by the fractional
// coverage of the end points.
void draw_line_aa(Pixel* s, int w, int h, float x0, float y0, float x1, float y1, Pixel c);
// The same line one step at a time (what draw_line_aa does where the
// processor lacks the wide lanes), the reference the faster form is tested
// against.
void draw_line_aa_reference(Pixel* s, int w, int h, float x0, float y0, float x1, float y1, Pixel c);

// Liang-Barsky clipping to xmin <= x <= xmax, ymin <= y <= ymax (note the
// argument order: xmin, xmax, ymax, ymin). False when nothing of the segment
// lies inside; the points are then unchanged. Otherwise true with the end
// points moved onto the window's edges.
bool clip_line(float& x0, float& y0, float& x1, float& y1, float xmin, float xmax, float ymax, float ymin);

// True when a square of the given size centred on (cx, cy) touches the window.
bool square_visible(float cx, float cy, int xmin, int xmax, int ymin, int ymax, int size);
