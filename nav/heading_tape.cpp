#include "nav/heading_tape.h"

#include <array>
#include <cmath>
#include <cstring>

#include "device/param_store.h"
#include "device/sim_devices.h"
#include "flightdata/autopilot.h"
#include "flightdata/demo_data.h"
#include "flightdata/heading_bug.h"
#include "frame/display_filter.h"
#include "gfx/blend.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "gfx/sprites.h"
#include "gps/gps_nav_store.h"
#include "gps/track_stabilisation.h"
#include "nav/compass_rose.h"
#include "nav/heading_art.h"
#include "nav/set_value_overlays.h"
#include "util/vec_math.h"

namespace {

// The tape's own smoothing channel and the one its start also sets up.
constexpr int FILTER_TAPE_SECOND = 2;
constexpr float TAPE_FILTER_LENGTH = 50.0f;
constexpr float SECOND_FILTER_LENGTH = 100.0f;

// Pointers stop this many degrees either side of the centre.
constexpr int32_t BEARING_PIN = 73;
constexpr int32_t BUG_PIN = 68;

struct TapePictures {
    // A: the scale as stored; B: the same half a pixel further along.
    std::array<Pixel, HEADING_TAPE_W * HEADING_TAPE_H> a{};
    std::array<Pixel, HEADING_TAPE_W * HEADING_TAPE_H> b{};
};

HeadingTapeState s_tape;
TapePictures s_pictures;

int32_t scheme() { return param_get(PARAM_UI_STYLE); }

// Arrow and pointer text: a black copy one pixel right and down first.
void shadowed_text(Pixel* overlay, int x, int y, Pixel c, const char* text)
{
    const FontId font = font_for_size(14);
    draw_text_centred(overlay, SCREEN_W, SCREEN_H, font, x + 1, y + 1, COLOUR_BLACK, text);
    draw_text_centred(overlay, SCREEN_W, SCREEN_H, font, x, y, c, text);
}

// A pointer's offset from the centre, held at the pin with an arrow beyond.
int32_t pinned(Pixel* overlay, int32_t off, int32_t pin, int left_x, int right_x, Pixel c)
{
    if (off > pin) {
        shadowed_text(overlay, left_x, 78, c, "<");
        return pin;
    }
    if (off < -pin) {
        shadowed_text(overlay, right_x, 78, c, ">");
        return -pin;
    }
    return off;
}

void title_draw(Pixel* background, SpriteId left, int left_x, SpriteId right, int right_x, int y)
{
    draw_sprite(background, sprite_get(left), left_x, y);
    draw_sprite(background, sprite_get(right), right_x, y);
}

// Columns v .. v + 159 of the circular strip onto the tape's rows.
void strip_draw(Pixel* overlay, const Pixel* picture, int32_t v)
{
    const int32_t first = ((v % HEADING_TAPE_W) + HEADING_TAPE_W) % HEADING_TAPE_W;
    const int32_t head = std::min<int32_t>(TAPE_VISIBLE, HEADING_TAPE_W - first);
    for (int row = 0; row < HEADING_TAPE_H; ++row) {
        Pixel* dst = overlay + TAPE_LEFT + SCREEN_W * (TAPE_TOP + row);
        const Pixel* src = picture + HEADING_TAPE_W * row;
        std::memcpy(dst, src + first, sizeof(Pixel) * static_cast<size_t>(head));
        std::memcpy(dst + head, src, sizeof(Pixel) * static_cast<size_t>(TAPE_VISIBLE - head));
    }
}

void frame_draw(Pixel* overlay, int32_t theme)
{
    if (theme == 1) {
        draw_hline(overlay, SCREEN_W, SCREEN_H, 80, 239, TAPE_TOP, COLOUR_GREY_80);
        draw_hline(overlay, SCREEN_W, SCREEN_H, 72, 247, 77, COLOUR_GREY_80);
        return;
    }
    // Slanted ends: cleared pixels cut the strip's corners.
    for (int k = 0; k < HEADING_TAPE_H; ++k) {
        const int y = TAPE_TOP + k;
        for (int x = 77; x <= 97 - k; ++x)
            put_pixel(overlay, SCREEN_W, SCREEN_H, x, y, 0);
        for (int x = 223 + k; x <= 242; ++x)
            put_pixel(overlay, SCREEN_W, SCREEN_H, x, y, 0);
    }
}

// The tape's input direction this frame; false when there is none (the
// GPS has no valid track): the reason is drawn instead.
bool direction_get(Pixel* overlay, Pixel* background, int32_t gps_mode, int32_t m, float* direction)
{
    if (gps_mode == TAPE_MODE_DG) {
        track_stabilise_stop(STAB_HEADING_TAPE);
        *direction = wrap360(dev_heading());
        title_draw(background, SPRITE_LABEL_DG, 124, SPRITE_LABEL_HDG, 172, 46 + m);
        return true;
    }
    const bool demo = demo_nav_in_use();
    const bool valid = gps_nav_track_valid();
    if (!demo && !valid) {
        track_stabilise_stop(STAB_HEADING_TAPE);
        const char* text = gps_nav_has_fix() ? "NO TRACK" : gps_nav_receiving() ? "NO GPS" : "NO DATA";
        const FontId font = font_for_size(10);
        draw_text_centred(overlay, SCREEN_W, SCREEN_H, font, 160, 61 + m, COLOUR_GREY_30, text);
        draw_text_centred(overlay, SCREEN_W, SCREEN_H, font, 160, 60 + m, COLOUR_YELLOW, text);
        return false;
    }
    float track = demo ? demo_track_get() : gps_nav_track_deg();
    s_tape.tape_bearing = demo ? demo_bearing_get() : gps_nav_bearing_deg();
    s_tape.tape_bearing_shown = demo || gps_nav_bearing_valid();
    // Only a real GPS track is stabilised; the demonstration route has no
    // fixes to bridge.
    if (param_get(PARAM_TRAK_STAB) != 0 && !demo)
        track = track_stabilise(STAB_HEADING_TAPE, track, dev_heading());
    else
        track_stabilise_stop(STAB_HEADING_TAPE);
    *direction = wrap360(track);
    title_draw(background, SPRITE_LABEL_GPS, 120, SPRITE_LABEL_TRK, 177, 46 + m);
    if (!demo && gps_nav_directions_true())
        heading_true_mark_draw(background, 177 + sprite_get(SPRITE_LABEL_TRK).width, 46 + m);
    return true;
}

}  // namespace

void heading_tape_init()
{
    const uint32_t builds = s_tape.builds;
    s_tape = HeadingTapeState{};
    s_tape.builds = builds;
    s_pictures = TapePictures{};
}

void heading_tape_build()
{
    heading_outline_picture(s_pictures.a.data(), HEADING_TAPE_SCALE_A, HEADING_TAPE_W, HEADING_TAPE_H,
                            COLOUR_WHITE);
    heading_outline_picture(s_pictures.b.data(), HEADING_TAPE_SCALE_B, HEADING_TAPE_W, HEADING_TAPE_H,
                            COLOUR_WHITE);
    s_tape.last_theme = scheme();
    ++s_tape.builds;
    filter_setup(FILTER_HEADING_TAPE, TAPE_FILTER_LENGTH);
    filter_setup(FILTER_TAPE_SECOND, SECOND_FILTER_LENGTH);
    s_tape.tape_unwrapped = 0.0f;
    s_tape.tape_shown = 0.0f;
    track_stabilise_stop(STAB_HEADING_TAPE);
    dg_adjust_attitude_close();
}

void heading_tape_draw(Pixel* overlay, Pixel* background, int32_t gps_mode)
{
    const int32_t theme = scheme();
    if (theme != s_tape.last_theme)
        heading_tape_build();
    s_tape.tape_mode = gps_mode != 0 ? TAPE_MODE_GPS : TAPE_MODE_DG;
    // The attitude page's DG ADJ always shows the heading as adjusted.
    dg_adjust_attitude_set_shown(wrap360(dev_heading()));
    const int32_t m = theme == 1 ? -5 : 0;

    float direction = 0.0f;
    if (!direction_get(overlay, background, s_tape.tape_mode, m, &direction))
        return;

    // Follow the direction the short way round, without jumps; the strip
    // and the pointers take the smoothed value back within a circle.
    s_tape.tape_unwrapped -= heading_reduce180(s_tape.tape_unwrapped - direction);
    s_tape.tape_shown = heading_reduce180(filter_feed(FILTER_HEADING_TAPE, s_tape.tape_unwrapped));

    const float shown = s_tape.tape_shown;
    const float whole = std::floor(shown);
    strip_draw(overlay, shown - whole < 0.5f ? s_pictures.a.data() : s_pictures.b.data(),
               static_cast<int32_t>(whole) + 100);

    if (s_tape.tape_mode == TAPE_MODE_GPS && s_tape.tape_bearing_shown) {
        const int32_t a = pinned(overlay, wrap_int180(static_cast<int32_t>(shown - s_tape.tape_bearing)),
                                 BEARING_PIN, 90, 230, COLOUR_GREEN);
        const Sprite& t = sprite_get(SPRITE_TRIANGLE_GREEN);
        draw_sprite(overlay, t, 161 - t.width / 2 - a, 62);
    }
    const bool bug = s_tape.tape_mode == TAPE_MODE_GPS ? ap_track_bug_shown() : ap_heading_bug_shown();
    if (bug) {
        const int32_t c = pinned(overlay, wrap_int180(static_cast<int32_t>(shown - heading_bug_smoothed_read())),
                                 BUG_PIN, 100, 220, COLOUR_MAGENTA);
        const Sprite& s = sprite_get(SPRITE_HEADING_BUG);
        draw_sprite(overlay, s, 161 - s.width / 2 - c, 56);
    }
    frame_draw(overlay, theme);
}

int32_t heading_tape_mode() { return s_tape.tape_mode; }
float heading_tape_shown() { return s_tape.tape_shown; }
const HeadingTapeState& heading_tape_state() { return s_tape; }
