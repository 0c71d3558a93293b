#include "gps/serial_line.h"

namespace {

constexpr uint8_t STX = 0x02;
constexpr uint8_t ETX = 0x03;
constexpr uint8_t CR = 0x0D;
constexpr uint8_t LF = 0x0A;

bool kept(SerialFraming framing, uint8_t b)
{
    if (b == CR)
        return true;
    if (framing == SerialFraming::Aviation)
        return b >= 0x21 && b <= 0x7D;
    return b >= 0x20 && b <= 0x7E;
}

void clear(SerialLine& line)
{
    line.length = 0;
    line.text[0] = '\0';
}

} // namespace

SerialLine serial_line_start(SerialFraming framing)
{
    SerialLine line;
    line.framing = framing;
    return line;
}

bool serial_line_push(SerialLine& line, uint8_t byte)
{
    if (line.complete) {
        line.complete = false;
        clear(line);
    }
    const uint8_t previous = line.previous;
    line.previous = byte;

    if (!line.synchronised) {
        if (line.framing == SerialFraming::Aviation) {
            line.synchronised = previous == ETX && byte == STX;
            return false;
        }
        if (byte != '$')
            return false;
        line.synchronised = true; // the '$' itself starts the first line
    }

    if (line.skipping) {
        // Resynchronise on the next line start.
        if (line.framing == SerialFraming::Aviation) {
            if (byte == CR || byte == LF)
                line.skipping = false;
            return false;
        }
        if (byte != '$')
            return false;
        line.skipping = false;
    }

    if (kept(line.framing, byte)) {
        if (line.length >= GPS_LINE_MAX) {
            // No end within the buffer: drop the line. A CR that would have
            // ended it is itself the next line start.
            clear(line);
            line.skipping = byte != CR || line.framing == SerialFraming::Nmea;
            return false;
        }
        line.text[line.length++] = static_cast<char>(byte);
        line.text[line.length] = '\0';
    }
    if (byte == CR || byte == LF) {
        if (line.length > 1) {
            line.complete = true;
            return true;
        }
        clear(line);
    }
    return false;
}
