// Transponder control comes with its own change; until then its page never
// opens.
#include "xpdr/xpdr_control.h"

void xpdr_init() {}
void xpdr_second_tick() {}
void xpdr_page_open() {}
void xpdr_page_close() {}
bool xpdr_page_is_open() { return false; }
void xpdr_vfr() {}
int32_t xpdr_handle(int32_t event) { return event; }
void xpdr_entry_draw() {}
void xpdr_legends_draw(Pixel*) {}
void xpdr_view_draw(Pixel*) {}
