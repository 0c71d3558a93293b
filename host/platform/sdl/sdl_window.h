// The window backend: the host logic in a real SDL2 window.
#pragma once

#include "host/host_app.h"

struct WindowOptions {
    HostOptions host;
    bool dialogs = true;  // show the link-failure message as a dialog too
};

// Runs until the window is closed; returns the process exit code.
int sdl_window_run(const WindowOptions& options);
