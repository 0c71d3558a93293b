// FlightGear's generic protocol output as the shipped protocol file
// (packaging/flightgear/zr40sim.xml) makes it: one text line per datagram,
// FGFS_FIELD_COUNT values separated by commas, in the order of FlightValue
// (roll, pitch, heading true and magnetic, IAS, TAS, pressure altitude,
// vertical speed in feet per minute, slip ball, load factor, angle of attack,
// OAT, latitude, longitude, track, ground speed, pressure setting, altitude).
// FlightGear's slip ball reads positive with the ball to the left; it is
// turned round and scaled stop to stop onto the instrument's.
//
// Every field is a plain decimal number ("-12.5", "3e2"); an empty field, a
// word ("nan", "inf"), a hexadecimal number or a value outside its range is
// missing, the other fields of the line still count. A line with another
// number of fields is not this protocol and is refused whole.
#pragma once

#include <cstddef>
#include <cstdint>

#include "device/flight_input.h"

constexpr int FGFS_FIELD_COUNT = FV_COUNT;
constexpr size_t FGFS_FIELD_MAX = 32;     // characters of one number
constexpr size_t FGFS_DATAGRAM_MAX = 1024;

enum class FgfsResult : uint8_t {
    Ok,          // the line's values are in the frame
    WrongFields, // not FGFS_FIELD_COUNT fields, or a field longer than FGFS_FIELD_MAX
    NoLine,      // empty, or longer than FGFS_DATAGRAM_MAX
};

// One datagram: its first line (ended by LF, CR LF or the datagram's end).
FgfsResult fgfs_generic_parse(const char* data, size_t length, FlightFrame& out);

// A plain decimal number and nothing else; false for anything else.
bool plain_decimal(const char* text, size_t length, double* out);
