// The shared value box at the bottom of the display and the message box
// above it. Whoever owns the knob for the moment (a set-value element, the
// traffic menu, the field editor, the installer menu, the transponder page)
// fills the box while it draws; the box is emptied at the start of every
// frame and drawn once after the pages.
#pragma once

#include <cstdint>

#include "gfx/pixel.h"

// Value styles: 0 font 6, 1 font 7, 3 font 5; 2, 4 and 5 edit the value
// character by character with a cursor.
constexpr int VALUE_STYLE_NORMAL = 0;
constexpr int VALUE_STYLE_LARGE = 1;
constexpr int VALUE_STYLE_EDIT_WIDE = 2;   // font 7, fixed cells
constexpr int VALUE_STYLE_SMALL = 3;
constexpr int VALUE_STYLE_EDIT = 4;        // font 6, gap 5
constexpr int VALUE_STYLE_EDIT_TIGHT = 5;  // font 6, gap 2

constexpr int CURSOR_NONE = 0;
constexpr int CURSOR_OUTLINE = 1;
constexpr int CURSOR_FILLED = 2;

struct ValueBox {
    char title[16] = {};
    int32_t title_style = 0;     // 0 font 5, 1 font 6
    Pixel title_colour = 0;      // also the cursor colour
    char value[16] = {};
    int32_t value_style = 0;
    Pixel value_colour = 0;      // also the arrows' colour
    bool show_decrease = false;
    bool show_increase = false;
    int32_t cursor_index = 0;
    int32_t cursor_style = 0;
    char message[3][32] = {};
    Pixel message_colour = 0;
};

void value_box_init();
// Empties title, value and the three message lines.
void value_box_clear();
// Copy up to 15 characters; an empty (or null) text changes only style and colour.
void value_box_set_title(const char* text, int32_t style, Pixel colour);
void value_box_set_value(const char* text, int32_t style, Pixel colour);
void value_box_show_decrease(bool show);
void value_box_show_increase(bool show);
void value_box_set_cursor(int32_t index);
void value_box_set_cursor_style(int32_t style);
// Up to 31 characters per line; a null line is emptied.
void message_box_set(const char* line1, const char* line2, const char* line3, Pixel colour);
const ValueBox& value_box_get();

// Draws the box, its arrows, its value (with the editing cursor) and the
// message box onto the overlay layer.
void value_box_draw(Pixel* overlay);

// Three-digit heading text: 0 is written 360, below 100 with leading zeros,
// an invalid heading as three dashes. out holds at least 4 characters.
void heading_text(char* out, int out_size, float heading_deg, bool valid = true);
