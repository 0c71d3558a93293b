// Replay of a recorded NMEA 0183 log as if its receiver were on the serial
// port: every line goes out with CR LF at the pace of the log's own time
// stamps (hhmmss with optional fractions), on the run's clock. The pace comes
// from UTC times of any talker: those of the recommended-minimum sentences
// (RMC) where the log has them, else those of GGA, GLL and ZDA together (a
// receiver that sends no RMC). A line is due at the time of the last pacing
// stamp before or on it; lines before the first stamp go out at once; a
// pacing stamp less than a second behind the last one (the same epoch, its
// time written less finely) makes no step. In an RMC log a sentence of
// another stamped kind that is up to NMEA_LOG_EPOCH_AHEAD_MS ahead of the
// pace (a GGA sent before its epoch's RMC) is due at its own time, and so are
// the lines after it.
//
// A log is a file of outside bytes: it is read whole at start-up with bounds
// on its size, its line length and its line count, and only stamps of
// sentences with a correct checksum count. A stamp that goes back, or jumps
// ahead by more than NMEA_LOG_MAX_GAP_MS (two recordings joined, a broken
// clock), counts as one second; midnight is crossed forward. A log without
// any stamp plays one line a second. Lines that are not sentences are fed as
// they are, as a port would carry them; a line too long for any receiver is
// left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/gps_sources/gps_byte_sink.h"

constexpr size_t NMEA_LOG_MAX_BYTES = 64u << 20;
constexpr size_t NMEA_LOG_MAX_LINES = 2000000;
constexpr size_t NMEA_LOG_LINE_MAX = 1024;  // characters; NMEA allows 82
constexpr uint64_t NMEA_LOG_MAX_GAP_MS = 60000;
constexpr uint64_t NMEA_LOG_EPOCH_AHEAD_MS = 2000;

// The sentences that carry a time stamp, and what paces a log.
enum class NmeaStamp : uint8_t { None, Rmc, Gga, Gll, Zda };
enum class NmeaPace : uint8_t { None, Rmc, Others };

struct NmeaLogLine {
    uint32_t offset = 0;  // into the log text
    uint32_t length = 0;  // without the line end
    uint64_t due_ms = 0;  // after the start of the replay
};

struct NmeaLogSummary {
    size_t lines = 0;       // to be fed
    size_t sentences = 0;   // of them: '$' sentences with a correct checksum
    size_t stamps = 0;      // pacing time stamps
    NmeaPace pace = NmeaPace::None;  // the stamps that set the pace
    size_t too_long = 0;    // left out
    uint64_t duration_ms = 0;
};

// The UTC time of day in milliseconds of an RMC, GGA, GLL or ZDA sentence of
// any talker with a correct checksum, and which kind it is; false for
// anything else.
bool nmea_time_stamp(const char* line, size_t length, NmeaStamp* stamp, uint32_t* ms_of_day);

// Schedules the lines of a log text. False when it has more than
// NMEA_LOG_MAX_LINES lines.
bool nmea_log_schedule(std::string_view text, std::vector<NmeaLogLine>* lines, NmeaLogSummary* summary);

// Reads and schedules a log file: a regular file of at most
// NMEA_LOG_MAX_BYTES. False with a readable reason otherwise.
bool nmea_replay_load(const char* path, std::string* error);
// Starts the replay at now_ms on the run's clock and reports the log.
void nmea_replay_start(uint64_t now_ms);
// Hands over every line due by now_ms that fits, whole lines only; what does
// not fit waits for the next tick (a log never overruns).
void nmea_replay_poll(uint64_t now_ms, GpsByteSink& sink);
void nmea_replay_stop();
NmeaLogSummary nmea_replay_summary();
size_t nmea_replay_lines_fed();
