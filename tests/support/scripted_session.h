// A headless input script replayed through the host on simulated time, as
// the headless runner replays it: the events due by now go in between the
// paint passes, then the 20 ms frame tick with its passes, then the second
// tick on each whole second. The session tests drive the instrument from the
// bezel this way and look at its state and frames on the way.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/host_app.h"
#include "host/input_script.h"

class ScriptedSession {
public:
    // Loads the script and starts the host with the options (no dialogs).
    void start(const char* script_path, const HostOptions& options) {
        std::string error;
        ASSERT_TRUE(input_script_load(script_path, &script_, &error)) << error;
        HostBackend backend;
        backend.show_message = [](const char*, const char*) {};
        ASSERT_TRUE(host_create(backend, options));
        host_paint_pass();
    }
    void stop() { host_destroy(); }

    void run_to(double seconds) {
        const auto end = static_cast<uint64_t>(seconds * 1000.0 + 0.5);
        while (now_ms_ + 20 <= end) {
            now_ms_ += 20;
            deliver_due_events();
            host_frame_tick();
            while (host_repaint_pending()) {
                deliver_due_events();
                host_paint_pass();
            }
            if (now_ms_ % 1000 == 0) host_second_tick();
        }
    }

private:
    void deliver_due_events() {
        while (next_event_ < script_.size() && script_[next_event_].time_ms <= now_ms_) {
            host_input(script_[next_event_++]);
        }
    }

    std::vector<ScriptedEvent> script_;
    size_t next_event_ = 0;
    uint64_t now_ms_ = 0;
};
