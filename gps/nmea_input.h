// Decoder of the NMEA 0183 sentences the navigation store takes from a GPS
// receiver or navigator (4800 or 9600 baud). Position, track and speed come
// from any GNSS talker (GP GPS, GL GLONASS, GA Galileo, GB and BD BeiDou, GQ
// and QZ QZSS, GI NavIC, GN several systems) and from IN, an integrated
// navigation system:
//   ttRMC  recommended minimum data: status, position, speed, true track,
//          magnetic variation, date
//   ttGGA  fix data: position with its fix quality
//   ttGLL  geographic position with its status
//   ttVTG  true track and ground speed
//   ttZDA  UTC date
// and, from any talker, the navigator's route:
//   ttRMB  recommended minimum navigation data: cross-track error and steer
//          direction, destination identifier, range and true bearing
//   $PGRMH aviation height and VNAV data: field 7, the desired track (true)
// Fields are counted after the sentence name. A checksum ("*hh", either case),
// when present, must match the XOR of the characters between '$' and '*'; a
// sentence with a wrong or malformed checksum changes nothing, nor does one
// without a checksum that ends before the last field the store reads from
// it (a line cut off on the way). An empty or malformed field clears its
// value; so does a value outside its range, and a field a sentence with a
// checksum leaves out.
//
// Void data is no data: a sentence the receiver marks void (RMC, GLL or RMB
// status V, the NMEA 2.3 mode indicator N of RMC, GLL, VTG and RMB, a GGA fix
// quality that is no satellite fix) clears what it would have set, so a
// receiver without a fix never shows as one.
#pragma once

#include "gps/gps_update.h"

#include <cstddef>
#include <cstdint>

enum class NmeaResult : uint8_t {
    Rmc,          // ttRMC decoded
    Rmb,          // ttRMB decoded
    Rmh,          // $PGRMH decoded
    Gga,          // ttGGA decoded
    Gll,          // ttGLL decoded
    Vtg,          // ttVTG decoded
    Zda,          // ttZDA decoded
    Other,        // a sentence this store does not use
    BadChecksum,  // checksum wrong or malformed: ignored
    CutShort,     // no checksum, and fewer fields than its kind has: a line cut off, ignored
    NotSentence,  // does not start with '$'
};

// Fills update from one line (a closing CR is allowed). Only the decoded
// results leave anything in update.
NmeaResult nmea_sentence_decode(const char* line, size_t length, GpsUpdate& update);

// Whether the decoder reads a sentence of this name (the five characters
// after the '$': "GNRMC" yes, "ECGLL" and "GPGNS" no).
bool nmea_sentence_read(const char* name, size_t length);

enum class NmeaChecksum : uint8_t {
    Match,     // "*hh" (either case) is the XOR of the characters between '$' and '*'
    Absent,    // no '*': the sentence carries no checksum
    Mismatch,  // wrong, not two hex digits, or anything after them
};

// The checksum of a sentence of length characters, line[0] being its '$',
// without the line end. *body_end gets the position of the '*' (length when
// there is none), where the sentence's last field ends.
NmeaChecksum nmea_checksum_check(const char* line, size_t length, size_t* body_end);
