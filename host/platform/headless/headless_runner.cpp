#include "host/platform/headless/headless_runner.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "host/builtin_art.h"
#include "host/input_script.h"

namespace {

constexpr uint64_t FRAME_PERIOD_MS = 20;
constexpr uint64_t SECOND_PERIOD_MS = 1000;

struct VirtualClock {
    uint64_t now_ms = 0;
};

VirtualClock s_clock;

void show_message_stderr(const char* title, const char* text) { std::fprintf(stderr, "%s: %s\n", title, text); }

// A blocking pause of the instrument only moves the virtual clock on.
void sleep_virtual(uint32_t ms) { s_clock.now_ms += ms; }

}  // namespace

int headless_run(const HeadlessOptions& options) {
    std::vector<ScriptedMouseEvent> events;
    std::string error;
    if (!options.input_script.empty() && !input_script_load(options.input_script.c_str(), &events, &error)) {
        std::fprintf(stderr, "zr40sim: %s\n", error.c_str());
        return 2;
    }

    s_clock = VirtualClock{};
    HostBackend backend;
    backend.show_message = show_message_stderr;
    backend.sleep_ms = sleep_virtual;
    if (!host_create(backend, options.host)) {
        host_destroy();
        return 1;
    }
    host_paint_pass();  // showing the window paints it once: the first frame presents

    const uint64_t end_ms = static_cast<uint64_t>(std::llround(options.seconds * 1000.0));
    const auto wall_start = std::chrono::steady_clock::now();
    uint64_t next_frame = FRAME_PERIOD_MS;
    uint64_t next_second = SECOND_PERIOD_MS;
    size_t next_event = 0;

    // Mouse events due by now go in between paint passes, as window messages
    // would: a paint waits for an empty queue.
    auto deliver_due_events = [&]() {
        while (next_event < events.size() && events[next_event].time_ms <= s_clock.now_ms) {
            const ScriptedMouseEvent& ev = events[next_event++];
            host_mouse(ev.down, ev.x, ev.y);
        }
    };

    while (true) {
        uint64_t due = std::min(next_frame, next_second);
        if (next_event < events.size()) due = std::min(due, events[next_event].time_ms);
        if (due > end_ms) break;
        if (due > s_clock.now_ms) s_clock.now_ms = due;
        if (!options.fast) std::this_thread::sleep_until(wall_start + std::chrono::milliseconds(s_clock.now_ms));

        deliver_due_events();
        if (next_frame <= s_clock.now_ms) {
            // Periods missed while the instrument was blocked coalesce into
            // one tick, as window timers do.
            while (next_frame <= s_clock.now_ms) next_frame += FRAME_PERIOD_MS;
            host_frame_tick();
            while (host_repaint_pending()) {
                deliver_due_events();
                host_paint_pass();
            }
        }
        if (next_second <= s_clock.now_ms) {
            while (next_second <= s_clock.now_ms) next_second += SECOND_PERIOD_MS;
            host_second_tick();
        }
    }

    int code = 0;
    if (!options.screenshot.empty() &&
        !png_write_file(options.screenshot.c_str(), host_window_image(), WINDOW_W, WINDOW_H, &error)) {
        std::fprintf(stderr, "zr40sim: %s\n", error.c_str());
        code = 1;
    }
    if (!options.display_shot.empty() &&
        !png_write_file(options.display_shot.c_str(), host_display_frame(), SCREEN_W, SCREEN_H, &error)) {
        std::fprintf(stderr, "zr40sim: %s\n", error.c_str());
        code = 1;
    }
    const int destroyed = host_destroy();
    return code ? code : destroyed;
}
