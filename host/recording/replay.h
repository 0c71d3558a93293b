// --replay FILE: plays a recording back through the same host calls, so the
// instrument draws the same frames. The whole file is read and checked
// before anything runs; a damaged or newer one is refused with a message
// naming the record. During a replay the sources of the outside world read
// from here instead of their sockets, ports and files (none is opened), and
// the clock is the recorded one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/recording/recording_format.h"

// The largest recording read (the recorder's largest limit and some room).
constexpr size_t REPLAY_FILE_MAX = (1u << 30) + (1u << 20);

struct ReplaySettings {
    std::string path;        // empty: no replay
    bool partial = false;    // play a recording that is cut short, up to where it ends
};

// Reads and checks the file. False with a message for the user.
bool replay_load(const ReplaySettings& settings, std::string* error);
// The same from bytes already in memory (tests, the fuzzer).
bool replay_load_bytes(std::vector<uint8_t> bytes, bool partial, std::string* error);
bool replay_active();
void replay_close();

// How the recorded run started.
const std::vector<std::string>& replay_arguments();
const std::string& replay_program_version();
// The settings-file bytes of the stores it started from; empty when it
// started from the factory settings.
const std::vector<uint8_t>& replay_stores();
bool replay_link_was_open();
uint64_t replay_start_clock();
// The computer's time when the recorded run started, seconds since 1970.
uint64_t replay_start_wall_s();
// How the recording ends: "end", "size limit" or "cut short".
const char* replay_ending();
// The frame hash the recorded run kept, if it did.
bool replay_recorded_hash(uint64_t* hashed_frames, uint64_t* hash);

// The next call of the run (FrameTick, PaintPasses, Mouse...), or false at
// the end of the recording, or when the program did not take data the
// recording holds before it (replay_fault says which).
bool replay_next_call(Record* call);
// The clock of the replay: that of the call being played, or of the last
// Clock record inside it.
uint64_t replay_clock_ms();
// Inside a call: the instrument paused; the clock goes on to the recorded one.
void replay_pause();

// Data inside a call: the next record when it is of that kind.
bool replay_take_link(const uint8_t** data, size_t* size, uint32_t* address, uint16_t* port);
bool replay_take_link_send_failed();
bool replay_take_gps(const uint8_t** data, size_t* size);
bool replay_take_flight(const uint8_t** data, size_t* size, uint32_t* length, uint32_t* address, uint16_t* port);

// Empty, or why the replay left the recording.
const std::string& replay_fault();
