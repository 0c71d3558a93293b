#include "host/recording/replay.h"

#include <cstdio>

#include "host/files/safe_file.h"

namespace {

struct Replay {
    bool active = false;
    std::vector<uint8_t> bytes;
    // The records are decoded as they are played, so a long recording takes
    // no more memory than its file.
    size_t count = 0;           // the records the scan passed
    RecordCursor cursor;        // where the next one is read
    Record current;             // the next record to play or take ...
    size_t current_index = 0;
    bool has_current = false;   // ... when it has been read
    std::vector<std::string> arguments;
    std::string version;
    std::vector<uint8_t> stores;
    bool link_open = false;
    uint64_t start_clock = 0;
    uint64_t start_wall_s = 0;
    uint64_t clock = 0;
    const char* ending = "cut short";
    bool has_hash = false;
    uint64_t hashed_frames = 0;
    uint64_t hash = 0;
    std::string fault;
};

Replay s_replay;

const Record* peek() {
    Replay& p = s_replay;
    if (!p.has_current) {
        if (p.cursor.index >= p.count) return nullptr;
        p.current_index = p.cursor.index;
        if (!recording_next(p.bytes.data(), p.bytes.size(), &p.cursor, &p.current)) return nullptr;
        p.has_current = true;
    }
    return &p.current;
}

// The next record when it is of this kind, then passed (the pointer holds
// until the next peek).
const Record* take(RecordKind kind) {
    const Record* r = peek();
    if (!r || r->kind != kind) return nullptr;
    s_replay.has_current = false;
    return r;
}

std::string where(const Record& r) {
    char t[32];
    std::snprintf(t, sizeof t, "%.3f", static_cast<double>(r.clock_ms - s_replay.start_clock) / 1000.0);
    return "record " + std::to_string(s_replay.current_index) + " (" + record_kind_name(r.kind) + " at " + t + " s)";
}

}  // namespace

bool replay_load_bytes(std::vector<uint8_t> bytes, bool partial, std::string* error) {
    replay_close();
    const RecordingScan scan = recording_scan(bytes.data(), bytes.size(), false);
    if (scan.outcome != RecordingCheck::Ok && scan.outcome != RecordingCheck::CutShort) {
        *error = recording_scan_text(scan);
        return false;
    }
    if (scan.outcome == RecordingCheck::CutShort) {
        if (scan.count < 4) {
            *error = recording_scan_text(scan);
            return false;
        }
        if (!partial) {
            *error = recording_scan_text(scan) +
                     " (the run that made it did not end cleanly; --replay-partial plays it up to there)";
            return false;
        }
    }
    Replay r;
    r.active = true;
    r.bytes = std::move(bytes);
    r.count = scan.count;
    Record header[4];
    for (Record& h : header) recording_next(r.bytes.data(), r.bytes.size(), &r.cursor, &h);
    const Record& version = header[0];
    r.version.assign(reinterpret_cast<const char*>(r.bytes.data() + version.data_offset), version.data_size);
    const Record& options = header[1];
    std::string arg;
    for (size_t i = 0; i < options.data_size; ++i) {
        const char c = static_cast<char>(r.bytes[options.data_offset + i]);
        if (c == '\0') {
            r.arguments.push_back(arg);
            arg.clear();
        } else {
            arg.push_back(c);
        }
    }
    const Record& stores = header[2];
    r.stores.assign(r.bytes.begin() + static_cast<std::ptrdiff_t>(stores.data_offset),
                    r.bytes.begin() + static_cast<std::ptrdiff_t>(stores.data_offset + stores.data_size));
    r.link_open = header[3].flag;
    r.start_clock = r.clock = header[3].clock_ms;
    r.start_wall_s = header[3].wall_s;
    const Record& last = scan.last;
    if (last.kind == RecordKind::End) {
        r.ending = "end";
        r.has_hash = last.flag;
        r.hashed_frames = last.hashed_frames;
        r.hash = last.frame_hash;
    } else if (last.kind == RecordKind::Limit) {
        r.ending = "size limit";
    }
    s_replay = std::move(r);
    return true;
}

bool replay_load(const ReplaySettings& settings, std::string* error) {
    replay_close();
    if (settings.path.empty()) return true;
    std::string bytes, why;
    switch (safe_file_read(settings.path, REPLAY_FILE_MAX, &bytes, &why)) {
        case SafeRead::Read: break;
        case SafeRead::Missing: *error = "--replay " + settings.path + ": no such file"; return false;
        case SafeRead::NotRegular: *error = "--replay " + settings.path + ": not a regular file"; return false;
        case SafeRead::TooLarge: *error = "--replay " + settings.path + ": larger than any recording"; return false;
        case SafeRead::Failed: *error = "--replay " + settings.path + ": " + why; return false;
    }
    std::string reason;
    if (!replay_load_bytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), settings.partial, &reason)) {
        *error = "--replay " + settings.path + ": " + reason;
        return false;
    }
    return true;
}

bool replay_active() { return s_replay.active; }
void replay_close() { s_replay = Replay{}; }

const std::vector<std::string>& replay_arguments() { return s_replay.arguments; }
const std::string& replay_program_version() { return s_replay.version; }
const std::vector<uint8_t>& replay_stores() { return s_replay.stores; }
bool replay_link_was_open() { return s_replay.link_open; }
uint64_t replay_start_clock() { return s_replay.start_clock; }
uint64_t replay_start_wall_s() { return s_replay.start_wall_s; }
const char* replay_ending() { return s_replay.ending; }

bool replay_recorded_hash(uint64_t* hashed_frames, uint64_t* hash) {
    *hashed_frames = s_replay.hashed_frames;
    *hash = s_replay.hash;
    return s_replay.has_hash;
}

bool replay_next_call(Record* call) {
    if (!s_replay.active || !s_replay.fault.empty()) return false;
    const Record* r = peek();
    if (!r) return false;
    if (!record_kind_is_call(r->kind)) {
        if (r->kind != RecordKind::End && r->kind != RecordKind::Limit)
            s_replay.fault = where(*r) + " was not taken by this program: it does not run as the one that "
                                         "recorded it (" + s_replay.version + ")";
        return false;
    }
    s_replay.has_current = false;
    s_replay.clock = r->clock_ms;
    *call = *r;
    return true;
}

uint64_t replay_clock_ms() { return s_replay.clock; }

void replay_pause() {
    if (const Record* r = take(RecordKind::Clock)) s_replay.clock = r->clock_ms;
}

bool replay_take_link(const uint8_t** data, size_t* size, uint32_t* address, uint16_t* port) {
    const Record* r = take(RecordKind::LinkDatagram);
    if (!r) return false;
    *data = s_replay.bytes.data() + r->data_offset;
    *size = r->data_size;
    *address = r->address;
    *port = r->port;
    return true;
}

bool replay_take_link_send_failed() { return take(RecordKind::LinkSendFailed) != nullptr; }

bool replay_take_gps(const uint8_t** data, size_t* size) {
    const Record* r = take(RecordKind::GpsBytes);
    if (!r) return false;
    *data = s_replay.bytes.data() + r->data_offset;
    *size = r->data_size;
    return true;
}

bool replay_take_flight(const uint8_t** data, size_t* size, uint32_t* length, uint32_t* address, uint16_t* port) {
    const Record* r = take(RecordKind::FlightDatagram);
    if (!r) return false;
    *data = s_replay.bytes.data() + r->data_offset;
    *size = r->data_size;
    *length = r->length;
    *address = r->address;
    *port = r->port;
    return true;
}

const std::string& replay_fault() { return s_replay.fault; }
