#include "host/recording/recorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/window/status_line.h"

namespace {

// Room kept for the record that says the limit was reached.
constexpr uint64_t LIMIT_RECORD_ROOM = 16;

struct Recorder {
    bool active = false;
    int fd = -1;
    std::string path;
    std::string temp;             // replace: the new file until its first write
    uint64_t limit = RECORDING_LIMIT_DEFAULT;
    std::vector<uint8_t> pending;  // records not yet written
    uint64_t written = 0;          // bytes in the file
    uint64_t last_clock = 0;       // of the last call or clock record
    Record passes{};               // paint passes not yet made a record (count 0: none)
    bool limit_reached = false;
    bool write_failed = false;
    uint64_t now_ms = 0;           // for the status line
    std::chrono::steady_clock::time_point last_sync{};
};

Recorder s_rec;

void say(const std::string& text) {
    std::fprintf(stderr, "zr40sim: %s\n", text.c_str());
    status_line_post(text.c_str(), s_rec.now_ms);
}

void stop_writing() {
    if (s_rec.fd >= 0) close(s_rec.fd);
    s_rec.fd = -1;
    s_rec.active = false;
    s_rec.pending.clear();
}

// Writes what is pending; flushes it to the disk when a second of real time
// has passed since the last flush (a --fast run has many seconds in one),
// and always when asked.
void write_pending(bool sync = false) {
    if (s_rec.fd < 0 || s_rec.pending.empty()) return;
    size_t done = 0;
    while (done < s_rec.pending.size()) {
        const ssize_t n = write(s_rec.fd, s_rec.pending.data() + done, s_rec.pending.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            say("recording stopped: cannot write " + s_rec.path + " (" + std::strerror(errno) +
                "); what was written before stays readable");
            s_rec.write_failed = true;
            if (!s_rec.temp.empty()) unlink(s_rec.temp.c_str());  // the old file stays as it was
            s_rec.temp.clear();
            stop_writing();
            return;
        }
        done += static_cast<size_t>(n);
    }
    s_rec.written += s_rec.pending.size();
    s_rec.pending.clear();
    const auto now = std::chrono::steady_clock::now();
    if (sync || !s_rec.temp.empty() || now - s_rec.last_sync >= std::chrono::seconds(1)) {
        fdatasync(s_rec.fd);
        s_rec.last_sync = now;
    }
    if (!s_rec.temp.empty()) {
        // The first write: the new recording takes the old file's place.
        if (rename(s_rec.temp.c_str(), s_rec.path.c_str()) != 0) {
            say("recording stopped: cannot replace " + s_rec.path + " (" + std::strerror(errno) + ")");
            unlink(s_rec.temp.c_str());
            s_rec.temp.clear();
            stop_writing();
            return;
        }
        s_rec.temp.clear();
    }
}

void emit_passes() {
    if (s_rec.passes.count == 0) return;
    record_append_call(&s_rec.pending, s_rec.passes, s_rec.last_clock);
    s_rec.last_clock = s_rec.passes.clock_ms;
    s_rec.passes.count = 0;
}

// Every record goes through here: the limit is checked before it is added.
template <typename Append>
void add(size_t size_guess, Append append) {
    if (!s_rec.active) return;
    if (s_rec.written + s_rec.pending.size() + size_guess + LIMIT_RECORD_ROOM > s_rec.limit) {
        record_append_bytes(&s_rec.pending, RecordKind::Limit, nullptr, 0);
        s_rec.limit_reached = true;
        write_pending(true);
        char text[200];
        std::snprintf(text, sizeof text, "recording stopped at its size limit (%llu KiB): %s; the run goes on",
                      static_cast<unsigned long long>(s_rec.limit >> 10), s_rec.path.c_str());
        say(text);
        stop_writing();
        return;
    }
    append();
}

}  // namespace

bool recorder_check(const RecordSettings& settings, std::string* error) {
    if (settings.path.empty()) return true;
    struct stat st{};
    const bool exists = lstat(settings.path.c_str(), &st) == 0;
    if (exists && !settings.replace) {
        *error = "--record " + settings.path + ": the file exists; give --record-replace to replace it";
        return false;
    }
    // A link in the recording's place is replaced, not followed.
    if (exists && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        *error = "--record " + settings.path + ": not a regular file";
        return false;
    }
    return true;
}

bool recorder_open(const RecordSettings& settings, std::string* error) {
    stop_writing();
    s_rec = Recorder{};
    if (settings.path.empty()) return true;
    if (!recorder_check(settings, error)) return false;
    // Known before anything is created, so a refusal leaves no file behind.
    std::vector<uint8_t> args;
    for (const std::string& a : settings.arguments) {
        args.insert(args.end(), a.begin(), a.end());
        args.push_back(0);
    }
    if (args.size() > RECORD_PAYLOAD_MAX) {
        *error = "--record: the command line is too long to record";
        return false;
    }
    struct stat st{};
    const bool exists = lstat(settings.path.c_str(), &st) == 0;
    int fd = -1;
    std::string temp;
    if (exists) {
        // Beside the old file, so the rename stays on one file system.
        std::vector<char> name(settings.path.begin(), settings.path.end());
        const char suffix[] = ".tmp-XXXXXX";
        name.insert(name.end(), suffix, suffix + sizeof suffix);
        fd = mkstemp(name.data());
        if (fd >= 0) {
            temp = name.data();
            fchmod(fd, 0644);
        }
    } else {
        fd = open(settings.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    }
    if (fd < 0) {
        *error = "--record " + settings.path + ": cannot create it (" + std::strerror(errno) + ")";
        return false;
    }
    s_rec.active = true;
    s_rec.fd = fd;
    s_rec.path = settings.path;
    s_rec.temp = temp;
    s_rec.limit = settings.limit_bytes;
    recording_begin(&s_rec.pending);
    record_append_bytes(&s_rec.pending, RecordKind::Version, settings.program_version.data(),
                        settings.program_version.size());
    record_append_bytes(&s_rec.pending, RecordKind::Options, args.data(), args.size());
    return true;
}

bool recorder_active() { return s_rec.active; }

void recorder_stores(const std::vector<uint8_t>* settings_bytes) {
    if (!s_rec.active) return;
    record_append_bytes(&s_rec.pending, RecordKind::Stores, settings_bytes ? settings_bytes->data() : nullptr,
                        settings_bytes ? settings_bytes->size() : 0);
}

void recorder_start(uint64_t clock_ms, bool link_open, uint64_t wall_s) {
    if (!s_rec.active) return;
    record_append_start(&s_rec.pending, clock_ms, link_open, wall_s);
    s_rec.last_clock = clock_ms;
    s_rec.now_ms = clock_ms;
    // The file holds a whole start before the run begins.
    write_pending();
}

void recorder_call(const Record& call) {
    if (!s_rec.active) return;
    s_rec.now_ms = call.clock_ms;
    if (call.kind == RecordKind::PaintPasses) {
        if (s_rec.passes.count != 0 && s_rec.passes.clock_ms == call.clock_ms) {
            ++s_rec.passes.count;
            return;
        }
        add(24, [] { emit_passes(); });
        if (!s_rec.active) return;
        s_rec.passes = call;
        s_rec.passes.count = 1;
        return;
    }
    add(32, [&] {
        emit_passes();
        record_append_call(&s_rec.pending, call, s_rec.last_clock);
        s_rec.last_clock = call.clock_ms;
    });
}

void recorder_clock(uint64_t clock_ms) {
    Record r;
    r.kind = RecordKind::Clock;
    r.clock_ms = clock_ms;
    recorder_call(r);
}

void recorder_link_datagram(uint32_t address, uint16_t port, const uint8_t* data, size_t size) {
    add(size + 32, [&] {
        emit_passes();
        record_append_datagram(&s_rec.pending, RecordKind::LinkDatagram, address, port,
                               static_cast<uint32_t>(size), data, size);
    });
}

void recorder_link_send_failed() {
    add(8, [] {
        emit_passes();
        record_append_bytes(&s_rec.pending, RecordKind::LinkSendFailed, nullptr, 0);
    });
}

void recorder_gps_bytes(const uint8_t* data, size_t size) {
    if (size == 0) return;
    add(size + 16, [&] {
        emit_passes();
        record_append_bytes(&s_rec.pending, RecordKind::GpsBytes, data, size);
    });
}

void recorder_flight_datagram(uint32_t address, uint16_t port, uint32_t length, const uint8_t* data,
                              size_t size) {
    add(size + 32, [&] {
        emit_passes();
        record_append_datagram(&s_rec.pending, RecordKind::FlightDatagram, address, port, length, data, size);
    });
}

void recorder_flush() {
    if (!s_rec.active) return;
    emit_passes();
    write_pending();
}

void recorder_finish(uint64_t hashed_frames, bool has_hash, uint64_t frame_hash) {
    if (!s_rec.active) return;
    add(24, [&] {
        emit_passes();
        record_append_end(&s_rec.pending, hashed_frames, has_hash, frame_hash);
    });
    write_pending(true);
    if (!s_rec.temp.empty()) unlink(s_rec.temp.c_str());
    stop_writing();
}

uint64_t recorder_bytes() { return s_rec.written + s_rec.pending.size(); }
bool recorder_limit_reached() { return s_rec.limit_reached; }
