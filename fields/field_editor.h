// The field editor (the left button's MENU on the attitude and heading
// pages) and the two button legends.
#pragma once

#include <cstdint>

#include "gfx/pixel.h"

void field_editor_open();
void field_editor_close();
int32_t field_editor_handle(int32_t event);
void field_editor_draw();
bool field_editor_active();   // slot selection or id change
bool field_editor_changed();
// What the field renderer shows of the editor: slot selection, the slot under
// the cursor, and whether that slot's id is being changed.
bool field_editor_editing();
int field_editor_cursor_slot();
bool field_editor_value_editing();
void button_legends_draw(Pixel* overlay);
