// Line assembly for the two serial GPS formats: bytes in, one complete line
// out at a time. The state lives in a record the caller owns, so a test or a
// fuzzer can run its own.
//
// Aviation format: nothing is taken until an STX (0x02) directly follows an
// ETX (0x03); from then on CR and the printable characters 0x21..0x7D are kept
// (blanks and other bytes are dropped). NMEA 0183: nothing is taken until the
// first '$'; from then on CR and 0x20..0x7E are kept. In both a CR (kept as the
// line's last character) or an LF ends the line; a line of more than one
// character is handed out.
//
// A line holds at most GPS_LINE_MAX characters. A character arriving when the
// line is full drops the whole line, and the assembler resynchronises on the
// next line start: after the next CR or LF (aviation) or at the next '$' (NMEA).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t GPS_LINE_BUFFER = 1000;            // bytes, with the NUL
constexpr size_t GPS_LINE_MAX = GPS_LINE_BUFFER - 1; // characters

enum class SerialFraming : uint8_t { Aviation, Nmea };

struct SerialLine {
    SerialFraming framing = SerialFraming::Nmea;
    bool synchronised = false; // aviation: ETX STX seen; NMEA: first '$' seen
    bool skipping = false;     // dropping an overlong line
    bool complete = false;     // text holds a finished line (cleared by the next byte)
    uint8_t previous = 0;      // the byte before, for ETX STX
    uint16_t length = 0;
    char text[GPS_LINE_BUFFER] = {};
};

// A fresh assembler for one framing.
SerialLine serial_line_start(SerialFraming framing);

// Takes one byte. Returns true when it completed a line: text[0..length) is
// the line (NUL-terminated), valid until the next call.
bool serial_line_push(SerialLine& line, uint8_t byte);
