// The data fields drawn around the attitude and heading pages: the renderer
// that walks the slots of the current layout each frame and the small value
// fields (the battery indicator is the pages' own). The flags the fields leave
// (bug_visible and the others) are in frame/field_context.h.
#pragma once

#include <cstdint>

#include "frame/field_context.h"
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

