#include "host/files/settings_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "device/param_store.h"
#include "host/files/safe_file.h"
#include "host/window/user_message.h"

namespace {

struct SettingsKeeper {
    bool keep = false;
    int folder_lock = -1;          // the folder, open and locked while this run owns it
    std::string dir;
    std::string path;
    bool saved_valid = false;  // saved holds what the file on disk holds
    StoredStores saved{};
    uint32_t seen[4] = {0, 0, 0, 0};  // the stores' change counters at the last look
    bool pending = false;          // a difference to save at the next tick
    bool write_failed = false;     // told once, until a write succeeds again
    uint64_t writes = 0;
};

SettingsKeeper s_keeper;

// The largest file read: a valid one is SETTINGS_FILE_SIZE; anything past
// this is refused without reading it.
constexpr size_t kReadMax = 64 * 1024;

void tell(const std::string& text) { host_show_message(MESSAGE_TITLE, text.c_str()); }

void unlock_folder() {
    if (s_keeper.folder_lock >= 0) close(s_keeper.folder_lock);  // the lock goes with it
    s_keeper.folder_lock = -1;
}

enum class FolderLock { Owned, Taken, Unsupported };

// One run owns a settings folder: an exclusive lock on the folder itself,
// held until the settings are closed (or the process ends, which also lets
// it go). A second run on the folder finds it taken.
FolderLock lock_folder(const std::string& dir) {
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return FolderLock::Unsupported;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        close(fd);
        // A file system without locks keeps the settings as before, unguarded.
        return code == EWOULDBLOCK ? FolderLock::Taken : FolderLock::Unsupported;
    }
    s_keeper.folder_lock = fd;
    return FolderLock::Owned;
}

// Makes the folder and its missing parents (private to the user, as
// configuration folders are).
bool make_dirs(const std::string& dir, std::string* error) {
    for (size_t at = 1; at <= dir.size(); ++at) {
        if (at != dir.size() && dir[at] != '/') continue;
        const std::string part = dir.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            *error = "cannot make the settings folder " + part + ": " + std::strerror(errno);
            return false;
        }
    }
    struct stat st{};
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        *error = "the settings folder " + dir + " is not a folder";
        return false;
    }
    return true;
}

// A free name beside the file: "<file>.<tag>-YYYYMMDD-HHMMSS", with "-2",
// "-3"... when a file of that second is already there.
std::string aside_name(const std::string& tag) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = s_keeper.path + "." + tag + "-" + stamp;
    std::string name = base;
    struct stat st{};
    for (int n = 2; lstat(name.c_str(), &st) == 0 && n < 1000; ++n) name = base + "-" + std::to_string(n);
    return name;
}

// Temporary files of writes that never finished (the program was killed
// between creating and renaming one).
void remove_leftovers() {
    DIR* d = opendir(s_keeper.dir.c_str());
    if (d == nullptr) return;
    const std::string prefix = std::string(SETTINGS_FILE_NAME) + ".tmp-";
    while (dirent* e = readdir(d)) {
        if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0)
            unlinkat(dirfd(d), e->d_name, 0);
    }
    closedir(d);
}

enum class ReadResult { Missing, Read, Unreadable };

ReadResult read_file(std::string* bytes, std::string* why) {
    std::string error;
    // The file itself, never a link put in its place.
    switch (safe_file_read(s_keeper.path, kReadMax, bytes, &error, SafeLinks::Refuse)) {
        case SafeRead::Read: return ReadResult::Read;
        case SafeRead::Missing: return ReadResult::Missing;
        case SafeRead::NotRegular: *why = error; break;  // "not a regular file", or a link
        case SafeRead::TooLarge: *why = "too large to be a settings file"; break;
        case SafeRead::Failed: *why = "unreadable (" + error + ")"; break;
    }
    return ReadResult::Unreadable;
}

// Renames the file aside; false (told) when even that fails: the file is then
// left alone and the settings are not kept in this run, so nothing overwrites it.
bool set_aside(const std::string& tag, const std::string& why) {
    const std::string aside = aside_name(tag);
    if (rename(s_keeper.path.c_str(), aside.c_str()) != 0) {
        const std::string what = tag == "bad" ? "is " + why : "was to be kept aside";
        tell("The settings file " + s_keeper.path + " " + what + " but cannot be renamed (" +
             std::strerror(errno) + "); starting from the factory settings, which are not saved in this run.");
        return false;
    }
    if (tag == "bad") {
        tell("The settings file " + s_keeper.path + " is " + why + "; it is kept as " + aside +
             " and the instrument starts from the factory settings.");
    } else {
        std::printf("zr40sim: starting from the factory settings; the settings before are kept as %s\n",
                    aside.c_str());
    }
    return true;
}

void write_now(const StoredStores& stores) {
    const std::vector<uint8_t> bytes = settings_encode(stores);
    std::string error;
    // A link or anything else put in the file's place since is refused, as
    // at load: the settings are written over their own file only.
    if (!safe_file_write(s_keeper.path, bytes.data(), bytes.size(), &error, SafeLinks::Refuse)) {
        // The stores stay in memory; the next change or the exit tries again.
        if (!s_keeper.write_failed) tell("The settings are not saved: " + error);
        s_keeper.write_failed = true;
        return;
    }
    s_keeper.write_failed = false;
    s_keeper.saved = stores;
    s_keeper.saved_valid = true;
    ++s_keeper.writes;
}

bool generations_changed() {
    const uint32_t now[4] = {param_generation(), cal_generation(), layout_generation(), resume_generation()};
    const bool changed = now[0] != s_keeper.seen[0] || now[1] != s_keeper.seen[1] || now[2] != s_keeper.seen[2] ||
                         now[3] != s_keeper.seen[3];
    std::memcpy(s_keeper.seen, now, sizeof now);
    return changed;
}

// Writes when the stores differ from the file (a value changed and changed
// back needs no write).
void save_if_changed() {
    StoredStores now;
    settings_capture(&now);
    if (!s_keeper.saved_valid || !(now == s_keeper.saved)) write_now(now);
}

// Another run owns the folder: this one starts from the file as that run
// last wrote it (or the factory settings), and writes, renames and removes
// nothing there, so neither run overwrites the other's changes.
SettingsOpen open_beside_owner(const SettingsOptions& options, StoredStores* stored) {
    std::string text = "Another zr40sim is using the settings in " + s_keeper.dir + "; this one ";
    std::string bytes;
    std::string why;
    bool loaded = false;
    if (!options.factory_reset && read_file(&bytes, &why) == ReadResult::Read)
        loaded = settings_decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), stored) ==
                 SettingsDecode::Ok;
    text += loaded ? "runs with the settings it loaded" : "runs with the factory settings";
    tell(text + " and saves nothing.");
    return loaded ? SettingsOpen::Loaded : SettingsOpen::Defaults;
}

}  // namespace

std::string settings_default_dir() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // The base directory specification ignores a relative value.
    if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/zr40sim";
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        const passwd* pw = getpwuid(getuid());
        home = pw != nullptr ? pw->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] != '/') return "";
    return std::string(home) + "/.config/zr40sim";
}

SettingsOpen settings_file_open(const SettingsOptions& options, StoredStores* stored) {
    unlock_folder();
    s_keeper = SettingsKeeper{};
    if (!options.keep) return SettingsOpen::Off;
    const bool explicit_dir = !options.dir.empty();
    std::string dir = explicit_dir ? options.dir : settings_default_dir();
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    std::string error;
    if (dir.empty()) error = "no home folder to keep the settings in";
    if (!error.empty() || !make_dirs(dir, &error)) {
        if (explicit_dir) {
            tell(error);
            return SettingsOpen::Failed;
        }
        tell(error + "; the settings are not saved in this run.");
        return SettingsOpen::Off;
    }
    s_keeper.dir = dir;
    s_keeper.path = dir + "/" + SETTINGS_FILE_NAME;
    if (lock_folder(dir) == FolderLock::Taken) return open_beside_owner(options, stored);
    remove_leftovers();

    std::string bytes;
    std::string why;
    const ReadResult r = read_file(&bytes, &why);
    if (r == ReadResult::Missing) {
        s_keeper.keep = true;
        return SettingsOpen::Defaults;
    }
    if (options.factory_reset) {
        // The old file stays beside the new one, in case the reset was a slip.
        s_keeper.keep = set_aside("before-reset", "reset");
        return s_keeper.keep ? SettingsOpen::Defaults : SettingsOpen::Off;
    }
    SettingsDecode outcome = SettingsDecode::Foreign;
    if (r == ReadResult::Read) {
        outcome = settings_decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), stored);
        why = settings_decode_text(outcome);
    }
    if (outcome == SettingsDecode::Ok) {
        s_keeper.keep = true;
        s_keeper.saved = *stored;
        s_keeper.saved_valid = true;
        return SettingsOpen::Loaded;
    }
    s_keeper.keep = set_aside("bad", why);
    return s_keeper.keep ? SettingsOpen::Defaults : SettingsOpen::Off;
}

void settings_file_started() {
    if (!s_keeper.keep) return;
    generations_changed();  // the counters as they stand now
    // What the start-up sequence and the command line changed against the
    // file is saved at the first tick, and so is the first file of a folder
    // that had none.
    StoredStores now;
    settings_capture(&now);
    s_keeper.pending = !s_keeper.saved_valid || !(now == s_keeper.saved);
}

void settings_file_tick() {
    if (!s_keeper.keep) return;
    const bool changed = generations_changed();
    if (!changed && !s_keeper.pending) return;
    s_keeper.pending = false;
    save_if_changed();
}

void settings_file_close() {
    if (s_keeper.keep) save_if_changed();
    s_keeper.keep = false;
    unlock_folder();
}

void settings_file_flush() {
    if (s_keeper.keep) save_if_changed();
}

void settings_file_abandon() {
    s_keeper.keep = false;
    s_keeper.pending = false;
    unlock_folder();
}

std::string settings_file_path() { return s_keeper.path; }
uint64_t settings_file_writes() { return s_keeper.writes; }
