// The large fields of the attitude page: the curved airspeed scale on the
// left edge with its speed bands, the altitude box on the right, the
// angle-of-attack gauge, the G gauge (left or right) and the vertical-speed
// trend arc with the autopilot's target bug. They draw at fixed places of
// their own, from the device layer or the demonstration flight.
#pragma once

#include <cstdint>

#include "frame/field_context.h"

// Rows of the airspeed scale: one knot per pixel, row k at y = 217 - k
// standing for the airspeed - 80 + k.
constexpr int AIRSPEED_ROWS = 150;

struct TapesGauges {
    // The scale's arc: row k starts at arc107[k] (radius 107 around
    // (160, 142)) and ends at arc104[k] (radius 104).
    float arc107[AIRSPEED_ROWS] = {};
    float arc104[AIRSPEED_ROWS] = {};
    int32_t ias_shown = 0;     // knots or miles per hour, 0 below 35
    bool ias_flying = false;   // above VSO
    bool alt_box_wide = false; // the altitude shown takes the wide box
    int32_t vs_shown = 0;      // feet per minute
};

// Program start: state cleared and the arc tables of the airspeed scale made.
void airspeed_scale_init();
// The trend arc's vertical speed back to 0.
void vs_trend_reset();

// The airspeed limits in knots (the installer's IAS items are in knots
// whatever IAS UNITS says), made monotonic from the top (VNE >= VNO >=
// VFE >= VS1 >= VSO), and the two extra marks (0 = absent).
struct AirspeedLimits {
    int32_t vso = 50, vs1 = 60, vfe = 100, vno = 150, vne = 175;
    int32_t vmc = 0, vyse = 0;
};
AirspeedLimits airspeed_limits_read();
// The same limits in statute miles per hour, converted as the airspeed is
// (multiplied and truncated), so that a speed at a limit in knots is at the
// limit in miles per hour too.
AirspeedLimits airspeed_limits_mph(const AirspeedLimits& knots);

enum class AirspeedBand : uint8_t {
    STALL_GREY, // below VS1 + 2 while not flying (or no airspeed)
    STALL_RED,  // below VS1 + 2 while flying
    GREEN,      // normal operating range
    YELLOW,     // caution range, up to VNE + 2
    RED,        // beyond VNE
};
// The band of the row for speed v at the shown airspeed.
AirspeedBand airspeed_band(int32_t v, const AirspeedLimits& lim, bool flying, int32_t airspeed);
// The row for speed v carries the white flap mark (VSO + 2 <= v <= VFE).
bool airspeed_flap_row(int32_t v, const AirspeedLimits& lim);

// The box an altitude takes: the wide one from 10,000 ft, and below 0, where
// the minus sign needs the room.
bool altitude_box_wide(int32_t alt);
// The altitude box's picture and text for an altitude in feet: the thousands
// in the large font (with a minus sign in the small font before them below
// 0), the hundreds and tens in the small one, right-aligned inside the box.
// The fonts are the largest pair whose text fits inside the box, clear of its
// pointer notch: the narrow box's four digits and the wide box's signed ones
// take the usual pair, the wide box's five digits a smaller small font.
void altitude_readout_draw(Pixel* overlay, int32_t alt);

void airspeed_scale_draw(const FieldContext& c);
void altitude_box_draw(const FieldContext& c);
void aoa_gauge_draw(const FieldContext& c);  // nothing while AOA FUNC is DISABLED
void g_gauge_draw(const FieldContext& c, bool right);
void vs_trend_draw(const FieldContext& c);

const TapesGauges& tapes_gauges_state();
// The wide altitude box is on the page: the right G gauge and the trend arc
// move left to clear it.
bool alt_box_wide_shown();
// The G pointer's offset from the gauge's centre line (pixels, up negative).
float g_pointer_offset(float g);
