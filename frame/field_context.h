// What every data field is drawn with (the layers, the colours of the UI
// style, the slot's position and font), and the flags the fields of a frame
// leave for the rest of the instrument: the set-value sequences choose their
// table from them, the heading displays show the bug by them. The flags are
// those of the frame last drawn. This module sits below the fields, the tapes
// and gauges and the heading displays, so each of them can read the flags
// without reaching into another.
#pragma once

#include <cstdint>

#include "gfx/font.h"
#include "gfx/pixel.h"

struct FieldContext {
    Pixel* overlay = nullptr;
    Pixel* background = nullptr;
    Pixel value_colour = 0xFF00FF00; // theme colour of the values
    Pixel edit_colour = 0xFFFF00FF;  // the slot whose id is being changed
    Pixel tape_colour = 0xFFD0B04E;  // airspeed and altitude tapes
    Pixel label_colour = 0xFFFFFFFF;
    Pixel colour = 0xFF00FF00;       // chosen for this slot's value
    int32_t style = 0;               // "UI STYLE" of the frame
    int x = 0;                       // slot position: label centre; the value sits 18 rows lower
    int y = 0;
    FontId font = 8;                 // value font
    int32_t mode = 0;                // display mode being drawn
    int slot = 0;
    bool editing = false;            // layout editing: slot selection
    int edit_slot = -1;              // slot under the editing cursor
    bool edit_value = false;         // the id of edit_slot is being changed
};

struct FieldFlags {
    bool alt_tape_shown = false;
    bool ias_tape_shown = false;
    bool set_alt_shown = false;
    bool set_alt_coupled = false;  // SET ALT shown and the autopilot active
    bool dg_display_shown = false; // DG HDG tape or HDG ROSE on the page
    bool bug_visible = false;      // heading bug shown on the heading displays
};

// Program start: every flag clear.
void field_flags_init();
// Start of a frame's fields: every flag but bug_visible cleared.
void field_flags_frame_start();

bool alt_tape_shown();
bool ias_tape_shown();
bool set_alt_shown();
bool set_alt_coupled();
bool dg_display_shown();
bool bug_visible();

void field_flag_alt_tape_shown();
void field_flag_ias_tape_shown();
void field_flag_set_alt_shown(bool coupled);
void field_flag_dg_display_shown();
void field_flag_bug_visible_set(bool visible);
