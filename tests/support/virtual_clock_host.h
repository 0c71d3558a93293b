// The host on a virtual clock, as the backends run it: a frame tick every
// 20 ms with the paint passes it owes, the second tick on each whole second,
// the mouse events of an input script when it is due (as the headless runner
// replays them), the instrument's pauses as time passing, and what the run
// said on stderr. each_tick, when set, runs before each frame tick (a
// test's own sender, for example).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/files/input_script.h"
#include "host/host_app.h"

class VirtualClockHost {
public:
    // Starts the host at 0 ms and catches stderr until finish.
    void start(HostOptions options) {
        s_now = 0;
        next_second_ = 1000;
        s_told.clear();
        HostBackend backend;
        backend.show_message = [](const char*, const char* text) { s_told.push_back(text); };
        backend.clock_ms = clock;
        backend.sleep_ms = sleep;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(host_create(backend, options));
        host_paint_pass();
    }
    // An input script to replay from 0 ms (before start, or at 0 ms).
    void load_script(const std::string& path) {
        std::string error;
        ASSERT_TRUE(input_script_load(path.c_str(), &script_, &error)) << error;
        next_event_ = 0;
    }
    // The same from the text of a script.
    void load_script_text(const std::string& text) {
        std::string error;
        ASSERT_TRUE(input_script_parse(text, &script_, &error)) << error;
        next_event_ = 0;
    }
    void run_to(uint64_t end_ms) {
        while (s_now + 20 <= end_ms) {
            // A pause of the instrument's may have taken the clock past a
            // frame or two; their ticks run together, as window timers do.
            s_now += 20 - s_now % 20;
            deliver_due_events();
            if (each_tick) each_tick(s_now);
            host_frame_tick();
            while (host_repaint_pending()) {
                deliver_due_events();
                host_paint_pass();
            }
            for (; next_second_ <= s_now; next_second_ += 1000) host_second_tick();
        }
    }
    uint64_t now_ms() const { return s_now; }
    // Ends the run; what it said is in `said`.
    void finish() {
        host_destroy();
        said = testing::internal::GetCapturedStderr();
    }
    std::string said;
    // The messages the run showed the user (its dialogs), in order.
    const std::vector<std::string>& told() const { return s_told; }
    std::function<void(uint64_t now_ms)> each_tick;

private:
    void deliver_due_events() {
        while (next_event_ < script_.size() && script_[next_event_].time_ms <= s_now) {
            host_input(script_[next_event_++]);
        }
    }
    uint64_t next_second_ = 1000;
    std::vector<ScriptedEvent> script_;
    size_t next_event_ = 0;
    static inline uint64_t s_now = 0;
    static inline std::vector<std::string> s_told;
    static uint64_t clock() { return s_now; }
    static void sleep(uint32_t ms) { s_now += ms; }
};
