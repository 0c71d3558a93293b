#include "host/input_script.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

bool input_script_parse(const std::string& text, std::vector<ScriptedMouseEvent>* events, std::string* error) {
    events->clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    uint64_t last = 0;
    while (std::getline(lines, line)) {
        ++number;
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream fields(line);
        double seconds = 0;
        std::string action, extra;
        long x = 0, y = 0;
        auto fail = [&](const char* why) {
            *error = "line " + std::to_string(number) + ": " + why + " (expected \"<seconds> down|up <x> <y>\")";
            return false;
        };
        if (!(fields >> seconds >> action >> x >> y)) return fail("cannot read it");
        if (fields >> extra) return fail("unexpected text after the coordinates");
        if (!std::isfinite(seconds) || seconds < 0 || seconds > 1e7) return fail("time out of range");
        if (action != "down" && action != "up") return fail("action must be down or up");
        if (x < -32768 || x > 32767 || y < -32768 || y > 32767) return fail("coordinate out of range");
        ScriptedMouseEvent ev;
        ev.time_ms = static_cast<uint64_t>(std::llround(seconds * 1000.0));
        if (ev.time_ms < last) return fail("events must be in time order");
        last = ev.time_ms;
        ev.down = action == "down";
        ev.x = static_cast<int>(x);
        ev.y = static_cast<int>(y);
        events->push_back(ev);
    }
    return true;
}

bool input_script_load(const char* path, std::vector<ScriptedMouseEvent>* events, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = std::string("cannot open input script ") + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    if (!input_script_parse(text.str(), events, error)) {
        *error = std::string(path) + ": " + *error;
        return false;
    }
    return true;
}
