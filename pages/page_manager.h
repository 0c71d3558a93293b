// The page manager: the instrument's main loop body. On every paint pass it
// turns the bezel control levels into at most one control event and offers
// that event down a fixed chain of overlays, menus and pages; on every
// presentation it renders the frame of the current display mode from the two
// drawing layers into the frame buffer. It reaches the pages through the
// page table only.
#pragma once

#include <cstdint>

#include "gfx/pixel.h"
// What the pages share with the manager, and the table it reaches them
// through; included here so that users of the manager see them too.
#include "frame/page_framework.h"
#include "pages/modal_state.h"
#include "pages/page_table.h"

// At start-up, after the parameter defaults: display mode from the
// parameters, detector cleared, the present control levels taken as already
// seen (a control held during start-up reports no press), two black frames.
void page_manager_init();

// One paint pass is filter_bank_step (frame/display_filter.h), then these two.
void detect_control_event();
void dispatch_control_event();

// One presentation: renders the current page into the 320 x 240 frame.
void render_frame(Pixel* frame);

// The pending event (EV_NONE when there is none); take also clears it. For
// the host's scripted input and for tests that watch the detector alone.
int32_t control_event_pending();
int32_t control_event_take();
