// The settings file through the real program: a change made with the
// controls in one run is there in the next; a damaged, cut-short or newer
// file is set aside with a message and the factory settings are used; a run
// killed at any moment while it keeps saving leaves a file that loads.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/files.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/files/settings_file.h"
#include "host/files/settings_format.h"
#include "tests/support/child_process.h"
#include "tests/support/udp_socket.h"

namespace {

const std::string kZr40sim = std::string(ZR_BINARY_DIR) + "/host/zr40sim";
const std::string kDir = std::string(ZR_BINARY_DIR) + "/settings_e2e";

std::string fresh_dir(const std::string& name) { return fresh_folder(kDir, name); }

void put(const std::string& path, const std::string& bytes) { write_file(path, bytes); }

struct RunResult {
    int code = 0;
    std::string out, err;
};

// A --fast headless run; its frame hash is on stdout.
RunResult run(const std::string& tag, std::vector<std::string> args) {
    std::vector<std::string> argv = {kZr40sim, "--headless", "--fast", "--frame-hash", "--link-port",
                                     std::to_string(free_udp_port())};
    argv.insert(argv.end(), args.begin(), args.end());
    Child child(argv, "settings_e2e_" + tag);
    RunResult r;
    r.code = child.wait(60.0);
    r.out = child.stdout_text();
    r.err = child.stderr_text();
    return r;
}

std::string hash_of(const RunResult& r) {
    const size_t at = r.out.find("frame-hash ");
    return at == std::string::npos ? "no hash" : r.out.substr(at, r.out.find('\n', at) - at);
}

// The knob held for 3 s after the start-up screen: the display mode goes
// from attitude to heading, a change of the installer parameter
// "UNIT FUNCTION" as the instrument itself makes it.
std::string hold_script(const std::string& dir) {
    const std::string path = dir + "/hold.txt";
    put(path, "9.0 key enter down\n12.0 key enter up\n");
    return path;
}

// What a run said about its settings (a link port another test took in the
// meantime may add its own line; that is not the settings' business).
bool mentions_settings(const std::string& err) { return err.find("settings") != std::string::npos; }

bool decodes(const std::string& path, StoredStores* out) {
    const std::string bytes = file_bytes(path);
    return settings_decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out) == SettingsDecode::Ok;
}

struct SettingsEndToEnd : ::testing::Test {
    void SetUp() override {
        if (access(kZr40sim.c_str(), X_OK) != 0) FAIL() << "build zr40sim first: " << kZr40sim;
    }
};

TEST_F(SettingsEndToEnd, AChangeSurvivesTheRestart) {
    const std::string dir = fresh_dir("survive");
    const RunResult first = run("first", {"--seconds", "14", "--state-dir", dir, "--input", hold_script(dir)});
    ASSERT_EQ(first.code, 0) << first.err;
    StoredStores saved;
    ASSERT_TRUE(decodes(dir + "/settings.bin", &saved));
    EXPECT_EQ(saved.param[PARAM_UNIT_FUNCTION], 1) << "heading mode is saved";
    // The next run starts in heading mode: frame for frame what a fresh run
    // with that parameter shows, and not what a fresh run shows.
    const RunResult second = run("second", {"--seconds", "10", "--state-dir", dir});
    const RunResult heading = run("heading", {"--seconds", "10", "--param", "12=1"});
    const RunResult factory = run("factory", {"--seconds", "10"});
    ASSERT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(hash_of(second), hash_of(heading));
    EXPECT_NE(hash_of(second), hash_of(factory));
    EXPECT_FALSE(mentions_settings(second.err)) << "a valid file is loaded silently: " << second.err;
    // A headless run without a folder keeps nothing and reads nothing: not
    // even a heading-mode file in the folder a window would use.
    EXPECT_EQ(folder_names(dir).size(), 2u);  // settings.bin and the script
    const std::string config = fresh_dir("no_folder");
    const std::string usual = config + "/zr40sim";
    mkdir(usual.c_str(), 0755);
    const std::string heading_file = file_bytes(dir + "/settings.bin");
    put(usual + "/settings.bin", heading_file);
    struct stat put_there {};
    stat((usual + "/settings.bin").c_str(), &put_there);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const RunResult no_folder = run("no_folder", {"--seconds", "10"});
    const RunResult no_folder_held = run("no_folder_held", {"--seconds", "14", "--input", hold_script(config)});
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(no_folder.code, 0) << no_folder.err;
    EXPECT_EQ(no_folder_held.code, 0) << no_folder_held.err;
    EXPECT_NE(hash_of(no_folder), hash_of(second)) << "the file in the usual folder is not read";
    EXPECT_EQ(hash_of(no_folder), hash_of(factory));
    EXPECT_EQ(folder_names(usual), std::vector<std::string>{"settings.bin"});
    // A save would put a new file in its place (written aside and renamed).
    struct stat after_runs {};
    stat((usual + "/settings.bin").c_str(), &after_runs);
    EXPECT_EQ(after_runs.st_ino, put_there.st_ino) << "a change is not kept there either";
    EXPECT_TRUE(file_bytes(usual + "/settings.bin") == heading_file) << "the file there is as it was";
    // A folder asked for that cannot be one: the run does not start.
    const RunResult not_a_folder = run("not_a_folder", {"--seconds", "1", "--state-dir", dir + "/settings.bin"});
    EXPECT_EQ(not_a_folder.code, 1);
    EXPECT_NE(not_a_folder.err.find("settings folder"), std::string::npos) << not_a_folder.err;
    // --factory-reset: the defaults again, and the old file kept aside.
    const RunResult reset = run("reset", {"--seconds", "10", "--state-dir", dir, "--factory-reset"});
    EXPECT_EQ(reset.code, 0) << reset.err;
    EXPECT_EQ(hash_of(reset), hash_of(factory));
    EXPECT_NE(reset.out.find("kept as " + dir + "/settings.bin.before-reset-"), std::string::npos) << reset.out;
    ASSERT_TRUE(decodes(dir + "/settings.bin", &saved));
    EXPECT_EQ(saved.param[PARAM_UNIT_FUNCTION], 0);
}

TEST_F(SettingsEndToEnd, RefusedFilesAreSetAsideWithAMessage) {
    const std::string dir = fresh_dir("refused");
    ASSERT_EQ(run("make", {"--seconds", "14", "--state-dir", dir, "--input", hold_script(dir)}).code, 0);
    const std::string good = file_bytes(dir + "/settings.bin");
    ASSERT_EQ(good.size(), SETTINGS_FILE_SIZE);
    const RunResult factory = run("factory_ref", {"--seconds", "10"});
    std::string flipped = good, newer = good;
    flipped[700] = static_cast<char>(flipped[700] ^ 0x10);
    newer[8] = static_cast<char>(SETTINGS_FORMAT_VERSION + 1);
    const struct Row {
        const char* tag;
        std::string bytes;
        const char* says;
    } rows[] = {
        {"bit_flipped", flipped, "is damaged"},
        {"truncated", good.substr(0, 1000), "is cut short"},
        {"newer", newer, "is from a newer version"},
        {"foreign", "[settings]\nscale=2\n", "is not a settings file"},
    };
    for (const Row& r : rows) {
        for (const std::string& n : folder_names(dir))
            if (n.find(".bad-") != std::string::npos) unlink((dir + "/" + n).c_str());
        put(dir + "/settings.bin", r.bytes);
        const RunResult got = run(r.tag, {"--seconds", "10", "--state-dir", dir});
        EXPECT_EQ(got.code, 0) << r.tag << ": " << got.err;
        EXPECT_NE(got.err.find(r.says), std::string::npos) << r.tag << ": " << got.err;
        EXPECT_NE(got.err.find("factory settings"), std::string::npos) << r.tag;
        EXPECT_EQ(hash_of(got), hash_of(factory)) << r.tag << ": the factory settings are used";
        // The refused file is kept byte for byte; a valid file took its place.
        std::string aside;
        for (const std::string& n : folder_names(dir))
            if (n.find("settings.bin.bad-") == 0) aside = dir + "/" + n;
        ASSERT_FALSE(aside.empty()) << r.tag;
        EXPECT_EQ(file_bytes(aside), r.bytes) << r.tag;
        StoredStores s;
        EXPECT_TRUE(decodes(dir + "/settings.bin", &s)) << r.tag;
        // Told once: the next run finds a good file and says nothing.
        const RunResult next = run(std::string(r.tag) + "_next", {"--seconds", "1", "--state-dir", dir});
        EXPECT_FALSE(mentions_settings(next.err)) << r.tag << ": " << next.err;
    }
}

// A run that refuses to start (its GPS log cannot be read) leaves the
// folder as it found it: no new file, and an old one byte for byte, whatever
// the command line set.
TEST_F(SettingsEndToEnd, ARunThatDoesNotStartWritesNothing) {
    const std::string dir = fresh_dir("refused_start");
    const std::vector<std::string> refused = {"--seconds", "2",    "--state-dir", dir,
                                              "--param",   "12=1", "--gps-file",  dir + "/missing.log"};
    const RunResult first = run("refused_new", refused);
    EXPECT_EQ(first.code, 1);
    EXPECT_NE(first.err.find("missing.log"), std::string::npos) << first.err;
    EXPECT_TRUE(folder_names(dir).empty()) << "no settings file of a run that never started";
    ASSERT_EQ(run("make", {"--seconds", "2", "--state-dir", dir, "--param", "12=0"}).code, 0);
    const std::string before = file_bytes(dir + "/settings.bin");
    ASSERT_EQ(before.size(), SETTINGS_FILE_SIZE);
    EXPECT_EQ(run("refused_old", refused).code, 1);
    EXPECT_TRUE(file_bytes(dir + "/settings.bin") == before) << "the file of the last run is kept";
}

// Runs that keep changing a parameter (the knob held every second cycles
// the display mode), each killed with SIGKILL at a random moment: 200 times,
// eight folders at a time. The first run of a folder lives until it has
// saved once; how long that took sets the range of the kill times after it
// (so a slower build is killed as often mid-write). After every kill the
// file loads; the next start clears the temporary files a kill left.
TEST_F(SettingsEndToEnd, KilledAtAnyMomentTheFileStillLoads) {
    const std::string base = fresh_dir("killed");
    std::string script;
    for (int s = 9; s < 600; ++s) script += std::to_string(s) + ".0 key enter down\n" + std::to_string(s) + ".4 key enter up\n";
    put(base + "/cycle.txt", script);
    constexpr int kWorkers = 8, kRunsEach = 25;
    std::vector<std::string> failures[kWorkers];
    int mid_write[kWorkers] = {};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&, w] {
            const std::string dir = base + "/w" + std::to_string(w);
            const std::string path = dir + "/settings.bin";
            mkdir(dir.c_str(), 0755);
            std::mt19937 random(1234 + w);
            double first_save_ms = 0;
            for (int i = 0; i < kRunsEach; ++i) {
                Child child({kZr40sim, "--headless", "--fast", "--seconds", "600", "--state-dir", dir, "--input",
                             base + "/cycle.txt", "--link-port", std::to_string(free_udp_port())},
                            "settings_e2e_killed_" + std::to_string(w));
                const auto started = std::chrono::steady_clock::now();
                if (i == 0) {
                    while (access(path.c_str(), F_OK) != 0 &&
                           std::chrono::steady_clock::now() - started < std::chrono::seconds(60))
                        std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    first_save_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
                } else {
                    // From before the first save of a run to several saves into it.
                    std::uniform_real_distribution<double> delay(0.5 * first_save_ms, 3.0 * first_save_ms);
                    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(delay(random)));
                }
                child.stop(SIGKILL);
                const std::string tag = "run " + std::to_string(i);
                const std::string err = file_bytes(child.err);
                if (mentions_settings(err)) failures[w].push_back(tag + " said: " + err);
                StoredStores s;
                if (access(path.c_str(), F_OK) != 0) {
                    failures[w].push_back(tag + ": no settings file");
                } else if (!decodes(path, &s)) {
                    failures[w].push_back(tag + " left a file that does not load");
                }
                for (const std::string& n : folder_names(dir)) {
                    if (n.find(".bad-") != std::string::npos) failures[w].push_back("set aside: " + n);
                    mid_write[w] += n.find(".tmp-") != std::string::npos;
                }
            }
        });
    }
    for (auto& t : workers) t.join();
    int kills_mid_write = 0;
    for (int w = 0; w < kWorkers; ++w) {
        for (const std::string& f : failures[w]) ADD_FAILURE() << "folder " << w << ": " << f;
        kills_mid_write += mid_write[w];
    }
    // How many kills fell between a temporary file's creation and its rename.
    std::printf("%d of %d kills left a half-written temporary file\n", kills_mid_write, kWorkers * kRunsEach);
    // A clean start removes what the kills left half-written (the killed
    // runs themselves start by removing those of the run before).
    const std::string dir = base + "/w0";
    const RunResult clean = run("after_kills", {"--seconds", "1", "--state-dir", dir});
    EXPECT_EQ(clean.code, 0) << clean.err;
    for (const std::string& n : folder_names(dir)) EXPECT_EQ(n.find(".tmp-"), std::string::npos) << n;
}

}  // namespace
