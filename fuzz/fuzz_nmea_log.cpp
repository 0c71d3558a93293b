// The recorded-log scheduler with the input as a log file's text: every line
// lies inside the text, the lines come in file order and their times never
// go back.
#include "host/gps_sources/nmea_replay.h"

#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<char> text(data, data + size);
    std::vector<NmeaLogLine> lines;
    NmeaLogSummary sum;
    if (!nmea_log_schedule(std::string_view(text.data(), text.size()), &lines, &sum))
        return 0;
    uint64_t last_due = 0;
    uint64_t last_end = 0;
    for (const NmeaLogLine& l : lines) {
        if (l.offset < last_end || static_cast<uint64_t>(l.offset) + l.length > size || l.length == 0
            || l.length > NMEA_LOG_LINE_MAX || l.due_ms < last_due)
            __builtin_trap();
        last_due = l.due_ms;
        last_end = l.offset + l.length;
        uint32_t ms = 0;
        NmeaStamp stamp = NmeaStamp::None;
        if (nmea_time_stamp(text.data() + l.offset, l.length, &stamp, &ms)
            && (ms >= 86401000u || stamp == NmeaStamp::None))
            __builtin_trap();
    }
    if (sum.lines != lines.size() || sum.sentences > sum.lines || sum.stamps > sum.sentences)
        __builtin_trap();
    return 0;
}
