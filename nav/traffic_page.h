// The traffic page and its menu.
#pragma once

#include <cstdint>

#include "gfx/pixel.h"

void traffic_page_init();
void traffic_page_draw(Pixel* overlay, Pixel* background);
void traffic_menu_draw();
void traffic_legends_draw(Pixel* overlay);
int32_t traffic_page_handle(int32_t event);
void traffic_menu_open();
void traffic_menu_close();
bool traffic_menu_is_open();
