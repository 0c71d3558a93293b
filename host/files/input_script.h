// Scripted input for the headless runner: one event a line,
//   <seconds> down|up <x> <y>            the left mouse button, e.g. "1.50 down 232 422"
//   <seconds> key <name> down|up         a key of BEZEL_KEYS, e.g. "2.0 key enter down"
//   <seconds> wheel <x> <y> <notches>    the mouse wheel, positive clockwise
// Blank lines and lines starting with '#' are skipped. Events must be in
// time order.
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

// Wheel notches in one event, either way.
constexpr int INPUT_SCRIPT_NOTCHES_MAX = 100;

enum class ScriptedKind : uint8_t { Mouse, Key, Wheel };

struct ScriptedEvent {
    uint64_t time_ms = 0;  // simulated time from start
    ScriptedKind kind = ScriptedKind::Mouse;
    bool down = false;     // mouse and key
    int x = 0;             // mouse and wheel
    int y = 0;
    int key = -1;          // index in BEZEL_KEYS
    int notches = 0;       // wheel
};

// Parses a whole script; false with "line N: reason" on the first bad line,
// and then no events at all.
bool input_script_parse(const std::string& text, std::vector<ScriptedEvent>* events, std::string* error);
// Reads and parses a script file; false with "PATH: reason" when the file
// cannot be read, is not a regular file, is too large or has a bad line.
bool input_script_load(const char* path, std::vector<ScriptedEvent>* events, std::string* error);
