// The host on a virtual clock, as the backends run it: a frame tick every
// 20 ms with the paint passes it owes, the second tick on each whole second,
// and what the run said on stderr.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "host/host_app.h"

class VirtualClockHost {
public:
    // Starts the host at 0 ms and catches stderr until finish.
    void start(HostOptions options) {
        s_now = 0;
        HostBackend backend;
        backend.show_message = [](const char*, const char*) {};
        backend.clock_ms = clock;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(host_create(backend, options));
        host_paint_pass();
    }
    void run_to(uint64_t end_ms) {
        while (s_now + 20 <= end_ms) {
            s_now += 20;
            host_frame_tick();
            while (host_repaint_pending()) host_paint_pass();
            if (s_now % 1000 == 0) host_second_tick();
        }
    }
    // Ends the run; what it said is in `said`.
    void finish() {
        host_destroy();
        said = testing::internal::GetCapturedStderr();
    }
    std::string said;

private:
    static inline uint64_t s_now = 0;
    static uint64_t clock() { return s_now; }
};
