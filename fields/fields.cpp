// The data fields come with their own change; until then nothing is drawn
// and no field flag is set.
#include "fields/fields.h"

void fields_draw(Pixel*, Pixel*) {}
bool alt_tape_shown() { return false; }
bool ias_tape_shown() { return false; }
bool set_alt_shown() { return false; }
bool set_alt_coupled() { return false; }
bool dg_display_shown() { return false; }
bool bug_visible() { return false; }
void battery_indicator_draw(Pixel*) {}
