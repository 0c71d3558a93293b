#include "pages/slip_indicator.h"

#include <algorithm>
#include <cmath>

#include "device/flight_input.h"
#include "device/param_store.h"
#include "device/sim_devices.h"
#include "flightdata/demo_data.h"
#include "frame/display_filter.h"
#include "gfx/blend.h"
#include "gfx/sprites.h"
#include "pages/modal_state.h"

namespace {

constexpr int32_t FILTER_LENGTH = 75; // paint passes: a ball that settles in about 1.5 s
// With an overlay or menu open the indicator moves up by about this much, 3
// rows a frame.
constexpr int32_t RAISED_OFFSET = -37;
constexpr int32_t OFFSET_STEP = 3;

constexpr int TUBE_TOP = 206;
constexpr int BALL_TOP = 209;
constexpr int MARKER_TOP = 211;
constexpr int MARKER_LEFT_X = 146;
constexpr int MARKER_RIGHT_X = 174;

// The ball shows slip up to 10 either way; 7 of them move it 47 pixels.
constexpr float SLIP_LIMIT = 10.0f;
// Beyond this the ball rests against the end of the tube.
constexpr float BALL_TRAVEL = 42.0f;
// A flight simulator's ball at its stop is mapped onto this one's.
static_assert(FLIGHT_SLIP_AT_STOP / 7.0f * 47.0f > BALL_TRAVEL - 0.001f &&
                  FLIGHT_SLIP_AT_STOP / 7.0f * 47.0f < BALL_TRAVEL + 0.001f,
              "the simulators' slip stop is the ball's stop");
// At no slip the ball's centre is on column 161, midway between the two
// marker lines (columns 146-147 and 174-175); the ball rests 42 columns
// either side of that at the ends of the tube.
constexpr int BALL_COLUMN_AT_ZERO = 153;
constexpr int BALL_LEFT_STOP = BALL_COLUMN_AT_ZERO - 42;
constexpr int BALL_RIGHT_STOP = BALL_COLUMN_AT_ZERO + 42;

float slip_source()
{
    const float trim = static_cast<float>(param_get(PARAM_SLIP_TRIM)) / 10.0f;
    if (demo_mode_in_force() == 1)
        return demo_slip_get() + trim;
    if (dev_alignment_complete() != 0)
        return dev_slip() + trim;
    return 0.0f;
}

} // namespace

static SlipState s_slip;

void slip_indicator_init()
{
    s_slip = SlipState{};
    filter_setup(FILTER_SLIP, static_cast<float>(FILTER_LENGTH));
}

int32_t slip_offset_get() { return s_slip.offset; }

void slip_indicator_draw(Pixel* overlay)
{
    // Settles at 0, or at -39 where it steps 3 up and 3 down each frame.
    const int32_t target = nothing_modal_open() ? 0 : RAISED_OFFSET;
    if (s_slip.offset < target)
        s_slip.offset += OFFSET_STEP;
    if (s_slip.offset > target)
        s_slip.offset -= OFFSET_STEP;
    const int32_t offset = s_slip.offset;

    float s = slip_source();
    if (!std::isfinite(s))
        s = 0.0f;

    // On the overlay: the bottom bar of a layout with fields lies there
    // already and would otherwise hide the tube.
    const Sprite& tube = sprite_get(SPRITE_SLIP_TUBE);
    draw_sprite(overlay, tube, 160 - tube.width / 2, TUBE_TOP + offset);

    s = std::clamp(s, -SLIP_LIMIT, SLIP_LIMIT);
    const float x = filter_feed(FILTER_SLIP, s / 7.0f * 47.0f);

    // Two ball pictures half a pixel apart give the ball half-pixel steps.
    if (x < -BALL_TRAVEL) {
        draw_sprite(overlay, sprite_get(SPRITE_SLIP_BALL_B), BALL_LEFT_STOP, BALL_TOP + offset);
    } else if (x > BALL_TRAVEL) {
        draw_sprite(overlay, sprite_get(SPRITE_SLIP_BALL_A), BALL_RIGHT_STOP, BALL_TOP + offset);
    } else {
        const int column = static_cast<int>(x + 152.0f) + (BALL_COLUMN_AT_ZERO - 152);
        const bool half = static_cast<int>(x) < static_cast<int>(x + 0.5f);
        draw_sprite(overlay, sprite_get(half ? SPRITE_SLIP_BALL_B : SPRITE_SLIP_BALL_A), column, BALL_TOP + offset);
    }

    // The marker lines are copied, so they stay crisp over the ball.
    const Sprite& marker = sprite_get(SPRITE_SLIP_MARKER);
    if (marker.pixels != nullptr) {
        for (int mx : {MARKER_LEFT_X, MARKER_RIGHT_X})
            gfx_copy_block(overlay, marker.pixels, SCREEN_W, marker.height, mx, MARKER_TOP + offset, marker.width,
                           marker.height);
    }
}
