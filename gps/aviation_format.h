// Decoder of one line of the aviation serial format that panel GPS navigators
// send at 9600 baud: a block of records between STX and ETX, one record a
// line, its letter first (blanks are already removed by the line assembly).
//
//   A  latitude   N/S ('-' none), degrees dd, minutes mm, hundredths of a minute hh
//   B  longitude  E/W ('-' none), degrees ddd, minutes mm, hundredths hh
//   C  track, magnetic, ddd                      0..360
//   D  ground speed, knots, ddd                  0..999
//   E  distance to the waypoint, tenths, ddddd   0..9999 nm
//   G  cross-track error L/R, hundredths, dddd   R negative
//   I  desired track, tenths, dddd               0..360
//   K  waypoint identifier, up to 5 characters (dashes fill it out)
//   L  bearing to the waypoint, tenths, dddd     0..360
//   Q  magnetic variation E/W, tenths, ddd       rounded, W negative, within +-99
//
// C, D, E, G and I are ignored unless a CR follows directly after their last
// digit; A and B without the CR there, or with '-' as hemisphere, clear their
// value. A value outside its range clears the value, and so does a field of
// dashes: the navigator's way of flagging what it has not got (all dashes in
// K is no active waypoint). Other letters are ignored.
#pragma once

#include "gps/gps_update.h"

#include <cstddef>

// Fills update from one line (its closing CR included when the line ended
// with one). Returns true when the line sets or clears a value.
bool aviation_line_decode(const char* line, size_t length, GpsUpdate& update);
