// Reading what a program wrote and counting what it said, for the tests that
// check a report appears exactly once.
#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/files.h"

// Occurrences of part in text, overlapping ones included.
inline size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Waits until the file (what a running program has written so far) holds
// part; false if it does not within timeout_s.
inline bool wait_for_text(const std::string& path, const std::string& part, double timeout_s) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
    for (;;) {
        if (file_bytes(path).find(part) != std::string::npos) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}
