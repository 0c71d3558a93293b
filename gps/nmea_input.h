// Decoder of the NMEA 0183 sentences the navigation store takes from a GPS
// navigator (4800 or 9600 baud):
//   $GPRMC recommended minimum data: status, position, speed, true track,
//          magnetic variation
//   $GPRMB recommended minimum navigation data: cross-track error and steer
//          direction, destination identifier, range and true bearing
//   $PGRMH aviation height and VNAV data: field 7, the desired track (true)
// Fields are counted after the sentence name. A checksum ("*hh", either case),
// when present, must match the XOR of the characters between '$' and '*'; a
// sentence with a wrong or malformed checksum changes nothing. An empty or
// malformed field clears its value; so does a value outside its range.
#pragma once

#include "gps/gps_update.h"

#include <cstddef>
#include <cstdint>

enum class NmeaResult : uint8_t {
    Rmc,          // $GPRMC decoded
    Rmb,          // $GPRMB decoded
    Rmh,          // $PGRMH decoded
    Other,        // a sentence this store does not use
    BadChecksum,  // checksum wrong or malformed: ignored
    NotSentence,  // does not start with '$'
};

// Fills update from one line (a closing CR is allowed). Only Rmc, Rmb and Rmh
// leave anything in update.
NmeaResult nmea_sentence_decode(const char* line, size_t length, GpsUpdate& update);

enum class NmeaChecksum : uint8_t {
    Match,     // "*hh" (either case) is the XOR of the characters between '$' and '*'
    Absent,    // no '*': the sentence carries no checksum
    Mismatch,  // wrong, not two hex digits, or anything after them
};

// The checksum of a sentence of length characters, line[0] being its '$',
// without the line end. *body_end gets the position of the '*' (length when
// there is none), where the sentence's last field ends.
NmeaChecksum nmea_checksum_check(const char* line, size_t length, size_t* body_end);
