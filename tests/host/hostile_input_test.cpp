// The real program against hostile files and values: input scripts that are
// too long, too large or not files at all, number options that are not plain
// decimal, picture targets that are devices or directories, and a picture
// write that fails part-way. Each is refused with a message naming the
// problem and a non-zero exit code, in bounded memory, and nothing that was
// there before is touched.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/udp_socket.h"

namespace {

const std::string kZr40sim = std::string(ZR_BINARY_DIR) + "/host/zr40sim";
const std::string kDir = std::string(ZR_BINARY_DIR) + "/hostile_input";

struct RunResult {
    int code = 0;
    std::string err;
    long rss_kib = 0;
};

RunResult run_sim(std::vector<std::string> args, const std::string& tag, const std::string& shell_prefix = "") {
    std::vector<std::string> argv;
    if (!shell_prefix.empty()) argv = {"/bin/sh", "-c", shell_prefix + "; exec \"$0\" \"$@\""};
    argv.push_back(kZr40sim);
    for (const char* a : {"--headless", "--fast", "--no-dialogs", "--link-port"}) argv.push_back(a);
    argv.push_back(std::to_string(free_udp_port()));
    argv.insert(argv.end(), args.begin(), args.end());
    Child child(argv, "hostile_input_" + tag);
    RunResult r;
    r.code = child.wait(60.0);
    r.err = child.stderr_text();
    r.rss_kib = child.max_rss_kib;
    return r;
}

// A file of the given size without a single newline, made sparse: it costs
// no disk, and reading it yields zero bytes.
std::string sparse_file(const std::string& name, off_t size) {
    const std::string path = kDir + "/" + name;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(ftruncate(fd, size), 0);
    close(fd);
    return path;
}

std::string text_file(const std::string& name, const std::string& line, size_t times) {
    const std::string path = kDir + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    for (size_t i = 0; i < times; ++i) std::fputs(line.c_str(), f);
    std::fclose(f);
    return path;
}

struct HostileInput : ::testing::Test {
    static void SetUpTestSuite() { mkdir(kDir.c_str(), 0755); }
    void SetUp() override {
        if (access(kZr40sim.c_str(), X_OK) != 0) FAIL() << "build zr40sim first: " << kZr40sim;
    }
};

TEST_F(HostileInput, RefusedWithTheirMessagesInBoundedMemory) {
    const RunResult plain = run_sim({"--seconds", "0"}, "plain");
    ASSERT_EQ(plain.code, 0) << plain.err;
    const std::string dir = kDir + "/a_directory";
    mkdir(dir.c_str(), 0755);
    // A named pipe of the test's own stands for the devices: the machine's
    // /dev/null is used only while it really is the device, so a test can
    // never put a plain file in its place.
    const std::string pipe = kDir + "/a_pipe";
    unlink(pipe.c_str());
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    struct stat st{};
    const bool dev_null = stat("/dev/null", &st) == 0 && S_ISCHR(st.st_mode);
    const std::string device = dev_null ? "/dev/null" : pipe;
    const struct Row {
        const char* tag;
        std::vector<std::string> args;
        const char* says;
    } rows[] = {
        {"dir", {"--input", dir}, "is not a regular file"},
        {"device", {"--input", device}, "is not a regular file"},
        {"pipe", {"--input", pipe}, "is not a regular file"},
        {"empty_name", {"--input", ""}, "needs a value"},
        // One line of 60 MB: refused at its 4097th character, not read whole.
        {"long_line", {"--input", sparse_file("long_line.txt", 60 << 20)}, "line 1: longer than 4096 characters"},
        {"long_second_line", {"--input", text_file("long2.txt", "0.5 down 1 2\n" + std::string(5000, ' ') + "\n", 1)},
         "line 2: longer than 4096"},
        {"huge", {"--input", sparse_file("huge.txt", 200 << 20)}, "larger than 64 MiB"},
        {"many_events", {"--input", text_file("many.txt", "0 up 0 0\n", 1000001)}, "line 1000001: more than 1000000 events"},
        {"hex_time", {"--input", text_file("hex.txt", "0x2 down 1 2\n", 1)}, "line 1: the time must be plain decimal"},
        {"blank_seconds", {"--seconds", " 1"}, "--seconds needs plain decimal seconds"},
        {"hex_seconds", {"--seconds", "0x2"}, "--seconds needs plain decimal seconds"},
        {"exp_seconds", {"--seconds", "1e3"}, "--seconds needs plain decimal seconds"},
        {"long_seconds", {"--seconds", "86401"}, "from 0 to 86400 (a day)"},
        {"shot_device", {"--screenshot", device}, "it is not a regular file"},
        {"shot_pipe", {"--display-shot", pipe}, "a_pipe: it is not a regular file"},
        {"shot_dir", {"--screenshot", dir}, "it is a directory"},
    };
    for (const Row& r : rows) {
        const RunResult got = run_sim(r.args, r.tag);
        EXPECT_EQ(got.code, 2) << r.tag << ": " << got.err;
        EXPECT_NE(got.err.find(r.says), std::string::npos) << r.tag << ": " << got.err;
        // A million events take some room; a file read whole would take hundreds of MB.
        EXPECT_LT(got.rss_kib, plain.rss_kib + 96 * 1024) << r.tag;
    }
    ASSERT_EQ(stat(pipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe is still a pipe";
    if (dev_null) {
        ASSERT_EQ(stat("/dev/null", &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(HostileInput, ScreenshotFailingUnderAFileSizeLimitKeepsTheOldPicture) {
    const std::string shot = kDir + "/old_window.png";
    const RunResult first = run_sim({"--seconds", "0.1", "--screenshot", shot}, "shot_first");
    ASSERT_EQ(first.code, 0) << first.err;
    const std::string before = file_bytes(shot);
    ASSERT_GT(before.size(), 16384u);
    // 16 blocks of 1 KiB: the new picture cannot be written whole.
    const RunResult limited = run_sim({"--seconds", "0.1", "--screenshot", shot}, "shot_limited", "ulimit -f 16");
    EXPECT_EQ(limited.code, 1) << limited.err;
    EXPECT_NE(limited.err.find("cannot write " + shot), std::string::npos) << limited.err;
    EXPECT_EQ(file_bytes(shot), before) << "the old picture must stay byte for byte";
    const RunResult again = run_sim({"--seconds", "0.1", "--screenshot", shot}, "shot_again");
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(file_bytes(shot), before) << "and the next run writes the same picture";
}

}  // namespace
