// The field editor comes with its own change. Until then it only opens and
// closes, and takes every event while open, so that the left button's walk
// (MENU, then the SETUP and INSTALL menus) runs as on the instrument.
#include "fields/field_editor.h"

namespace {

struct FieldEditor {
    bool editing = false; // open, selecting a slot
};

} // namespace

static FieldEditor s_editor;

void field_editor_open() { s_editor = FieldEditor{true}; }
void field_editor_close() { s_editor = FieldEditor{}; }
int32_t field_editor_handle(int32_t event) { return s_editor.editing ? 0 : event; }
void field_editor_draw() {}
bool field_editor_active() { return s_editor.editing; }
bool field_editor_changed() { return false; }
bool field_editor_editing() { return false; }
int field_editor_cursor_slot() { return -1; }
bool field_editor_value_editing() { return false; }
void button_legends_draw(Pixel*) {}
