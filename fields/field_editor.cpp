// The field editor comes with its own change; until then it never opens
// and passes every event on.
#include "fields/field_editor.h"

void field_editor_open() {}
void field_editor_close() {}
int32_t field_editor_handle(int32_t event) { return event; }
void field_editor_draw() {}
bool field_editor_active() { return false; }
bool field_editor_changed() { return false; }
bool field_editor_editing() { return false; }
int field_editor_cursor_slot() { return -1; }
bool field_editor_value_editing() { return false; }
void button_legends_draw(Pixel*) {}
