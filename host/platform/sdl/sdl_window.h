// The window backend: the host logic in a real SDL2 window.
#pragma once

#include "host/host_app.h"

struct WindowOptions {
    HostOptions host;
    bool dialogs = true;  // show messages (a link failure, a set-aside settings file) as dialogs too
    int scale = 0;        // 1..4 times the bezel picture; 0 picks the largest that fits the display
};

// Runs until the window is closed; returns the process exit code.
int sdl_window_run(const WindowOptions& options);
