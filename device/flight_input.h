// The sensor values a flight simulator sends, as the simulated devices read
// them when the run has a flight-data source: attitude, headings, air data,
// load factor, angle of attack, temperature, the pressure setting and the
// position. Each value carries the device tick of its last arrival and is
// fresh for FLIGHT_INPUT_FRESH_TICKS after it; a value that stops arriving
// reads as a failed sensor, as the unit's would.
#pragma once

#include <cstdint>

enum FlightValue : uint8_t {
    FV_ROLL = 0,         // degrees, right wing down positive
    FV_PITCH,            // degrees, nose up positive
    FV_HEADING_TRUE,     // degrees
    FV_HEADING_MAG,      // degrees
    FV_IAS,              // knots
    FV_TAS,              // knots
    FV_PRESSURE_ALT,     // feet, at 29.92 inches
    FV_VS,               // feet per minute
    FV_SLIP,             // the instrument's slip reading: ball right positive, FLIGHT_SLIP_AT_STOP at the tube's end
    FV_LOAD_FACTOR,      // g, 1 in level flight
    FV_AOA,              // degrees
    FV_OAT,              // degrees Celsius
    FV_LATITUDE,         // degrees, north positive
    FV_LONGITUDE,        // degrees, east positive
    FV_TRACK,            // degrees true, over the ground
    FV_GROUND_SPEED,     // knots
    FV_BARO,             // the simulator's pressure setting, inches of mercury
    FV_ALTITUDE,         // feet above sea level (GPS altitude)
    FV_COUNT
};

// One packet's worth: the values it carried, each with its bit in `present`.
struct FlightFrame {
    float value[FV_COUNT] = {};
    uint32_t present = 0;  // bit (1 << FlightValue)

    bool has(FlightValue v) const { return (present >> v) & 1u; }
    // Takes the value only when it is a number a sensor can read: finite and
    // inside the value's range (headings and the track brought into 0..360).
    // A NaN, an infinity or an absurd value counts as missing: false.
    bool set_checked(FlightValue v, double x);
};
static_assert(FV_COUNT <= 32, "one presence bit per value");

// The slip reading that puts the instrument's ball against the end of its
// tube: the attitude page moves the ball 47 pixels for a reading of 7 and
// stops it 42 pixels out. Each simulator's own ball is mapped onto this one
// stop to stop, so a ball at a simulator's stop is at the instrument's.
constexpr float FLIGHT_SLIP_AT_STOP = 42.0f * 7.0f / 47.0f;

// 1 s of device ticks (10 ms each).
constexpr uint32_t FLIGHT_INPUT_FRESH_TICKS = 100;

// Times are the device tick counter (dev_ticks), passed in by the caller.

// Nothing received.
void flight_input_init();
// The values of one packet, stamped with the tick of arrival; values the
// packet does not carry keep their own age.
void flight_input_update(const FlightFrame& frame, uint32_t now_ticks);
// True with the value when it arrived within the last second.
bool flight_input_fresh(FlightValue v, uint32_t now_ticks, float* out = nullptr);
// The last value received, fresh or not (0 when none ever came).
float flight_input_last(FlightValue v);
// Any value fresh: the simulator is sending.
bool flight_input_live(uint32_t now_ticks);
