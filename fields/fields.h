// The data fields drawn around the attitude and heading pages: the renderer
// that walks the slots of the current layout each frame, the small value
// fields, and the battery status indicator. The flags the fields leave
// (bug_visible and the others) are in fields/field_context.h.
#pragma once

#include <cstdint>

#include "fields/field_context.h"
#include "gfx/pixel.h"

// Program start: the theme colours of style 0, no flags.
void fields_init();

// Once per frame on the attitude and heading pages, after the page itself.
void fields_draw(Pixel* overlay, Pixel* background);

// The theme colours of a "UI STYLE" (0 LEGACY, 1 EFIS, 2 VINTAGE); false for
// another value, which keeps the colours of the frame before.
struct FieldTheme {
    Pixel label = 0xFFFFFFFF;
    Pixel value = 0xFF00FF00;
    Pixel tape = 0xFFD0B04E;
};
bool field_theme_for_style(int32_t style, FieldTheme* out);

// One field as the renderer draws it, from a given context (tests).
void field_draw(uint16_t id, FieldContext& c);

// Battery sprite with the charge, the external-power bolt and ON BATTERY;
// drawn only while nothing modal is open.
void battery_indicator_draw(Pixel* overlay);
