// The pages of the three display modes, as the page manager reaches them:
// one row per mode with its frame, its events and its layout. Adding a page
// is adding a row; the page manager includes this table and no page
// includes the manager.
#pragma once

#include <array>
#include <cstdint>

#include "frame/page_framework.h"
#include "gfx/pixel.h"

struct PageEntry {
    DisplayMode mode = MODE_ATTITUDE;
    // The page's whole frame into the frame buffer: page, fields, overlays,
    // value box, legends, then the layers composed.
    void (*frame)(Pixel* frame) = nullptr;
    // Sees every event that no set-value element, menu or page overlay took,
    // before the field editor; it never consumes one. May be null.
    void (*watch)(int32_t event) = nullptr;
    // The events left after the overlays, menus and the field editor;
    // returns EV_NONE when it consumed the event.
    int32_t (*handle)(int32_t event) = nullptr;
    // Takes the page's presentation from the current layout, before each
    // frame. May be null.
    void (*apply_layout)() = nullptr;
    // The status flags the page shows now (StatusFlag bits).
    uint32_t (*status_flags)() = nullptr;
    // The frame paints every background pixel, so the background need not
    // be cleared first.
    bool fills_background = false;
};

constexpr int PAGE_COUNT = 3;
const std::array<PageEntry, PAGE_COUNT>& page_table();
// The row of a display mode (the attitude row for a value without one).
const PageEntry& page_for(DisplayMode mode);

// The status flag of a page, as its row chooses, while the flash phase is on.
// The traffic page shows only ALIGN, the heading page ALIGN only in its rose
// style.
void status_flag_draw(Pixel* overlay, DisplayMode page);
