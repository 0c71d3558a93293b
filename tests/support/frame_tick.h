// One frame tick as the host runs it: the simulated world moves on (the
// devices' clock and the demonstration), then the ten paint passes, the last
// of which renders the frame.
#pragma once

#include "device/sim_devices.h"
#include "flightdata/demo_data.h"
#include "gfx/pixel.h"
#include "pages/page_manager.h"
#include "tests/support/control_passes.h"

inline void world_step()
{
    dev_tick_advance(2);
    demo_step();
}

inline void frame_tick_into(Pixel* frame)
{
    world_step();
    control_passes(10);
    render_frame(frame);
}
