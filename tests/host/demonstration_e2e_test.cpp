// The demonstration flight through the real program on its virtual clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/free_port.h"

namespace {

const std::string kZr40sim = std::string(ZR_BINARY_DIR) + "/host/zr40sim";

// A --fast headless run's frame-hash line, without its name.
std::string frame_hash(const std::string& tag, std::vector<std::string> args) {
    std::vector<std::string> argv = {kZr40sim, "--headless", "--fast", "--no-dialogs", "--link-port",
                                     std::to_string(free_udp_port())};
    argv.insert(argv.end(), args.begin(), args.end());
    Child child(argv, "demonstration_e2e_" + tag);
    EXPECT_EQ(child.wait(60.0), 0) << child.stderr_text();
    const std::string out = child.stdout_text();
    const size_t at = out.find("frame-hash ");
    return at == std::string::npos ? "no hash" : out.substr(at + 11, out.find('\n', at) - at - 11);
}

std::string script(const std::string& name, const std::string& lines) {
    const std::string path = std::string(ZR_BINARY_DIR) + "/demonstration_e2e_" + name + ".txt";
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(lines.c_str(), f);
    std::fclose(f);
    return path;
}

// One clock for the flight: a run that showed the V TREND arc and the AOA
// gauge for its first 20 s (layout 2) and one that showed neither (layout 1)
// draw the same frames once both show layout 1, every value alike. While the
// arc stepped the vertical-speed filter at each read, the first run was
// 170 ft higher by then.
TEST(DemonstrationThroughTheProgram, WhatWasShownBeforeChangesNothingAfter) {
    // Three presses of the right button walk layout 2 round to layout 1.
    const std::string walk = script("walk", "20.0 key d down\n20.1 key d up\n20.5 key d down\n20.6 key d up\n"
                                            "21.0 key d down\n21.1 key d up\n");
    const std::vector<std::string> shown_gauges = {"--seconds", "45", "--param", "2=1", "--input", walk};
    const std::vector<std::string> shown_none = {"--seconds", "45", "--param", "2=0"};

    auto with = [](std::vector<std::string> a, std::vector<std::string> more) {
        a.insert(a.end(), more.begin(), more.end());
        return a;
    };
    const std::string before_a = frame_hash("gauges_all", with(shown_gauges, {"--frame-hash"}));
    const std::string before_b = frame_hash("none_all", with(shown_none, {"--frame-hash"}));
    EXPECT_NE(before_a, before_b) << "the two runs showed different things to begin with";

    const std::string after_a = frame_hash("gauges_after", with(shown_gauges, {"--frame-hash-from", "25"}));
    const std::string after_b = frame_hash("none_after", with(shown_none, {"--frame-hash-from", "25"}));
    EXPECT_EQ(after_a, after_b);
    EXPECT_NE(after_a.find(" frames 1001"), std::string::npos) << after_a;  // 25 s to 45 s, 50 a second
}

}  // namespace
