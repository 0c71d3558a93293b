// The ten built-in bitmap fonts and the text operations.
//
// Glyphs are 4-bit coverage (0..15) stored side by side in one strip per font,
// two pixels per byte (left pixel in the high nibble), rows stored from the
// bottom line upwards. Fonts 0-4 are the LCD family, 5-9 the proportional one.
#pragma once

#include <cstdint>

#include "gfx/pixel.h"

using FontId = int;  // 0..9

constexpr int FONT_COUNT = 10;

struct Font {
    const uint8_t* strip;  // pitch / 2 bytes per row, height rows, bottom row first
    int pitch;             // strip width in pixels
    int height;            // rows
    int reserved;          // always 0
    const char* charset;   // characters present, in strip order
    const uint16_t* offsets;  // strlen(charset) + 1 entries; glyph i is columns offsets[i]..offsets[i+1]-1
};

// The font table (gfx/font_data.cpp); nullptr for an id outside 0..9.
const Font* font_get(FontId font);

// Draws the text with its first glyph's left column at x and the glyphs' top
// row at y + 1. A character an LCD font (0-4) lacks is drawn from the
// proportional font of the same size (or the proportional text font 5 or 6),
// centred in the LCD font's cell; a character no font offers (the blank
// among them) draws nothing and advances by 7. Widths count the same way.
void draw_text(Pixel* s, int w, int h, FontId font, int x, int y, Pixel c, const char* text);
// draw_text at (x - width / 2, y - height / 2), both truncated.
void draw_text_centred(Pixel* s, int w, int h, FontId font, int x, int y, Pixel c, const char* text);
// draw_text at (x - width, y).
void draw_text_right(Pixel* s, int w, int h, FontId font, int x, int y, Pixel c, const char* text);
// One glyph as in draw_text; returns its advance (7 for a character no font offers).
int draw_char(Pixel* s, int w, int h, FontId font, int x, int y, Pixel c, char ch);

// Sum of the advances; 0 for an empty text.
int text_width(FontId font, const char* text);
// One advance, as draw_char.
int char_width(FontId font, char ch);

// The font for a nominal size 10, 14, 17, 20 or 25 in the family that
// "UI FONT" selects (1 the LCD family, anything else the proportional one);
// every other size gives font 0.
FontId font_for_size(int size);
