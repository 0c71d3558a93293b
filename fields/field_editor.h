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
void button_legends_draw(Pixel* overlay);
