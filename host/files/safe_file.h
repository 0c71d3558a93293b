// Every file the program writes (screenshots, the settings file) goes
// through here, so that a failed write never destroys what was there: the
// bytes go into a temporary file in the target's folder, are flushed to the
// disk, and only then renamed over the target. On any failure the temporary
// file is removed and the target is left exactly as it was.
//
// Files read whole (the settings file, a recorded GPS log) come in through
// here too: outside bytes, so only a regular file, and never more than the
// caller's limit. A symbolic link at the path is NotRegular with
// SafeLinks::Refuse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What a symbolic link at the path means: a file the user names (a picture)
// may be a link, followed to the file it names, which is replaced while the
// link stays; a file the program keeps for itself (the settings) is never
// followed, and a link in its place is refused like a directory.
enum class SafeLinks : uint8_t { Follow, Refuse };

// Writes size bytes to path. Refuses an empty path and a target that exists
// but is not a regular file (a device, a directory, a pipe, and with
// SafeLinks::Refuse a symbolic link). A new file gets the usual permissions
// (0666 less the umask), a replaced one keeps its own. False with a reason
// naming the path on failure.
bool safe_file_write(const std::string& path, const void* data, size_t size, std::string* error,
                     SafeLinks links = SafeLinks::Follow);

// Whether path names something that may be written with safe_file_write:
// nothing there yet, or a regular file. False with the reason otherwise, so a
// program can refuse a bad target before it has done any work.
bool safe_file_target_ok(const std::string& path, std::string* error, SafeLinks links = SafeLinks::Follow);

enum class SafeRead : uint8_t {
    Read,        // *bytes holds the whole file
    Missing,     // nothing of that name
    NotRegular,  // a directory, a device, a pipe...
    TooLarge,    // more than max_bytes, by its size or by what a read found
    Failed,      // it cannot be opened or a read failed
};

// The first step of a read: opens path without waiting (a pipe put in a
// file's place must not hang the program) and checks that it is a regular
// file of at most max_bytes. On Read, *fd is open (the caller reads and
// closes it); otherwise nothing is left open. *error gets a short reason
// without the path (the caller names the file in its own words).
SafeRead safe_file_open_read(const std::string& path, size_t max_bytes, int* fd, std::string* error,
                             SafeLinks links = SafeLinks::Follow);

// Reads the regular file path whole into *bytes, at most max_bytes of it
// (opened and checked as above). A read error is an error, never a file that
// seems shorter; a file that shrinks while being read gives what was there.
SafeRead safe_file_read(const std::string& path, size_t max_bytes, std::string* bytes, std::string* error,
                        SafeLinks links = SafeLinks::Follow);
