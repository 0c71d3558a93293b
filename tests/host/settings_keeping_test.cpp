// The settings file as the host keeps it during a run, on the virtual clock:
// a first run saves what it started with within a second; one run owns a
// settings folder and a second one on it saves nothing; a link or anything
// else put in the file's place is refused at load and at every write.
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "device/field_layouts.h"
#include "device/param_store.h"
#include "host/files/settings_file.h"
#include "host/files/settings_format.h"
#include "tests/support/files.h"
#include "tests/support/settings_session.h"
#include "tests/support/virtual_clock_host.h"

namespace {

// A folder of this process's own: ctest runs these tests one to a process
// and all in one process at the same time.
const std::string kDir = std::string(ZR_BINARY_DIR) + "/settings_keeping-" + std::to_string(getpid());

std::string fresh_dir(const std::string& name) { return fresh_folder(kDir, name); }

void put(const std::string& path, const std::string& bytes) { write_file(path, bytes); }

bool decodes(const std::string& path, StoredStores* out) {
    const std::string bytes = file_bytes(path);
    return settings_decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out) == SettingsDecode::Ok;
}

// A settings file holding the factory settings with one word changed.
std::string file_with(ParamId id, int32_t value) {
    stores_clear();
    param_load_defaults();
    param_set(id, value);
    StoredStores s;
    settings_capture(&s);
    const std::vector<uint8_t> bytes = settings_encode(s);
    return std::string(bytes.begin(), bytes.end());
}

bool is_link(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

int count_of(const std::vector<std::string>& told, const std::string& part) {
    int n = 0;
    for (const std::string& t : told) n += t.find(part) != std::string::npos;
    return n;
}

struct SettingsKeeping : SettingsSession {
    void TearDown() override {
        finish();
        std::system(("rm -rf '" + kDir + "'").c_str());
    }
};

TEST_F(SettingsKeeping, AFirstRunSavesWhatItStartedWithWithinASecond) {
    const std::string dir = fresh_dir("first_run");
    start(dir, {{PARAM_UI_STYLE, 1}});
    host.run_to(1100);
    StoredStores saved;
    ASSERT_TRUE(decodes(dir + "/settings.bin", &saved)) << "written at the first second tick";
    EXPECT_EQ(saved.param[PARAM_UI_STYLE], 1);
    EXPECT_EQ(settings_file_writes(), 1u);
    host.run_to(3100);
    EXPECT_EQ(settings_file_writes(), 1u) << "nothing changed since";
}

// Another run holds the folder (here the test, with a lock of its own on
// it): this run starts from the file as the other one last wrote it, and
// writes, renames and removes nothing there.
TEST_F(SettingsKeeping, ASecondRunOnAFolderSavesNothing) {
    const std::string dir = fresh_dir("second_run");
    const std::string file = file_with(PARAM_UI_STYLE, 2);
    put(dir + "/settings.bin", file);
    put(dir + "/settings.bin.tmp-AbC123", "the owner's write under way");
    const int owner = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(owner, 0);
    ASSERT_EQ(flock(owner, LOCK_EX | LOCK_NB), 0);

    start(dir, {{PARAM_UI_FONT, 1}});
    EXPECT_EQ(param_get(PARAM_UI_STYLE), 2) << "the settings the owner saved";
    host.run_to(3100);
    param_set(PARAM_AUDIO_VOL, 9);
    host.run_to(5100);
    finish();
    ASSERT_EQ(host.told().size(), 1u);
    EXPECT_NE(host.told()[0].find("Another zr40sim is using the settings in " + dir), std::string::npos);
    EXPECT_NE(host.told()[0].find("saves nothing"), std::string::npos);
    EXPECT_TRUE(file_bytes(dir + "/settings.bin") == file);
    EXPECT_EQ(file_bytes(dir + "/settings.bin.tmp-AbC123"), "the owner's write under way");
    EXPECT_EQ(settings_file_writes(), 0u);

    // A factory reset there keeps the owner's file too.
    HostOptions reset;
    reset.link.local_port = 0;
    reset.settings = {true, dir, true};
    host.start(reset);
    running = true;
    EXPECT_EQ(param_get(PARAM_UI_STYLE), 0);
    finish();
    EXPECT_TRUE(file_bytes(dir + "/settings.bin") == file);
    EXPECT_EQ(folder_names(dir).size(), 2u);

    // Once the owner has gone, the next run owns the folder.
    close(owner);
    start(dir, {{PARAM_UI_FONT, 1}});
    host.run_to(1100);
    finish();
    EXPECT_TRUE(host.told().empty());
    StoredStores saved;
    ASSERT_TRUE(decodes(dir + "/settings.bin", &saved));
    EXPECT_EQ(saved.param[PARAM_UI_STYLE], 2);
    EXPECT_EQ(saved.param[PARAM_UI_FONT], 1);
    EXPECT_EQ(folder_names(dir), std::vector<std::string>{"settings.bin"}) << "the leftover of a run long gone";
}

// A link put in the file's place while the program runs: every later write
// is refused, the link and the file it names stay as they are, and the user
// is told once. Anything else not a regular file is refused the same way.
TEST_F(SettingsKeeping, ALinkPutInPlaceIsRefusedAtEveryWrite) {
    const std::string dir = fresh_dir("link_in_place");
    const std::string target = dir + "/precious.txt";
    put(target, "precious");
    start(dir);
    host.run_to(1100);
    ASSERT_EQ(settings_file_writes(), 1u);
    ASSERT_EQ(unlink((dir + "/settings.bin").c_str()), 0);
    ASSERT_EQ(symlink(target.c_str(), (dir + "/settings.bin").c_str()), 0);
    param_set(PARAM_UI_STYLE, 1);
    host.run_to(3100);
    param_set(PARAM_UI_STYLE, 2);
    host.run_to(5100);
    finish();  // and the write at the exit
    EXPECT_EQ(file_bytes(target), "precious");
    EXPECT_TRUE(is_link(dir + "/settings.bin"));
    EXPECT_EQ(settings_file_writes(), 1u);
    EXPECT_EQ(count_of(host.told(), "symbolic link"), 1) << "told once";

    // A folder in its place.
    const std::string other = fresh_dir("folder_in_place");
    start(other);
    host.run_to(1100);
    ASSERT_EQ(unlink((other + "/settings.bin").c_str()), 0);
    ASSERT_EQ(mkdir((other + "/settings.bin").c_str(), 0755), 0);
    param_set(PARAM_UI_STYLE, 1);
    host.run_to(2100);
    finish();
    EXPECT_EQ(count_of(host.told(), "is a directory"), 1);
    struct stat st {};
    EXPECT_TRUE(stat((other + "/settings.bin").c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

// A link found at the start is not loaded through: it is set aside as a
// refused file (the link itself, the file it names untouched), and the
// factory settings start a regular file of their own.
TEST_F(SettingsKeeping, ALinkAtTheStartIsSetAside) {
    const std::string dir = fresh_dir("link_at_start");
    const std::string target = dir + "/elsewhere.bin";
    const std::string file = file_with(PARAM_UI_STYLE, 2);
    put(target, file);
    ASSERT_EQ(symlink(target.c_str(), (dir + "/settings.bin").c_str()), 0);
    start(dir);
    EXPECT_EQ(param_get(PARAM_UI_STYLE), 0);
    host.run_to(1100);
    finish();
    EXPECT_EQ(count_of(host.told(), "symbolic link"), 1);
    EXPECT_TRUE(file_bytes(target) == file);
    std::string aside;
    for (const std::string& n : folder_names(dir))
        if (n.find("settings.bin.bad-") == 0) aside = dir + "/" + n;
    ASSERT_FALSE(aside.empty());
    EXPECT_TRUE(is_link(aside));
    EXPECT_FALSE(is_link(dir + "/settings.bin"));
    StoredStores saved;
    EXPECT_TRUE(decodes(dir + "/settings.bin", &saved));
}

// A settings file of the first format, as a user's folder holds it after an
// earlier version of the program: it loads as it was (the heading page on
// its third layout, EFIS, the edited attitude field), and the next write
// keeps it in the current format with the same words.
TEST_F(SettingsKeeping, AFileOfTheFirstFormatLoadsAndIsKeptInTheCurrentOne) {
    const std::string dir = fresh_dir("first_format");
    const std::string v1 = file_bytes(std::string(ZR_SOURCE_DIR) + "/tests/data/settings/version1.bin");
    put(dir + "/settings.bin", v1);
    StoredStores old;
    ASSERT_TRUE(decodes(dir + "/settings.bin", &old));
    start(dir);
    EXPECT_TRUE(host.told().empty()) << "loaded without a word";
    EXPECT_EQ(param_get(PARAM_UI_STYLE), 1);
    EXPECT_EQ(param_get(PARAM_UNIT_FUNCTION), 1);
    EXPECT_EQ(field_layout_current(1), 2) << "the heading page on 3:3";
    EXPECT_EQ(field_layout_current(0), 0);
    EXPECT_EQ(layout_get(5), 15);
    host.run_to(1100);
    finish();
    const std::string now = file_bytes(dir + "/settings.bin");
    EXPECT_EQ(now.size(), SETTINGS_FILE_SIZE) << "kept in the current format";
    StoredStores kept;
    ASSERT_TRUE(decodes(dir + "/settings.bin", &kept));
    EXPECT_TRUE(kept.layout == old.layout);
    EXPECT_TRUE(kept.cal == old.cal);
    EXPECT_EQ(kept.param[PARAM_UI_STYLE], 1);
    EXPECT_EQ(kept.param[PARAM_AUDIO_VOL], 7);
    EXPECT_EQ(kept.param[PARAM_USER_VIEW], 2);
    EXPECT_EQ(kept.resume[RESUME_VIEW_HEADING], 2);
}

}  // namespace
