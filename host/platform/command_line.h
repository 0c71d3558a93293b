// The simulator's command line.
#pragma once

#include <string>

#include "host/platform/headless/headless_runner.h"
#include "host/platform/sdl/sdl_window.h"

struct CommandLine {
    bool headless = false;
    bool help = false;
    bool version = false;
    HeadlessOptions headless_options;
    WindowOptions window_options;
};

extern const char* const USAGE_TEXT;

// False with a readable reason on an unknown option or a bad value.
bool command_line_parse(int argc, const char* const* argv, CommandLine* out, std::string* error);
