// Every file the program writes (screenshots, the settings file) goes
// through here, so that a failed write never destroys what was there: the
// bytes go into a temporary file in the target's folder, are flushed to the
// disk, and only then renamed over the target. On any failure the temporary
// file is removed and the target is left exactly as it was.
#pragma once

#include <cstddef>
#include <string>

// Writes size bytes to path. Refuses an empty path and a target that exists
// but is not a regular file (a device, a directory, a pipe); a symbolic link
// to a regular file is followed, so the link stays and its file is replaced.
// A new file gets the usual permissions (0666 less the umask), a replaced one
// keeps its own. False with a reason naming the path on failure.
bool safe_file_write(const std::string& path, const void* data, size_t size, std::string* error);

// Whether path names something that may be written with safe_file_write:
// nothing there yet, or a regular file. False with the reason otherwise, so a
// program can refuse a bad target before it has done any work.
bool safe_file_target_ok(const std::string& path, std::string* error);
