// The traffic page comes with its own change; until then it draws nothing
// and its menu never opens.
#include "nav/traffic_page.h"

void traffic_page_init() {}
void traffic_page_draw(Pixel*, Pixel*) {}
void traffic_menu_draw() {}
void traffic_legends_draw(Pixel*) {}
int32_t traffic_page_handle(int32_t event) { return event; }
void traffic_menu_open() {}
void traffic_menu_close() {}
bool traffic_menu_is_open() { return false; }
