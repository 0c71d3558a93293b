// The attitude indicator page: sky and ground moving with pitch and roll,
// the horizon line, pitch ladder and numbers, the roll scale with its
// markers, the aircraft symbol and roll pointer, the slip indicator and the
// alert banners. Geometry is in pixels around the attitude centre (160, 140),
// 2 pixels per degree of pitch.
#pragma once

#include <cstdint>

#include "gfx/pixel.h"

constexpr int ATTITUDE_CX = 160;
constexpr int ATTITUDE_CY = 140;

// "UI STYLE" values with a colour set of their own.
constexpr int32_t UI_STYLE_LEGACY = 0;
constexpr int32_t UI_STYLE_EFIS = 1;
constexpr int32_t UI_STYLE_VINTAGE = 2;

struct AttitudeColours {
    Pixel line = 0xFFFFFFFF;   // horizon line, ladder, numbers, roll scale
    Pixel sky = 0xFF3878A8;
    Pixel ground = 0xFF603C04;
    int32_t aircraft_sprite = 48;
    int32_t aircraft_x = 94;
    int32_t aircraft_y = 135;
    int32_t ladder_lines = 20; // the vintage style leaves out the two slanted lines
};

// Rebuilt every frame.
struct AttitudeView {
    float roll_deg = 0.0f;       // positive turns the picture clockwise
    float pitch_deg = 0.0f;      // positive moves the horizon down
    float pitch_fill_deg = 0.0f; // pitch_deg limited to -50..25 for the sky/ground fill
    float roll_sin = 0.0f;
    float roll_cos = 1.0f;
    AttitudeColours colours{};
};

// Program-start state (colour set of style 0, empty label cache).
void attitude_init();

// The colour set of a style; false for a value without one.
bool attitude_colours_for_style(int32_t style, AttitudeColours* out);
// Roll and pitch from the demonstration, the device or 0, and the colours of
// the style (those of the previous frame for an unknown style).
AttitudeView attitude_view_build(int32_t style);
// A view for the given roll and pitch in degrees (tests, benchmarks).
AttitudeView attitude_view_make(float roll_deg, float pitch_deg, const AttitudeColours& colours);

// The attitude picture of "UI STYLE" onto the two layers.
void attitude_draw(Pixel* overlay, Pixel* background);
// The same from a given view.
void attitude_draw_view(Pixel* overlay, Pixel* background, const AttitudeView& v);
// The parts of the picture, for tests: the sky/ground fill (background), the
// roll scale, the horizon line, the ladder and its numbers (overlay).
void horizon_fill_draw(Pixel* background, const AttitudeView& v);
void roll_scale_draw(Pixel* overlay, const AttitudeView& v);
void horizon_line_draw(Pixel* overlay, const AttitudeView& v);
void pitch_ladder_draw(Pixel* overlay, const AttitudeView& v);
void pitch_labels_draw(Pixel* overlay, const AttitudeView& v);

// The whole attitude page frame into the frame buffer: picture, shading,
// fields, overlays, slip indicator, roll pointer, alerts (layouts with
// fields), battery indicator.
void attitude_frame(Pixel* frame, int32_t style, bool no_fields);

// One frame of the alerts and their blinking banner onto the overlay.
void alerts_update(Pixel* overlay);
