// The sprite table (the 68 built-in pictures, decoded once at start-up), the
// two 4-bit picture formats and the bilinear, rotated and scaled blits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "gfx/pixel.h"

// One decoded picture: width x height pixels, rows top-down, no padding.
// Owned by the sprite table for the whole run.
struct Sprite {
    Pixel* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

constexpr int SPRITE_COUNT = 68;

struct SpriteTable {
    std::array<Sprite, SPRITE_COUNT> sprites{};
};

// Sprite numbers, in the order of the built-in pictures.
enum SpriteId : int {
    SPRITE_SHADING = 0,        // 320x240 dark edges and a ring over the attitude page
    SPRITE_BANNER_AMBER = 1,   // 110x30
    SPRITE_BANNER_RED = 2,     // 110x30
    SPRITE_ALIGN_FLAG = 3,     // 22x110, reads ALIGN
    SPRITE_AOA_SEGMENT_1 = 4,  // 4..13: the ten angle-of-attack segments, lowest first
    SPRITE_AOA_SEGMENT_10 = 13,
    SPRITE_RING_GREY = 14,  // 20x20
    SPRITE_RING_GREEN = 15,
    SPRITE_RING_RED = 16,
    SPRITE_RING_YELLOW = 17,
    SPRITE_BATTERY_BOX = 18,    // 39x18
    SPRITE_ALT_BOX_NARROW = 19, // 73x33, altitudes below 10,000 ft
    SPRITE_ALT_BOX_WIDE = 20,   // 73x33, 10,000 ft and above
    SPRITE_FRAME_TALL = 21,     // 55x60 rounded box
    SPRITE_TRAFFIC_CHEVRON = 22,      // 16x16 hollow arrow (target with a track)
    SPRITE_TRAFFIC_TREND_ARROW = 23,  // 8x12 climb/descent arrow, pointing up
    SPRITE_TRAFFIC_DIAMOND = 24,      // 16x16 hollow diamond (target without track)
    SPRITE_TRAFFIC_ARROW_FILLED = 25, // 16x16
    SPRITE_TRAFFIC_DIAMOND_FILLED = 26,
    SPRITE_BOTTOM_BAR = 27,      // 320x25
    SPRITE_TRIANGLE_GREEN = 28,  // 20x10 bearing pointer
    SPRITE_DARK_BOX = 29,        // 44x25
    SPRITE_DEVIATION_SCALE = 30, // 100x15
    SPRITE_LIGHTNING = 31,       // 8x13 external power
    SPRITE_LABEL_DG = 32,        // 19x7
    SPRITE_CYAN_BOX = 33,        // 45x20
    SPRITE_BALL_WHITE = 34,      // 15x15
    SPRITE_BALL_AMBER = 35,
    SPRITE_BALL_RED = 36,
    SPRITE_LABEL_GPS = 37,       // 22x7
    SPRITE_LABEL_HDG = 38,       // 25x7
    SPRITE_HEADING_BUG = 39,     // 30x16 magenta
    SPRITE_READOUT_BOX = 40,     // 53x33
    SPRITE_FRAME_LEFT = 41,      // 78x133
    SPRITE_CORNER_TRIANGLE = 42, // 27x23
    SPRITE_VALUE_BOX = 43,       // 132x40 black box with a tab
    SPRITE_NO_MAG_FLAG = 44,     // 22x110
    SPRITE_MAG_CAL_FLAG = 45,    // 22x110
    SPRITE_FRAME_SMALL = 46,     // 55x45 rounded box
    SPRITE_ON_BATTERY = 47,      // 69x18
    SPRITE_AIRCRAFT_YELLOW = 48, // 134x24 attitude symbol
    SPRITE_OWNSHIP_WHITE = 49,   // 40x40 seen from above
    SPRITE_OWNSHIP_ORANGE = 50,  // 40x40
    SPRITE_FRAME_RIGHT = 51,     // 69x132
    SPRITE_ROLL_POINTER = 52,    // 25x22
    SPRITE_SLIP_TUBE = 53,       // 100x25
    SPRITE_SLIP_BALL_A = 54,     // 16x20, centred on column 8
    SPRITE_SLIP_BALL_B = 55,     // 16x20, half a pixel further right
    SPRITE_SLIP_MARKER = 56,     // 2x16
    SPRITE_LOGO = 57,            // 184x76 start-up logo
    SPRITE_TRIANGLE_MAGENTA = 58, // 10x15
    SPRITE_LABEL_TRK = 59,        // 22x7
    SPRITE_DIAMOND_GREEN = 60,    // 15x20
    SPRITE_LABEL_STRIP_1 = 61,
    SPRITE_LABEL_STRIP_2 = 62,
    SPRITE_TAG_SHAPE = 63,        // 91x9
    SPRITE_AIRCRAFT_GREY = 64,    // 110x17 attitude symbol of the vintage style
    SPRITE_WHITE_BAR = 65,        // 20x10
    SPRITE_MAGENTA_BOX = 66,      // 22x14 outline
    SPRITE_STAR = 67,             // 32x32 waypoint
};

// One packed PNG file as built into the program.
#ifndef ZR_EMBEDDED_FILE_DEFINED
#define ZR_EMBEDDED_FILE_DEFINED
struct EmbeddedFile {
    const uint8_t* data;
    size_t size;
    const char* name;
};
#endif

// Decodes the built-in pictures into the sprite table (start-up). False when
// one of them is damaged; sprites_load_error then names it, and that sprite
// and all after it are left empty (no pixels, size 0).
bool sprites_load();
// The built-in PNG file of sprite n, as embedded in the program (n is
// limited to 0..67).
const EmbeddedFile& sprite_builtin_file(int n);
// Decodes the given images instead of the built-in ones (the same rules).
bool sprites_load_images(const EmbeddedFile* images, int count);
// Why the last load failed ("" after a successful one); the index is -1 then.
const char* sprites_load_error();
int sprites_load_failed_index();
// How many loads have run: pictures made from the sprites know from it when
// to make themselves again.
uint32_t sprites_load_count();

// Decodes one PNG from memory into 0xAARRGGBB pixels (allocated with malloc,
// released with sprite_free). Never reads outside data[0..size). False, with
// *out left empty, on any damage.
bool sprite_decode_png(const uint8_t* data, size_t size, Sprite* out);
void sprite_free(Sprite* s);

// Sprite n, or an empty sprite for a number outside the table.
const Sprite& sprite_get(int n);
const SpriteTable& sprite_table();

// Blends the sprite with its top-left corner at (x, y) by its own alpha onto a
// 320 by 240 layer, under = the layer itself. The part outside the layer is
// not drawn (positions come from received data too).
void draw_sprite(Pixel* layer, const Sprite& sprite, int x, int y);

// 4-bit pictures: two pixels a byte, the left one in the high nibble, pitch
// pixels a row (pitch / 2 bytes), rows stored bottom row first.
// Grey picture: a value v writes colour_blend(0, 0xFF000000 + v * 0x101010,
// 16v / 255), top row at y; written, not blended; clipped to the surface.
void draw_grey4_image(Pixel* s, int w, int h, const uint8_t* picture, int pitch, int rows, int x, int y);
// Coverage mask: a value v writes colour_scale(colour, v / 15) into rows
// y + 1 .. y + rows (one row lower than the grey picture, like a glyph),
// columns x .. x + pitch - 1; written, not blended; clipped to the surface.
void draw_alpha4_image(Pixel* s, int w, int h, const uint8_t* mask, int pitch, int rows, int x, int y,
                       Pixel colour);

// The 2 by 2 transform of rotated blits, with a scale field s that shrinks
// the picture by s * s.
struct Transform2x2 {
    float m00 = 1.0f;
    float m01 = 0.0f;
    float m10 = 0.0f;
    float m11 = 1.0f;
    float s = 1.0f;
};

// Turns the transform by r radians; the picture then shows turned by -r on
// the screen (y down). The scale field is unchanged.
void transform_rotate(Transform2x2* t, float radians);

// Bilinear sample at (x, y) >= 0 of a picture; pixels outside count as 0.
Pixel sample_bilinear(const Pixel* picture, int width, int height, float x, float y);

// Draws the picture through the inverse of t with its point (0, 0) on
// (ox, oy). opacity 0 copies every covered pixel (transparent ones too); a
// positive opacity blends the sample by that constant weight.
void draw_sprite_transformed(Pixel* s, int w, int h, const Pixel* picture, int width, int height, float ox,
                             float oy, const Transform2x2& t, float opacity);
// The same with the picture's centre on (cx, cy).
void draw_sprite_transformed_centred(Pixel* s, int w, int h, const Pixel* picture, int width, int height,
                                     float cx, float cy, const Transform2x2& t, float opacity);
