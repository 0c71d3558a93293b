// --record FILE: writes what comes into the program from outside as it
// comes (the format is recording_format's), so that --replay gives the same
// frames. Records are kept in memory and written out once a second and at
// the end, each write flushed to the disk: a crash or a power cut loses at
// most the last second, and what was written before stays readable.
//
// A recording never overwrites a file unless told to: an existing path is
// refused, and with replace the new recording goes into a temporary file
// beside it that takes the old one's place at the first write, so a run that
// fails before it has recorded anything leaves the old file as it was. At
// the size limit the recording stops (with a record that says so) and the
// run goes on; the user is told once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/recording/recording_format.h"

constexpr uint64_t RECORDING_LIMIT_DEFAULT = 256ull << 20;  // about 14 hours of a busy flight
constexpr uint64_t RECORDING_LIMIT_MIN = 64ull << 10;
constexpr uint64_t RECORDING_LIMIT_MAX = 1ull << 30;

struct RecordSettings {
    std::string path;                 // empty: no recording
    bool replace = false;             // an existing file may be replaced
    uint64_t limit_bytes = RECORDING_LIMIT_DEFAULT;
    std::vector<std::string> arguments;  // the command line, for the replay
    std::string program_version;
};

// Whether the recording could be made (the path free, or replace asked and
// a regular file there), so that a run can refuse it before it starts.
bool recorder_check(const RecordSettings& settings, std::string* error);
// Makes the file and writes the version and options. False with a reason
// (the path exists and replace was not asked, the folder cannot be written)
// before the run has started.
bool recorder_open(const RecordSettings& settings, std::string* error);
bool recorder_active();
// The stores the run starts from (null: the factory settings), then the
// clock at start-up, whether the link opened and the computer's time.
void recorder_stores(const std::vector<uint8_t>* settings_bytes);
void recorder_start(uint64_t clock_ms, bool link_open, uint64_t wall_s);

// The backend's calls into the host, each with the clock the call runs on.
// Consecutive paint passes on one clock make one record.
void recorder_call(const Record& call);
// The clock after the instrument paused inside a call.
void recorder_clock(uint64_t clock_ms);
// What the program took inside a call.
void recorder_link_datagram(uint32_t address, uint16_t port, const uint8_t* data, size_t size);
void recorder_link_send_failed();
void recorder_gps_bytes(const uint8_t* data, size_t size);
void recorder_flight_datagram(uint32_t address, uint16_t port, uint32_t length, const uint8_t* data, size_t size);

// Once a second: what was recorded goes to the disk.
void recorder_flush();
// At a clean exit: the end record (with the frame hash when it was kept)
// and the last write. A recording stopped by its limit keeps its limit record.
void recorder_finish(uint64_t hashed_frames, bool has_hash, uint64_t frame_hash);
// The bytes written so far (and whether the limit stopped it).
uint64_t recorder_bytes();
bool recorder_limit_reached();
