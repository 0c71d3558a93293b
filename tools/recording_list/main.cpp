// zr40-recording: lists the records of a zr40sim recording (--record), one
// line each: the time since the start, the frame tick and paint pass it
// belongs to, its kind and its size; then how many of each kind there are.
// The file is checked as --replay checks it; a damaged or cut-short one is
// listed up to the fault, and the fault is named.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string>

#include "host/files/safe_file.h"
#include "host/recording/recording_format.h"
#include "host/recording/replay.h"

namespace {

const char* const USAGE =
    "usage: zr40-recording [--summary] FILE\n"
    "  Lists the records of a zr40sim recording: time (s), frame tick, paint pass, kind, bytes.\n"
    "  --summary   only the start and the count of each kind\n";

void print_args(const std::string& bytes, const Record& r) {
    std::printf("options:");
    for (size_t i = 0; i < r.data_size; ++i) {
        const char c = bytes[r.data_offset + i];
        std::putchar(c == '\0' ? ' ' : (c >= 32 && c < 127 ? c : '?'));
    }
    std::putchar('\n');
}

}  // namespace

int main(int argc, char** argv) {
    bool summary = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--summary") == 0) {
            summary = true;
        } else if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(USAGE, stdout);
            return 0;
        } else if (!path && argv[i][0] != '-') {
            path = argv[i];
        } else {
            std::fprintf(stderr, "zr40-recording: unknown option %s\n%s", argv[i], USAGE);
            return 2;
        }
    }
    if (!path) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    std::string bytes, why;
    if (safe_file_read(path, REPLAY_FILE_MAX, &bytes, &why) != SafeRead::Read) {
        std::fprintf(stderr, "zr40-recording: %s: %s\n", path, why.empty() ? "cannot be read" : why.c_str());
        return 1;
    }
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    // Checked whole first, then listed a record at a time (a long recording
    // decoded at once takes several times its size).
    const RecordingScan scan = recording_scan(data, bytes.size(), false);
    if (scan.outcome == RecordingCheck::NotRecording || scan.outcome == RecordingCheck::Newer) {
        std::fprintf(stderr, "zr40-recording: %s: %s\n", path, scan.why.c_str());
        return 1;
    }
    std::printf("%s: zr40sim recording, format %u, %zu bytes\n", path, scan.format, bytes.size());
    uint64_t start = 0;
    uint64_t frames = 0, passes = 0;
    std::map<std::string, std::pair<uint64_t, uint64_t>> kinds;  // count, bytes
    RecordCursor cursor;
    Record r;
    while (cursor.index < scan.count && recording_next(data, bytes.size(), &cursor, &r)) {
        switch (r.kind) {
            case RecordKind::Version:
                std::printf("made by: zr40sim %.*s\n", static_cast<int>(r.data_size), bytes.data() + r.data_offset);
                continue;
            case RecordKind::Options: print_args(bytes, r); continue;
            case RecordKind::Stores:
                std::printf("stores: %s\n", r.data_size ? "from the settings file" : "the factory settings");
                continue;
            case RecordKind::Start:
                start = r.clock_ms;
                std::printf("link: %s\n", r.flag ? "open" : "not open");
                {
                    const std::time_t when = static_cast<std::time_t>(r.wall_s);
                    char stamp[40] = "?";
                    std::tm utc{};
                    if (gmtime_r(&when, &utc)) std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S UTC", &utc);
                    std::printf("started: %s\n", stamp);
                }
                if (!summary) std::printf("%10s %8s %9s  %-17s %s\n", "t (s)", "frame", "pass", "kind", "bytes");
                continue;
            case RecordKind::FrameTick: ++frames; ++passes; break;
            case RecordKind::PaintPasses: passes += r.count; break;
            default: break;
        }
        auto& k = kinds[record_kind_name(r.kind)];
        ++k.first;
        k.second += r.data_size;
        if (summary) continue;
        std::printf("%10.3f %8" PRIu64 " %9" PRIu64 "  %-17s", static_cast<double>(r.clock_ms - start) / 1000.0,
                    frames, passes, record_kind_name(r.kind));
        switch (r.kind) {
            case RecordKind::PaintPasses: std::printf(" x%u", r.count); break;
            case RecordKind::Mouse:
            case RecordKind::MiddleMouse:
                std::printf(" %s %d %d", r.down ? "down" : "up", r.x, r.y);
                break;
            case RecordKind::Key: std::printf(" %d %s", r.value, r.down ? "down" : "up"); break;
            case RecordKind::Wheel: std::printf(" %d %d %+d", r.x, r.y, r.value); break;
            case RecordKind::LinkDatagram:
            case RecordKind::FlightDatagram:
                std::printf(" %zu from %u.%u.%u.%u:%u", r.data_size, r.address >> 24, (r.address >> 16) & 255,
                            (r.address >> 8) & 255, r.address & 255, r.port);
                break;
            case RecordKind::GpsBytes: std::printf(" %zu", r.data_size); break;
            case RecordKind::End:
                std::printf(" %" PRIu64 " frames hashed", r.hashed_frames);
                if (r.flag) std::printf(", frame-hash %016" PRIx64, r.frame_hash);
                break;
            default: break;
        }
        std::putchar('\n');
    }
    std::printf("in all: %" PRIu64 " frame ticks, %" PRIu64 " paint passes, %.3f s\n", frames, passes,
                scan.count == 0 ? 0.0 : static_cast<double>(scan.last.clock_ms - start) / 1000.0);
    for (const auto& [name, k] : kinds)
        std::printf("  %-17s %10" PRIu64 " records %12" PRIu64 " bytes\n", name.c_str(), k.first, k.second);
    if (scan.outcome != RecordingCheck::Ok) {
        std::printf("%s\n", recording_scan_text(scan).c_str());
        return 1;
    }
    return 0;
}
