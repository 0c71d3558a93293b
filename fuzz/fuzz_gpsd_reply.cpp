// The gpsd reply parser with bytes from the input, pushed one at a time as
// from the socket, and the whole input classified as one line. Whatever
// arrives, every reported line and text stays inside its bounds.
#include "host/gps_sources/gpsd_reply.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void check(const GpsdReply& r)
{
    if (r.length > GPSD_LINE_MAX || std::strlen(r.text) > GPSD_TEXT_MAX || r.devices < 0)
        __builtin_trap();
    if (r.kind == GpsdLineKind::Nmea && (r.length == 0 || (r.line[0] != '$' && r.line[0] != '!')))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A fresh parser for each input, so a finding replays from its input
    // alone; bytes pushed one at a time already split lines across reads.
    GpsdReplyParser parser;
    GpsdReply r;
    for (size_t i = 0; i < size; ++i)
        if (gpsd_reply_push(parser, data[i], r))
            check(r);

    // In a buffer of its exact size, so a read past the end is reported.
    std::vector<char> line(data, data + size);
    gpsd_reply_classify(line.data(), line.size(), r);
    check(r);
    return 0;
}
