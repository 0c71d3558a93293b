// The settings file: the three stores kept between runs, as the unit keeps
// them in non-volatile memory. Loaded at start-up in place of the defaults
// when it is valid; written (through safe_file_write) when a store changed,
// checked once a second, and at a clean exit. A file that is damaged, cut
// short, foreign or from a newer version is never loaded: it is renamed
// aside with ".bad-<time>", the defaults are used, and the user is told once.
// The file is replaced, never followed: a symbolic link or anything else that
// is not a regular file at its path is refused at load and at every write.
// One run owns a folder (a lock on it); a second run on the same folder is
// told so, loads the file and saves nothing.
#pragma once

#include <string>

#include "host/files/settings_format.h"

// The file's name inside its folder.
constexpr const char* SETTINGS_FILE_NAME = "settings.bin";

struct SettingsOptions {
    bool keep = false;         // keep settings at all (the window: yes; headless: only with a folder)
    std::string dir;           // the folder; empty for the default one
    bool factory_reset = false;  // start from the defaults; the old file is kept aside
};

// The default folder: $XDG_CONFIG_HOME/zr40sim, else ~/.config/zr40sim.
// Empty when neither the variable nor a home folder is known.
std::string settings_default_dir();

enum class SettingsOpen {
    Loaded,    // *stored holds the file's stores
    Defaults,  // no usable file: start from the defaults (and save them later)
    Off,       // settings are not kept in this run
    Failed,    // a folder asked for explicitly cannot be used (told to the user)
};

// At start-up, before the instrument starts: finds or makes the folder,
// removes temporary files that an ended run left behind, reads the file, and
// sets a refused or (with factory_reset) the old file aside.
SettingsOpen settings_file_open(const SettingsOptions& options, StoredStores* stored);
// Once the start-up sequence has run: what the stores hold now is compared
// with the file from here on.
void settings_file_started();
// Once a second: writes the file when a store changed since it was written.
void settings_file_tick();
// At a clean exit: writes the file when it differs from the stores.
void settings_file_close();
// The same write without closing, for a run that may be ended without an
// exit (a web page being left) and may also go on.
void settings_file_flush();
// When the start fails after settings_file_open: the run keeps nothing, so
// the file stays as the open left it (a run that never started has nothing
// to save, and what the command line set must not outlive it).
void settings_file_abandon();

// The file's full path ("" when settings are not kept), and how many times it
// was written in this run.
std::string settings_file_path();
uint64_t settings_file_writes();
