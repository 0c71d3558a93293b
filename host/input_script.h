// Scripted mouse input for the headless runner: one event a line,
//   <seconds> down|up <x> <y>
// e.g. "1.50 down 232 422". Blank lines and lines starting with '#' are
// skipped. Events must be in time order.
//
// A script is outside input and is read with bounds: a line of more than
// INPUT_SCRIPT_LINE_MAX characters, more than INPUT_SCRIPT_EVENTS_MAX events
// or a file larger than INPUT_SCRIPT_FILE_MAX bytes is refused with an error,
// as is anything that is not a regular file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr size_t INPUT_SCRIPT_LINE_MAX = 4096;
constexpr size_t INPUT_SCRIPT_EVENTS_MAX = 1000000;
constexpr uint64_t INPUT_SCRIPT_FILE_MAX = 64ull << 20;
// Event times go up to a day, the longest run there is.
constexpr uint64_t INPUT_SCRIPT_TIME_MAX_MS = 86400ull * 1000;

struct ScriptedMouseEvent {
    uint64_t time_ms = 0;  // simulated time from start
    bool down = false;
    int x = 0;
    int y = 0;
};

// Parses a whole script; false with "line N: reason" on the first bad line,
// and then no events at all.
bool input_script_parse(const std::string& text, std::vector<ScriptedMouseEvent>* events, std::string* error);
// Reads and parses a script file; false with "PATH: reason" when the file
// cannot be read, is not a regular file, is too large or has a bad line.
bool input_script_load(const char* path, std::vector<ScriptedMouseEvent>* events, std::string* error);
