// Files the program writes: replaced whole or not at all.
#include "host/files/safe_file.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/files.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

void put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

struct SafeFile : ::testing::Test {
    std::string dir;
    void SetUp() override {
        char tmpl[] = "/tmp/zr40sim-safe-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        for (const std::string& n : folder_names(dir)) {
            const std::string p = dir + "/" + n;
            if (rmdir(p.c_str()) != 0) unlink(p.c_str());
        }
        rmdir(dir.c_str());
    }
    bool write(const std::string& path, const std::string& text, std::string* error) {
        return safe_file_write(path, text.data(), text.size(), error);
    }
};

TEST_F(SafeFile, WritesNewAndReplacesKeepingModeAndLinks) {
    std::string error;
    const std::string f = dir + "/a.png";
    ASSERT_TRUE(write(f, "first", &error)) << error;
    EXPECT_EQ(file_bytes(f), "first");
    chmod(f.c_str(), 0600);
    ASSERT_TRUE(write(f, "second, longer", &error)) << error;
    EXPECT_EQ(file_bytes(f), "second, longer");
    struct stat st{};
    ASSERT_EQ(stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Through a symbolic link: the link stays a link, its file is replaced.
    const std::string link = dir + "/link.png";
    ASSERT_EQ(symlink(f.c_str(), link.c_str()), 0);
    ASSERT_TRUE(write(link, "third", &error)) << error;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(file_bytes(f), "third");
    EXPECT_EQ(folder_names(dir).size(), 2u) << "no temporary file is left behind";
}

TEST_F(SafeFile, RefusesTargetsThatAreNotRegularFiles) {
    const std::string fifo = dir + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The machine's /dev/null only while it really is the device: a failing
    // test must never leave a plain file in its place.
    struct stat st{};
    const bool dev_null = stat("/dev/null", &st) == 0 && S_ISCHR(st.st_mode);
    const struct Row {
        std::string path;
        const char* says;
    } rows[] = {
        {"", "empty name"},
        {dir, "directory"},
        {dev_null ? "/dev/null" : fifo, "not a regular file"},
        {fifo, "not a regular file"},
        {dir + "/missing/a.png", "temporary file"},  // its folder does not exist
    };
    for (const Row& r : rows) {
        std::string error;
        EXPECT_FALSE(write(r.path, "x", &error)) << r.path;
        EXPECT_NE(error.find(r.says), std::string::npos) << r.path << ": " << error;
    }
    if (dev_null) {
        ASSERT_EQ(stat("/dev/null", &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device node is still there";
    }
    ASSERT_EQ(stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(SafeFile, FailedWriteLeavesTheOldFileByteForByte) {
    const std::string f = dir + "/shot.png";
    const std::string old(3000, 'o');
    put(f, old);
    // A file-size limit below the new contents: the write fails part-way
    // (EFBIG, not the SIGXFSZ that would end the process).
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 8192;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const bool ok = write(f, std::string(100000, 'n'), &error);
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find(f), std::string::npos) << error;
    EXPECT_EQ(file_bytes(f), old);
    EXPECT_EQ(folder_names(dir), std::vector<std::string>{"shot.png"}) << "the temporary file is removed";
}

// Files read whole: a regular file up to the limit, everything else refused
// by kind, and a read error as an error rather than a short file.
TEST_F(SafeFile, ReadsRegularFilesUpToTheLimitAndReportsReadErrors) {
    const std::string fifo = dir + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    put(dir + "/exact", std::string(100, 'e'));
    put(dir + "/over", std::string(101, 'o'));
    put(dir + "/empty", "");
    const struct Row {
        std::string path;
        SafeRead outcome;
        size_t size;  // of what is read
    } rows[] = {
        {dir + "/exact", SafeRead::Read, 100},
        {dir + "/empty", SafeRead::Read, 0},
        {dir + "/over", SafeRead::TooLarge, 0},
        {dir + "/none", SafeRead::Missing, 0},
        {dir, SafeRead::NotRegular, 0},
        {fifo, SafeRead::NotRegular, 0},  // refused at once, not waited on for a writer
        // A regular file of size 0 whose first read fails (EIO): not an empty file.
        {"/proc/self/mem", SafeRead::Failed, 0},
    };
    for (const Row& r : rows) {
        std::string bytes = "old", error;
        EXPECT_EQ(safe_file_read(r.path, 100, &bytes, &error), r.outcome) << r.path << ": " << error;
        EXPECT_EQ(bytes.size(), r.size) << r.path;
        if (r.outcome != SafeRead::Read) {
            EXPECT_FALSE(error.empty()) << r.path;
        }
    }
}

}  // namespace
