#include "host/platform/headless/headless_runner.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "host/files/input_script.h"
#include "host/files/picture_file.h"
#include "host/files/safe_file.h"
#include "host/recording/replay.h"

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

uint64_t clock_virtual() { return s_clock.now_ms; }

// The live run: the timers on the virtual clock, the script's events in
// between paint passes, as window messages would come.
void run_live(const HeadlessOptions& options, const std::vector<ScriptedEvent>& events) {
    host_paint_pass();  // showing the window paints it once: the first frame presents

    const uint64_t end_ms = static_cast<uint64_t>(std::llround(options.seconds * 1000.0));
    const auto wall_start = std::chrono::steady_clock::now();
    uint64_t next_frame = FRAME_PERIOD_MS;
    uint64_t next_second = SECOND_PERIOD_MS;
    size_t next_event = 0;

    // Input events due by now go in between paint passes, as window messages
    // would: a paint waits for an empty queue.
    auto deliver_due_events = [&]() {
        while (next_event < events.size() && events[next_event].time_ms <= s_clock.now_ms) {
            host_input(events[next_event++]);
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
            host_frame_tick();  // its first paint pass may present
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
}

// The recorded run's calls, each at its recorded time (or at once with
// --fast), up to its end or --seconds. False when --seconds stopped it.
bool play_recording(const HeadlessOptions& options) {
    const uint64_t start = replay_start_clock();
    const uint64_t end_ms = static_cast<uint64_t>(std::llround(options.seconds * 1000.0));
    const auto wall_start = std::chrono::steady_clock::now();
    Record call;
    while (replay_next_call(&call)) {
        const uint64_t t = call.clock_ms - start;
        if (options.seconds_given && t > end_ms) return false;
        if (!options.fast) std::this_thread::sleep_until(wall_start + std::chrono::milliseconds(t));
        if (call.kind == RecordKind::Close) break;
        host_replay_call(call);
    }
    return true;
}

}  // namespace

int headless_run(const HeadlessOptions& options) {
    std::vector<ScriptedEvent> events;
    std::string error;
    if (!options.input_script.empty() && !input_script_load(options.input_script.c_str(), &events, &error)) {
        std::fprintf(stderr, "zr40sim: %s\n", error.c_str());
        return 2;
    }
    // A picture that could not be written is known before the run, not after it.
    for (const std::string* target : {&options.screenshot, &options.display_shot}) {
        if (!target->empty() && !safe_file_target_ok(*target, &error)) {
            std::fprintf(stderr, "zr40sim: %s\n", error.c_str());
            return 2;
        }
    }

    if (replay_active() && !options.input_script.empty()) {
        std::fprintf(stderr, "zr40sim: a replay takes its input from the recording, not from --input\n");
        return 2;
    }
    s_clock = VirtualClock{};
    HostBackend backend;
    backend.show_message = show_message_stderr;
    backend.sleep_ms = sleep_virtual;
    backend.clock_ms = clock_virtual;
    if (!host_create(backend, options.host)) {
        host_destroy();
        return 1;
    }
    int code = 0;
    bool replayed_whole = false;
    if (replay_active()) {
        replayed_whole = play_recording(options);
        if (!replay_fault().empty()) {
            std::fprintf(stderr, "zr40sim: the replay stopped: %s\n", replay_fault().c_str());
            code = 3;
        }
    } else {
        run_live(options, events);
    }

    if (options.host.frame_hash) {
        std::printf("frame-hash %016llx frames %llu\n", static_cast<unsigned long long>(host_frame_hash()),
                    static_cast<unsigned long long>(host_frame_hash_frames()));
        uint64_t frames = 0, hash = 0;
        // Stopped early, a replay has fewer frames to compare; played to the
        // end, another count of frames differs as much as another hash.
        if (replay_active() && replay_recorded_hash(&frames, &hash)) {
            const bool same_frames = frames == host_frame_hash_frames();
            if (same_frames || (replayed_whole && replay_fault().empty()))
                std::printf("%s\n", same_frames && hash == host_frame_hash() ? "frame-hash as recorded"
                                                                               : "frame-hash differs from the recorded run's");
        }
    }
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
