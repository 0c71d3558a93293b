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
    bool seconds_given = false; // a replay runs to its end unless told
    bool fast = false;          // as fast as the CPU allows instead of real time
    std::string screenshot;     // 480 by 625 window image at the end
    std::string display_shot;   // 320 by 240 display frame at the end
    std::string input_script;   // scripted mouse events
};

// Runs and returns the process exit code. With a replay loaded, the run is
// the recording's, played as fast as it goes or at its own pace.
int headless_run(const HeadlessOptions& options);
