// The host logic shared by both backends: the start-up sequence, the frame
// and second ticks, the paint path with its present countdown, the mouse
// handler and window destruction. A backend (the real window or the headless
// runner) drives it with the same messages a window procedure would get.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/pixel.h"
#include "host/files/input_script.h"
#include "host/files/settings_file.h"
#include "host/flight_sources/flight_data_source.h"
#include "host/gps_sources/gps_source.h"
#include "host/link_transport.h"
#include "host/recording/recorder.h"
#include "host/window/bezel.h"         // WINDOW_W, WINDOW_H
#include "host/window/user_message.h"  // MESSAGE_TITLE, host_show_message
#include "host/window/window_scale.h"  // PixelRect

constexpr const char* WINDOW_TITLE = "Quillon ZR-40 Simulator";
constexpr const char* WINDOW_CLASS = "Quillon ZR-40";

// What the backend provides to the host logic.
struct HostBackend {
    // Shows one message to the user (a dialog in the window, stderr headless).
    void (*show_message)(const char* title, const char* text) = nullptr;
    // Blocks the instrument for the given milliseconds: a virtual clock just
    // advances, the window backend really sleeps.
    void (*sleep_ms)(uint32_t ms) = nullptr;
    // The run's clock in milliseconds: the virtual clock headless, real time
    // in the window. Without one the host counts frame ticks.
    uint64_t (*clock_ms)() = nullptr;
};

// One parameter word set after the defaults load, as the installer menu
// would set it (developer option: pictures and checks of other settings).
struct ParamOverride {
    int index = 0;  // 0..PARAM_COUNT-1
    int32_t value = 0;
};

struct HostOptions {
    LinkSettings link;
    // Applied after the stores load, like a change made in the menus (and
    // kept in the settings file like one).
    std::vector<ParamOverride> params;
    GpsSourceSettings gps;
    float turn_deg_per_s = 0.0f;  // the simulated aircraft turning by itself
    SettingsOptions settings;
    // Print every control event the instrument sees, with its time, on
    // stdout (developer option: what a key or a click does).
    bool print_events = false;
    FlightDataSettings flight_data;
    // --record: what comes in from outside, written as it comes.
    RecordSettings record;
    // Keep a hash over every presented display frame (--frame-hash), from
    // this moment of the run on (--frame-hash-from).
    bool frame_hash = false;
    uint64_t frame_hash_from_ms = 0;
};

// WM_CREATE: the start-up sequence, with the stores from the settings file
// when one is kept and valid. With a replay loaded (host/recording/replay)
// the run starts as the recorded one did: its stores, its link, its sources,
// none of them opened; nothing is saved. Returns false when a built-in picture is
// broken, the GPS log cannot be read or a settings folder asked for cannot
// be used (the reason is shown through
// show_message); the process then ends.
bool host_create(const HostBackend& backend, const HostOptions& options);
// WM_PAINT: one paint pass. Returns true when this pass presented a frame
// into the window image (every tenth pass, and the very first).
bool host_paint_pass();
// The window is invalid (a repaint is owed) until the next presentation.
bool host_repaint_pending();
// Timer 200: the frame tick; runs the first of its ten paint passes itself.
void host_frame_tick();
// Timer 201: the second tick.
void host_second_tick();
// Left button down / up at client coordinates; the middle button (the knob
// push only); a key of BEZEL_KEYS down or up; wheel notches (positive
// clockwise).
void host_mouse(bool down, int x, int y);
void host_middle_mouse(bool down, int x, int y);
void host_key(int key_index, bool down);
void host_wheel(int x, int y, int notches);
// One event of an input script, to whichever of the above it is.
void host_input(const ScriptedEvent& event);
// One call of a recording, to whichever of the above it is (a replay).
void host_replay_call(const Record& call);
// WM_DESTROY: saves the settings, releases the link; returns the process
// exit code.
int host_destroy();

// The last presented 480 by 625 window image (opaque 0xFFRRGGBB) and the last
// rendered 320 by 240 display frame as the instrument drew it, before masking.
// The window image is made from the last frame when it is first asked for
// after a presentation (by any of the three below).
const Pixel* host_window_image();
const Pixel* host_display_frame();
// Whether the window image changed the status strip below the bezel since
// it was last made (the rest of the window outside the display never
// changes).
bool host_status_line_changed();
// The window rectangle of the display rows that changed since the window
// image was last made; false when none did (a frame like the one before).
bool host_display_changed(PixelRect* rows);
uint64_t host_presentations();
uint64_t host_paint_passes();
uint64_t host_magnetometer_runs();

// The run's clock, milliseconds: read once as each call from the backend
// begins (and again after the instrument pauses), so everything a call does
// sees one time, and a recording holds it.
uint64_t host_now_ms();

// FNV-1a, 64 bits, over the bytes of every presented 320 x 240 frame (each
// pixel least significant byte first), when HostOptions::frame_hash asks:
// one number that changes when any pixel of any frame of a run changes.
uint64_t host_frame_hash();
uint64_t host_frame_hash_frames();  // how many frames it is over
