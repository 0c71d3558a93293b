// The web backend: the host logic in a browser page, built with Emscripten.
// The bezel window is drawn into the page's canvas at the size the page
// gives it (the window's scaling rules: whole scales exact, the shape kept),
// the mouse, wheel, touch, keys and focus come from the browser's events, and the
// frame and second ticks from its animation frames. A page cannot block: a
// pause of the instrument holds the ticks back instead.
#pragma once

#include "host/host_app.h"

struct WebOptions {
    HostOptions host;
    bool dialogs = true;  // messages in the page's message line too, not only on the console
};

// Starts the instrument in the page and returns at once: the browser's
// animation frames run it from then on. Returns the exit code of a start
// that failed (the reason is shown), else 0.
int web_run(const WebOptions& options);

// After a headless run in the page (a scripted run, the self-test): shows
// the run's last window image on the canvas at its own size, 480 by 625.
void web_show_last_window_image();
