#include "host/recording/replay.h"

#include <cstdio>

#include "host/files/safe_file.h"

namespace {

struct Replay {
    bool active = false;
    std::vector<uint8_t> bytes;
    std::vector<Record> records;
    size_t next = 0;            // the next record to play or take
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

const Record* peek() { return s_replay.next < s_replay.records.size() ? &s_replay.records[s_replay.next] : nullptr; }

const Record* take(RecordKind kind) {
    const Record* r = peek();
    if (!r || r->kind != kind) return nullptr;
    ++s_replay.next;
    return r;
}

std::string where(const Record& r) {
    char t[32];
    std::snprintf(t, sizeof t, "%.3f", static_cast<double>(r.clock_ms - s_replay.start_clock) / 1000.0);
    return "record " + std::to_string(&r - s_replay.records.data()) + " (" + record_kind_name(r.kind) + " at " + t +
           " s)";
}

}  // namespace

bool replay_load_bytes(std::vector<uint8_t> bytes, bool partial, std::string* error) {
    replay_close();
    RecordingScan scan = recording_scan(bytes.data(), bytes.size());
    if (scan.outcome != RecordingCheck::Ok && scan.outcome != RecordingCheck::CutShort) {
        *error = recording_scan_text(scan);
        return false;
    }
    if (scan.outcome == RecordingCheck::CutShort) {
        if (scan.records.size() < 4) {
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
    r.records = std::move(scan.records);
    const Record& version = r.records[0];
    r.version.assign(reinterpret_cast<const char*>(r.bytes.data() + version.data_offset), version.data_size);
    const Record& options = r.records[1];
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
    const Record& stores = r.records[2];
    r.stores.assign(r.bytes.begin() + static_cast<std::ptrdiff_t>(stores.data_offset),
                    r.bytes.begin() + static_cast<std::ptrdiff_t>(stores.data_offset + stores.data_size));
    r.link_open = r.records[3].flag;
    r.start_clock = r.clock = r.records[3].clock_ms;
    r.start_wall_s = r.records[3].wall_s;
    const Record& last = r.records.back();
    if (last.kind == RecordKind::End) {
        r.ending = "end";
        r.has_hash = last.flag;
        r.hashed_frames = last.hashed_frames;
        r.hash = last.frame_hash;
    } else if (last.kind == RecordKind::Limit) {
        r.ending = "size limit";
    }
    r.next = 4;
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
    ++s_replay.next;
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
