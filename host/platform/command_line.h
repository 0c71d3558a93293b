// The simulator's command line.
#pragma once

#include <string>

#include "host/platform/headless/headless_runner.h"
#include "host/recording/replay.h"
#include "host/platform/sdl/sdl_window.h"

struct CommandLine {
    bool headless = false;
    bool help = false;
    bool version = false;
    HeadlessOptions headless_options;
    WindowOptions window_options;
    ReplaySettings replay;  // --replay: the run comes from a recording
};

extern const char* const USAGE_TEXT;

// False with a readable reason on an unknown option or a bad value.
bool command_line_parse(int argc, const char* const* argv, CommandLine* out, std::string* error);

// With a replay loaded: the host options of the recorded run, from its
// recorded command line, with what the replay's own command line says of
// printing events and the frame hash. False with a reason when the recorded
// command line is not one this program understands.
bool command_line_replay_options(const CommandLine& replay_line, HostOptions* out, std::string* error);
