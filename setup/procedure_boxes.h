// What the installer menu's procedures and monitors write into the value box
// and the message box each frame, and the value texts they share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/value_box.h"
#include "gfx/pixel.h"

// A choice shown but refused (a serial port another port's device needs,
// GPS-WMM without a position): grey, readable on black, with the reason in
// the message box.
constexpr Pixel COLOUR_REFUSED = 0xFF808080;

// The value line; an empty text is drawn as one blank, since an empty value
// would leave the menu's idle text standing.
void procedure_value(const char* text, Pixel colour, int32_t style = VALUE_STYLE_SMALL);
// The value box's step arrows.
void procedure_arrows(bool decrease, bool increase);
// Up to three lines of the message box, yellow unless told.
void procedure_messages(const char* a, const char* b = nullptr, const char* c = nullptr,
                        Pixel colour = COLOUR_YELLOW);

// Tenths with the sign in front: 15 is "+1.5", -5 is "-0.5", 0 is "0.0".
void write_signed_tenths(char* out, size_t size, int32_t v);
