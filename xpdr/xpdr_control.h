// Control of the Tamber transponder on serial 2: its page, the VFR code and
// the views drawn on the attitude page.
#pragma once

#include <cstdint>

#include "gfx/pixel.h"

void xpdr_init();
void xpdr_second_tick();
void xpdr_page_open();
void xpdr_page_close();
bool xpdr_page_is_open();
void xpdr_vfr();
int32_t xpdr_handle(int32_t event);
void xpdr_entry_draw();
void xpdr_legends_draw(Pixel* overlay);
void xpdr_view_draw(Pixel* overlay);
