// The field editor and the two button legends of the attitude and heading
// pages. The left button's MENU opens the editor on the current layout: the
// knob walks a cursor over the slots, a knob push starts changing the id of
// the slot under it (the knob then steps through the ids the slot may hold
// with this installation), the next push goes back to the slots. Every
// change goes into the layout and the layout store at once, so it is kept
// however the editor or the program ends. The right button steps through the layouts of the display
// mode; its legend tells which one is shown.
#pragma once

#include <cstdint>

#include "gfx/pixel.h"

struct FieldEditor {
    bool editing = false;       // open: selecting a slot
    bool value_editing = false; // the id of the slot under the cursor is being changed
    int cursor_slot = 0;        // attitude 0..8, heading 0..6
    bool cursor_moved = false;  // since the editor opened or the last id change ended
    bool changed = false;       // the cursor moved or an id changed since the editor opened
};

// Program start: closed.
void field_editor_init();

// The left push on a layout with fields: the cursor starts on the heading
// tape (attitude) or the main presentation (heading).
void field_editor_open();
// Saves the layouts when the editor was open, then closes it.
void field_editor_close();
// The events no element, menu or page overlay took; 0 when consumed. While
// the editor is open it takes every event (the right push without effect).
int32_t field_editor_handle(int32_t event);
// Every frame: the value box while the editor is open.
void field_editor_draw();

bool field_editor_active();   // slot selection or id change
bool field_editor_changed();
// What the field renderer shows of the editor: slot selection, the slot under
// the cursor, and whether that slot's id is being changed.
bool field_editor_editing();
int field_editor_cursor_slot();
bool field_editor_value_editing();
const FieldEditor& field_editor_state();

// The ids a slot may hold as the instrument is installed (bit n for id n):
// the slot's own set, without the GPS values when no GPS is on serial 1, the
// temperatures without the sensor, the magnetic heading, and AOA while the
// AOA function is off. The demonstration offers the slot's whole set.
uint32_t field_editor_allowed_ids(int32_t mode, int slot);

// The id a slot shows: what the layout holds, but the baro setting under
// the attitude page's BARO ALT box, whatever the layout holds there.
uint16_t field_editor_shown_id(int32_t mode, int slot);
// While a slot's id changes, whether the knob has an id to go to below and
// above the one shown (the arrows of the value box); neither for the baro
// setting held under the altitude box.
struct FieldIdNeighbours {
    bool below = false;
    bool above = false;
};
FieldIdNeighbours field_editor_id_neighbours(int32_t mode, int slot);

// The right button with nothing open to take it: the next layout of the
// display mode (attitude and heading 0, 1, 2, the no-fields layout 3 and
// round again; traffic 0, 1), kept in PARAM_USER_VIEW.
void field_layout_step();

// MENU / NEXT / DONE over the left button and the layout (2:3, or AI on the
// no-fields layout) over the right one; nothing while a set-value element,
// the brightness overlay or the installer menu is open.
struct ButtonLegend {
    char text[8] = {};   // empty: no legend
    Pixel colour = 0;
    int x = 0;           // centre of the text
    int y = 0;
};
struct ButtonLegends {
    ButtonLegend left;
    ButtonLegend right;
};
ButtonLegends button_legends_view();
// Every frame on the attitude and heading pages: an id change ends when the
// page has no fields to change; then the legends of the view.
void button_legends_draw(Pixel* overlay);
