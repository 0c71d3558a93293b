#include "host/files/safe_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

std::string reason(const std::string& path, const char* what, int code) {
    std::string r = "cannot write " + path + ": " + what;
    if (code != 0) r += std::string(" (") + std::strerror(code) + ")";
    return r;
}

// The file a write really replaces: a symbolic link is followed to its
// target, so the link is kept.
std::string resolved_target(const std::string& path) {
    struct stat st{};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char real[PATH_MAX];
    if (realpath(path.c_str(), real) == nullptr) return path;
    return real;
}

std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool write_all(int fd, const uint8_t* p, size_t n, int* code) {
    while (n > 0) {
        const ssize_t w = write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            *code = errno;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// The permissions a plain new file gets: 0666 less the umask.
mode_t new_file_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// A file-size limit makes the kernel send SIGXFSZ, whose default action ends
// the process before it can clean up; ignored, the write fails with EFBIG
// instead and is handled like a full disk.
struct IgnoreFileSizeSignal {
    struct sigaction saved{};
    IgnoreFileSizeSignal() {
        struct sigaction ignore{};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, &saved);
    }
    ~IgnoreFileSizeSignal() { sigaction(SIGXFSZ, &saved, nullptr); }
};

}  // namespace

bool safe_file_target_ok(const std::string& path, std::string* error, SafeLinks links) {
    if (path.empty()) {
        *error = "cannot write a file with an empty name";
        return false;
    }
    struct stat st{};
    const int looked = links == SafeLinks::Follow ? stat(path.c_str(), &st) : lstat(path.c_str(), &st);
    if (looked != 0) {
        if (errno == ENOENT) return true;  // a new file
        *error = reason(path, "cannot look at it", errno);
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        *error = reason(path, "it is a symbolic link, not the file itself", 0);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *error = reason(path, S_ISDIR(st.st_mode) ? "it is a directory" : "it is not a regular file", 0);
        return false;
    }
    return true;
}

bool safe_file_write(const std::string& path, const void* data, size_t size, std::string* error, SafeLinks links) {
    if (!safe_file_target_ok(path, error, links)) return false;
    // Refused links are not followed; the rename below replaces the name
    // itself, never what a link put there since would name.
    const std::string target = links == SafeLinks::Follow ? resolved_target(path) : path;
    struct stat old{};
    const bool replacing = stat(target.c_str(), &old) == 0;

    // Same folder as the target, so the rename is atomic on one file system.
    std::string temp = target + ".tmp-XXXXXX";
    IgnoreFileSizeSignal no_sigxfsz;
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        *error = reason(path, "cannot create a temporary file beside it", errno);
        return false;
    }
    int code = 0;
    const char* step = nullptr;
    if (!write_all(fd, static_cast<const uint8_t*>(data), size, &code)) {
        step = "writing failed";
    } else if (fchmod(fd, replacing ? (old.st_mode & 07777) : new_file_mode()) != 0) {
        code = errno;
        step = "cannot set its permissions";
    } else if (fsync(fd) != 0) {
        code = errno;
        step = "cannot flush it to the disk";
    }
    if (close(fd) != 0 && step == nullptr) {
        code = errno;
        step = "writing failed";
    }
    if (step == nullptr && rename(temp.c_str(), target.c_str()) != 0) {
        code = errno;
        step = "cannot replace it";
    }
    if (step != nullptr) {
        unlink(temp.c_str());
        *error = reason(path, step, code);
        return false;
    }
    // The rename itself is made durable by flushing the folder; a failure
    // here loses nothing that was there before, so it is not reported.
    const int dir = open(folder_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

SafeRead safe_file_open_read(const std::string& path, size_t max_bytes, int* fd, std::string* error,
                             SafeLinks links) {
    const int no_follow = links == SafeLinks::Refuse ? O_NOFOLLOW : 0;
    *fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | no_follow);
    if (*fd < 0) {
        const int code = errno;
        if (code == ELOOP && links == SafeLinks::Refuse) {
            *error = "a symbolic link, not the file itself";
            return SafeRead::NotRegular;
        }
        *error = std::strerror(code);
        return code == ENOENT ? SafeRead::Missing : SafeRead::Failed;
    }
    struct stat st{};
    SafeRead outcome = SafeRead::Read;
    if (fstat(*fd, &st) != 0) {
        *error = std::strerror(errno);
        outcome = SafeRead::Failed;
    } else if (!S_ISREG(st.st_mode)) {
        *error = "not a regular file";
        outcome = SafeRead::NotRegular;
    } else if (static_cast<uint64_t>(st.st_size) > max_bytes) {
        *error = "larger than " + std::to_string(max_bytes) + " bytes";
        outcome = SafeRead::TooLarge;
    }
    if (outcome != SafeRead::Read) {
        close(*fd);
        *fd = -1;
    }
    return outcome;
}

SafeRead safe_file_read(const std::string& path, size_t max_bytes, std::string* bytes, std::string* error,
                        SafeLinks links) {
    bytes->clear();
    int fd = -1;
    SafeRead outcome = safe_file_open_read(path, max_bytes, &fd, error, links);
    if (outcome != SafeRead::Read) return outcome;
    struct stat st{};
    const size_t size = fstat(fd, &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
    // One byte past the size: a file that grew since it was looked at shows
    // it. The buffer grows while reads fill it, up to one byte past the limit.
    bytes->resize(size + 1);
    size_t got = 0;
    for (;;) {
        if (got == bytes->size()) {
            if (got > max_bytes) {
                *error = "larger than " + std::to_string(max_bytes) + " bytes";
                outcome = SafeRead::TooLarge;
                break;
            }
            bytes->resize(std::min(max_bytes + 1, 2 * got));
        }
        const ssize_t n = read(fd, bytes->data() + got, bytes->size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *error = std::string("a read failed (") + std::strerror(errno) + ")";
            outcome = SafeRead::Failed;
            break;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    bytes->resize(outcome == SafeRead::Read ? got : 0);
    return outcome;
}
