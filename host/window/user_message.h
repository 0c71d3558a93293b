// Messages to the user: the host's one way to tell the user something
// outside the instrument's display (a link that cannot open, a damaged
// built-in picture). The backend decides how they show: a dialog in the
// window, stderr headless.
#pragma once

constexpr const char* MESSAGE_TITLE = "ZR-40-E Simulator";

// The backend's way of showing a message; null shows on stderr.
void host_message_sink_set(void (*show)(const char* title, const char* text));
void host_show_message(const char* title, const char* text);
