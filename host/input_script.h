// Scripted mouse input for the headless runner: one event a line,
//   <seconds> down|up <x> <y>
// e.g. "1.50 down 232 422". Blank lines and lines starting with '#' are
// skipped. Events must be in time order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ScriptedMouseEvent {
    uint64_t time_ms = 0;  // simulated time from start
    bool down = false;
    int x = 0;
    int y = 0;
};

// Parses a whole script; false with "line N: reason" on the first bad line.
bool input_script_parse(const std::string& text, std::vector<ScriptedMouseEvent>* events, std::string* error);
bool input_script_load(const char* path, std::vector<ScriptedMouseEvent>* events, std::string* error);
