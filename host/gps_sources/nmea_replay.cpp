#include "host/gps_sources/nmea_replay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gps/nmea_input.h"
#include "host/files/safe_file.h"
#include "host/window/status_line.h"

namespace {

constexpr uint64_t UNSTAMPED_STEP_MS = 1000;
constexpr uint32_t DAY_MS = 86400000u;

struct NmeaReplay {
    std::string path;
    std::string text;
    std::vector<NmeaLogLine> lines;
    NmeaLogSummary summary;
    size_t next = 0;
    bool running = false;
    bool end_reported = false;
    uint64_t start_ms = 0;
};

NmeaReplay s_replay;

bool digits(const char* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i] < '0' || p[i] > '9') return false;
    return true;
}

// A '$' sentence whose "*hh" matches: a log's sentences count only with a
// correct checksum. Blanks after the checksum are left over from the tools
// that wrote the log and do not make it wrong. The length of the part before
// '*' goes to body.
bool checksum_ok(const char* line, size_t length, size_t* body) {
    if (length == 0 || line[0] != '$') return false;
    while (length > 0 && (line[length - 1] == ' ' || line[length - 1] == '\t')) --length;
    return nmea_checksum_check(line, length, body) == NmeaChecksum::Match;
}

// The sentences that carry a UTC time of day, in the order a log's pace is
// taken from them, with the field that holds it.
struct StampField {
    const char* kind;
    NmeaStamp stamp;
    int field;
};
constexpr StampField STAMP_FIELDS[] = {
    {"RMC", NmeaStamp::Rmc, 1},
    {"GGA", NmeaStamp::Gga, 1},
    {"GLL", NmeaStamp::Gll, 5},
    {"ZDA", NmeaStamp::Zda, 1},
};

// The time of day of a sentence whose checksum has been found correct, body
// characters long up to its '*': hhmmss, optionally ".f" fractions, then ','
// or the end.
bool time_of_body(const char* line, size_t body, NmeaStamp* stamp, uint32_t* ms_of_day) {
    if (body < 7 || line[6] != ',') return false;
    const StampField* sf = nullptr;
    for (const StampField& f : STAMP_FIELDS)
        if (std::memcmp(line + 3, f.kind, 3) == 0) sf = &f;
    if (sf == nullptr) return false;
    const char* p = line + 6;
    const char* end = line + body;
    for (int field = 0; field < sf->field; ++field) {
        p = static_cast<const char*>(std::memchr(p, ',', static_cast<size_t>(end - p)));
        if (p == nullptr) return false;
        ++p;
    }
    if (end - p < 6 || !digits(p, 6)) return false;
    const uint32_t h = static_cast<uint32_t>((p[0] - '0') * 10 + (p[1] - '0'));
    const uint32_t m = static_cast<uint32_t>((p[2] - '0') * 10 + (p[3] - '0'));
    const uint32_t s = static_cast<uint32_t>((p[4] - '0') * 10 + (p[5] - '0'));
    if (h > 23 || m > 59 || s > 60) return false;  // 60: a leap second
    uint32_t ms = 0;
    p += 6;
    if (p < end && *p == '.') {
        ++p;
        uint32_t scale = 100;
        for (; p < end && *p >= '0' && *p <= '9'; ++p) {
            ms += static_cast<uint32_t>(*p - '0') * scale;
            scale /= 10;
        }
    }
    if (p < end && *p != ',') return false;
    *stamp = sf->stamp;
    *ms_of_day = ((h * 60 + m) * 60 + s) * 1000 + ms;
    return true;
}

std::string duration_text(uint64_t ms) {
    const uint64_t s = (ms + 500) / 1000;
    char text[48];
    if (s >= 60) {
        std::snprintf(text, sizeof text, "%llu min %llu s", static_cast<unsigned long long>(s / 60),
                      static_cast<unsigned long long>(s % 60));
    } else {
        std::snprintf(text, sizeof text, "%llu s", static_cast<unsigned long long>(s));
    }
    return text;
}

const char* file_name(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1;
}

}  // namespace

bool nmea_time_stamp(const char* line, size_t length, NmeaStamp* stamp, uint32_t* ms_of_day) {
    size_t body = 0;
    return checksum_ok(line, length, &body) && time_of_body(line, body, stamp, ms_of_day);
}

bool nmea_log_schedule(std::string_view text, std::vector<NmeaLogLine>* lines, NmeaLogSummary* summary) {
    lines->clear();
    *summary = NmeaLogSummary{};
    // Each line once: its place, and its time stamp if it has one.
    struct Stamped {
        NmeaStamp stamp = NmeaStamp::None;
        uint32_t ms = 0;
    };
    std::vector<Stamped> stamps;
    size_t kinds[static_cast<size_t>(NmeaStamp::Zda) + 1] = {};
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        size_t length = end - start;
        if (length > 0 && text[start + length - 1] == '\r') --length;
        const char* line = text.data() + start;
        const size_t offset = start;
        start = end + 1;
        if (length == 0) continue;
        if (length > NMEA_LOG_LINE_MAX) {
            ++summary->too_long;
            continue;
        }
        if (lines->size() >= NMEA_LOG_MAX_LINES) return false;
        Stamped st;
        size_t body = 0;
        if (checksum_ok(line, length, &body)) {
            ++summary->sentences;
            if (time_of_body(line, body, &st.stamp, &st.ms)) ++kinds[static_cast<size_t>(st.stamp)];
        }
        lines->push_back(NmeaLogLine{static_cast<uint32_t>(offset), static_cast<uint32_t>(length), 0});
        stamps.push_back(st);
    }
    summary->lines = lines->size();

    // The pace comes from the RMC times, else from those of GGA, GLL and ZDA
    // together (a receiver without RMC that sends ZDA through a time without
    // a fix, and GGA times only with one).
    const bool rmc = kinds[static_cast<size_t>(NmeaStamp::Rmc)] > 0;
    const bool others = kinds[static_cast<size_t>(NmeaStamp::Gga)] + kinds[static_cast<size_t>(NmeaStamp::Gll)] +
                            kinds[static_cast<size_t>(NmeaStamp::Zda)] > 0;
    summary->pace = rmc ? NmeaPace::Rmc : others ? NmeaPace::Others : NmeaPace::None;
    if (summary->pace == NmeaPace::None) {
        // No time stamps at all: one line a second.
        for (size_t i = 0; i < lines->size(); ++i) (*lines)[i].due_ms = i * UNSTAMPED_STEP_MS;
        summary->duration_ms = lines->empty() ? 0 : lines->back().due_ms;
        return true;
    }
    const auto pacing = [rmc](NmeaStamp st) { return rmc ? st == NmeaStamp::Rmc : st != NmeaStamp::None; };

    uint64_t now = 0;      // the replay's clock at the last pacing stamp
    uint64_t due = 0;      // lines never fall due before the one in front of them
    bool stamped = false;
    uint32_t last_stamp = 0;
    for (size_t i = 0; i < lines->size(); ++i) {
        const Stamped& st = stamps[i];
        if (pacing(st.stamp)) {
            int64_t step = 0;
            if (stamped) {
                step = static_cast<int64_t>(st.ms) - static_cast<int64_t>(last_stamp);
                if (step < -static_cast<int64_t>(DAY_MS) / 2) step += DAY_MS;  // over midnight
            }
            if (stamped && step > -static_cast<int64_t>(UNSTAMPED_STEP_MS) && step < 0) {
                // A little behind the last one: another sentence of the same
                // epoch, its time written less finely. No step.
            } else {
                if (step < 0 || step > static_cast<int64_t>(NMEA_LOG_MAX_GAP_MS)) step = 1000;
                if (stamped) now += static_cast<uint64_t>(step);
                last_stamp = st.ms;
            }
            stamped = true;
            ++summary->stamps;
            due = std::max(due, now);
        } else if (st.stamp != NmeaStamp::None && stamped) {
            // A sentence of the next epoch sent before the pacing one (a GGA
            // before its RMC) is due at its own time, not a second early.
            int64_t ahead = static_cast<int64_t>(st.ms) - static_cast<int64_t>(last_stamp);
            if (ahead < -static_cast<int64_t>(DAY_MS) / 2) ahead += DAY_MS;
            if (ahead > 0 && ahead <= static_cast<int64_t>(NMEA_LOG_EPOCH_AHEAD_MS))
                due = std::max(due, now + static_cast<uint64_t>(ahead));
        }
        (*lines)[i].due_ms = due;
    }
    summary->duration_ms = lines->empty() ? 0 : lines->back().due_ms;
    return true;
}

bool nmea_replay_load(const char* path, std::string* error) {
    nmea_replay_stop();
    s_replay = NmeaReplay{};
    s_replay.path = path;
    const std::string name = std::string("GPS log ") + path;
    std::string why;
    switch (safe_file_read(path, NMEA_LOG_MAX_BYTES, &s_replay.text, &why)) {
        case SafeRead::Read: break;
        case SafeRead::NotRegular:
            *error = name + ": not a regular file (a receiver on a serial port is --gps DEVICE)";
            return false;
        case SafeRead::TooLarge: *error = name + ": larger than 64 MiB"; return false;
        case SafeRead::Missing:
        case SafeRead::Failed: *error = name + ": " + why; return false;
    }
    if (!nmea_log_schedule(s_replay.text, &s_replay.lines, &s_replay.summary)) {
        *error = name + ": more than 2000000 lines";
        return false;
    }
    if (s_replay.lines.empty()) {
        *error = name + ": no lines to replay";
        return false;
    }
    return true;
}

void nmea_replay_start(uint64_t now_ms) {
    s_replay.running = true;
    s_replay.next = 0;
    s_replay.start_ms = now_ms;
    s_replay.end_reported = false;
    const NmeaLogSummary& sum = s_replay.summary;
    char text[STATUS_TEXT_MAX + 1];
    const size_t others = sum.lines - sum.sentences;
    static const char* const PACE[] = {", one line a second (no time stamps)", "",
                                       " at the pace of its GGA, GLL and ZDA times (no RMC)"};
    std::snprintf(text, sizeof text, "GPS: replaying %s: %zu sentences over %s%s", file_name(s_replay.path),
                  sum.sentences, duration_text(sum.duration_ms).c_str(), PACE[static_cast<size_t>(sum.pace)]);
    status_line_post(text, now_ms);
    if (others > 0 || sum.too_long > 0) {
        // What the replay does with lines a receiver would not send.
        char odd[96] = "", longer[64] = "";
        if (others > 0)
            std::snprintf(odd, sizeof odd, "%zu %s (fed as is)", others,
                          others == 1 ? "line that is not a valid sentence" : "lines that are not valid sentences");
        if (sum.too_long > 0)
            std::snprintf(longer, sizeof longer, "%zu %s (left out)", sum.too_long,
                          sum.too_long == 1 ? "line too long" : "lines too long");
        std::snprintf(text, sizeof text, "GPS: %s has %s%s%s", file_name(s_replay.path), odd,
                      others > 0 && sum.too_long > 0 ? " and " : "", longer);
        status_line_post(text, now_ms);
    }
}

void nmea_replay_poll(uint64_t now_ms, GpsByteSink& sink) {
    if (!s_replay.running) return;
    const uint64_t t = now_ms - s_replay.start_ms;
    while (s_replay.next < s_replay.lines.size()) {
        const NmeaLogLine& l = s_replay.lines[s_replay.next];
        if (l.due_ms > t || l.length + 2 > sink.free()) break;
        sink.put(s_replay.text.data() + l.offset, l.length);
        sink.put("\r\n", 2);
        ++s_replay.next;
    }
    if (s_replay.next == s_replay.lines.size() && !s_replay.end_reported) {
        s_replay.end_reported = true;
        char text[STATUS_TEXT_MAX + 1];
        std::snprintf(text, sizeof text, "GPS: end of the log %s after %s", file_name(s_replay.path),
                      duration_text(s_replay.summary.duration_ms).c_str());
        status_line_post(text, now_ms);
    }
}

void nmea_replay_stop() { s_replay.running = false; }
NmeaLogSummary nmea_replay_summary() { return s_replay.summary; }
size_t nmea_replay_lines_fed() { return s_replay.next; }
