// Integer point-splat primitives of the traffic page: a point spread with
// bilinear 16.16 weights over the four pixels around it, circles and lines
// made of such points, and a symbol turned to any angle whose alpha serves as
// the coverage of one colour. Their blending rules are their own (not
// colour_blend).
#pragma once

#include <array>
#include <cstdint>

#include "gfx/pixel.h"

struct SplatSurface {
    Pixel* pixels = nullptr;
    int width = 0;
    int height = 0;
};

// A sprite used as a coverage mask: only the alpha byte of each pixel counts.
struct SymbolImage {
    const Pixel* pixels = nullptr;
    int width = 0;
    int height = 0;
};

// k = ((weight & 0xFFFFFF) * colour alpha) >> 16 as a byte: 255 gives the
// colour with alpha 0xFF, 0 leaves the pixel, otherwise every colour channel c
// moves to c + k (s - c) / 255 and alpha a to a + k (k - a) / 255.
Pixel blend_coverage(Pixel pixel, uint32_t weight, Pixel colour);
// a = 0 gives under; a = 255 or a transparent under gives the colour's RGB
// with alpha a; otherwise each channel u moves to u + a (s - u) / 255 and the
// alpha u_a to u_a + a (a - u_a) / 255.
Pixel blend_alpha_byte(uint32_t a, Pixel colour, Pixel under);

// Spreads a point over the pixels (ix, iy) .. (ix + 1, iy + 1) around it
// (ix = floor-like integer part) with 16.16 bilinear weights; pixels outside
// the surface are skipped.
void plot_point(const SplatSurface& s, float x, float y, Pixel colour);
// Points at steps of 1 / (2r) radians over the upper and lower half; nothing
// for r <= 0.
void draw_point_circle(const SplatSurface& s, Pixel colour, float cx, float cy, float r);
// Unit steps from (x0, y0) towards (x1, y1) while on the surface and not past
// the end point. Always returns false.
bool draw_point_line(const SplatSurface& s, float x0, float y0, float x1, float y1, Pixel colour);
// The plain forms of the three above, one pixel at a time through
// blend_coverage, kept as the reference that the faster ones (all four
// pixels of a point inside the surface blended at once) are tested against.
void plot_point_reference(const SplatSurface& s, float x, float y, Pixel colour);
void draw_point_circle_reference(const SplatSurface& s, Pixel colour, float cx, float cy, float r);
bool draw_point_line_reference(const SplatSurface& s, float x0, float y0, float x1, float y1, Pixel colour);

// Bilinear alpha at (x, y), pixels outside the picture counting as 0.
uint32_t sample_alpha(const SymbolImage& symbol, float x, float y);
// The symbol centred on (x, y), turned clockwise by degrees, in colour with
// its alpha as coverage, over the pixels of under (which may be the same
// surface). False, drawing nothing, when the turned picture does not fit.
bool draw_symbol_rotated(const SplatSurface& s, const SplatSurface& under, const SymbolImage& symbol, Pixel colour,
                         float x, float y, float degrees);
// The plain per-pixel form of draw_symbol_rotated (every pixel of the turned
// box sampled with sample_alpha), kept as the reference that the faster one
// is tested against; it also draws symbols larger than 64 x 64.
bool draw_symbol_rotated_reference(const SplatSurface& s, const SplatSurface& under, const SymbolImage& symbol,
                                   Pixel colour, float x, float y, float degrees);
// The faster form without the processor's wide vector instructions (what
// draw_symbol_rotated uses where they are missing), for the tests.
bool draw_symbol_rotated_portable(const SplatSurface& s, const SplatSurface& under, const SymbolImage& symbol,
                                  Pixel colour, float x, float y, float degrees);

// A symbol turned and placed once, for one drawn again and again at the
// same place: the alpha that draw_symbol_rotated blends at each pixel of
// the turned box, row by row, so that drawing it again only blends. The
// colour is given when drawing.
constexpr int TURNED_SYMBOL_SIDE = 24;  // a 16 by 16 symbol at any turn
struct TurnedSymbol {
    bool fits = false;  // the turned picture fits the surface; else nothing is drawn
    int32_t surface_width = 0, surface_height = 0;  // the surface it was placed on
    int32_t left = 0, top = 0, rows = 0;            // the box on the surface
    float centre_x = 0.0f, centre_y = 0.0f;         // where it was placed
    float half_width = 0.0f, half_height = 0.0f;    // half the turned box, for the fit test
    // Per row: the columns with any coverage, from left + first.
    std::array<uint8_t, TURNED_SYMBOL_SIDE> first{}, count{};
    // Row r's alpha from TURNED_SYMBOL_SIDE * r (eight bytes of room after the last).
    std::array<uint8_t, TURNED_SYMBOL_SIDE * TURNED_SYMBOL_SIDE + 8> alpha{};
};
// Turns and places the symbol for a surface of the given size, as
// draw_symbol_rotated (s, s, ...) would. False, leaving out as it was, when
// the turned box is larger than a TurnedSymbol holds.
bool symbol_turn(int32_t surface_width, int32_t surface_height, const SymbolImage& symbol, float x, float y,
                 float degrees, TurnedSymbol* out);
// Blends it in colour over the surface's own pixels: the same pixels as
// draw_symbol_rotated (s, s, symbol, colour, x, y, degrees). Returns
// whether it fits (false also for a surface of another size than it was
// placed on).
bool turned_symbol_draw(const SplatSurface& s, const TurnedSymbol& t, Pixel colour);
// A symbol turned at a whole-pixel centre is the same picture at every
// whole-pixel centre, only moved: this blends it centred on the whole pixel
// (x, y) of any surface, the same pixels as draw_symbol_rotated (s, s,
// symbol, colour, x, y, degrees). False, drawing nothing, when it does not
// fit there, or when it was not placed on a whole pixel where it fitted.
bool turned_symbol_draw_at(const SplatSurface& s, const TurnedSymbol& t, int32_t x, int32_t y, Pixel colour);
