// The headless backend: the host logic on a virtual clock, no display.
#pragma once

#include <cstdint>
#include <string>

#include "host/host_app.h"

// The longest headless run: a day of simulated time.
constexpr uint64_t HEADLESS_SECONDS_MAX = 86400;

struct HeadlessOptions {
    HostOptions host;
    double seconds = 10.0;      // simulated time to run
    bool fast = false;          // as fast as the CPU allows instead of real time
    std::string screenshot;     // 480 by 625 window image at the end
    std::string display_shot;   // 320 by 240 display frame at the end
    std::string input_script;   // scripted mouse events
    bool frame_hash = false;    // print a hash over every presented display frame
    uint64_t frame_hash_from_ms = 0;  // ... presented from this moment of the run on
};

// Runs and returns the process exit code.
int headless_run(const HeadlessOptions& options);
