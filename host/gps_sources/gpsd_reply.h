// The replies of the gpsd daemon, one line at a time. After the client's
// ?WATCH={"enable":true,"nmea":true}; gpsd sends JSON objects (VERSION,
// DEVICES, WATCH, ERROR ...) and, between them, the NMEA 0183 sentences of
// its receivers verbatim, each on a line of its own (gpsd_json(5)).
//
// Bytes in, one classified line out at a time; the state lives in a record
// the caller owns, so a test or a fuzzer can run its own. A line longer than
// GPSD_LINE_MAX characters is dropped whole (reported once as TooLong when its
// end arrives). Only the top-level members of an object are read; strings are
// unescaped into bounded buffers, and anything that is not well-formed JSON of
// the restricted kind gpsd writes is reported as Junk.
#pragma once

#include <cstddef>
#include <cstdint>

// gpsd's longest objects (SKY with many satellites, DEVICES) stay far below.
constexpr size_t GPSD_LINE_MAX = 4096;
constexpr size_t GPSD_TEXT_MAX = 80;  // release, message, class: kept up to here

enum class GpsdLineKind : uint8_t {
    Nmea,       // a sentence starting with '$' or '!': line holds it, without CR LF
    Version,    // {"class":"VERSION","release":...}: text holds the release
    Devices,    // {"class":"DEVICES","devices":[...]}: devices holds the count
    Watch,      // {"class":"WATCH",...}: the daemon took the watch request
    Error,      // {"class":"ERROR","message":...}: text holds the message
    OtherJson,  // any other object: text holds its class ("" without one)
    Junk,       // neither a sentence nor a well-formed object
    TooLong,    // a line longer than GPSD_LINE_MAX, dropped
};

struct GpsdReply {
    GpsdLineKind kind = GpsdLineKind::Junk;
    const char* line = nullptr;  // the whole line, NUL-terminated, valid until the next push
    size_t length = 0;
    char text[GPSD_TEXT_MAX + 1] = {};
    int32_t devices = 0;
};

struct GpsdReplyParser {
    bool overlong = false;  // dropping the rest of a line that grew too long
    uint16_t length = 0;
    char line[GPSD_LINE_MAX + 1] = {};
};
static_assert(GPSD_LINE_MAX < 65536, "length is a 16-bit count");

// Takes one byte. Returns true when it ended a line (LF; a CR before it is
// dropped) that is not empty; out then describes it.
bool gpsd_reply_push(GpsdReplyParser& parser, uint8_t byte, GpsdReply& out);

// Classifies one complete line (no line end) into out; out.line is set to it.
void gpsd_reply_classify(const char* line, size_t length, GpsdReply& out);
