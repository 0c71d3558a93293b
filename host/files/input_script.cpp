#include "host/files/input_script.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "host/files/decimal_text.h"
#include "host/files/safe_file.h"
#include "host/window/bezel.h"

namespace {

constexpr const char* kForms =
    "expected \"<seconds> down|up <x> <y>\", \"<seconds> key <name> down|up\" or "
    "\"<seconds> wheel <x> <y> <notches>\"";

// Splits a line at blanks (spaces, tabs); at most max_fields, one more means
// too many.
size_t split_fields(std::string_view line, std::string_view* fields, size_t max_fields) {
    size_t n = 0;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i == line.size()) break;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (n == max_fields) return max_fields + 1;
        fields[n++] = line.substr(start, i - start);
    }
    return n;
}

std::string key_names() {
    std::string names;
    for (const BezelKey& k : BEZEL_KEYS) names += (names.empty() ? "" : ", ") + std::string(k.name);
    return names;
}

// The script read so far: the events, the line number, the time order.
struct ScriptParser {
    std::vector<ScriptedEvent>* events;
    std::string* error;
    size_t line_number = 0;
    uint64_t last_ms = 0;

    bool fail(const std::string& why) {
        *error = "line " + std::to_string(line_number) + ": " + why;
        return false;
    }

    bool line(std::string_view text) {
        ++line_number;
        if (text.size() > INPUT_SCRIPT_LINE_MAX)
            return fail("longer than " + std::to_string(INPUT_SCRIPT_LINE_MAX) + " characters");
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        const size_t first = text.find_first_not_of(" \t");
        if (first == std::string_view::npos || text[first] == '#') return true;
        std::array<std::string_view, 5> f;
        const size_t n = split_fields(text, f.data(), f.size());
        ScriptedEvent ev;
        if (n > 0 && !decimal_seconds_parse(f[0], INPUT_SCRIPT_TIME_MAX_MS, &ev.time_ms))
            return fail("the time must be plain decimal seconds from 0 to 86400, not \"" + std::string(f[0]) + "\"");
        const std::string_view what = n > 1 ? f[1] : std::string_view{};
        const size_t want = what == "wheel" ? 5 : 4;
        if (n > want) return fail(std::string("unexpected text at the end (") + kForms + ")");
        if (n < want) return fail(std::string("cannot read it (") + kForms + ")");
        auto coordinates = [&](std::string_view x, std::string_view y) {
            int64_t vx = 0, vy = 0;
            if (!decimal_int_parse(x, -32768, 32767, &vx) || !decimal_int_parse(y, -32768, 32767, &vy)) return false;
            ev.x = static_cast<int>(vx);
            ev.y = static_cast<int>(vy);
            return true;
        };
        if (what == "down" || what == "up") {
            ev.kind = ScriptedKind::Mouse;
            ev.down = what == "down";
            if (!coordinates(f[2], f[3])) return fail("coordinates must be plain decimal integers from -32768 to 32767");
        } else if (what == "key") {
            ev.kind = ScriptedKind::Key;
            ev.key = bezel_key_index(f[2]);
            if (ev.key < 0) return fail("unknown key \"" + std::string(f[2]) + "\" (" + key_names() + ")");
            if (f[3] != "down" && f[3] != "up") return fail("a key goes down or up");
            ev.down = f[3] == "down";
        } else if (what == "wheel") {
            ev.kind = ScriptedKind::Wheel;
            if (!coordinates(f[2], f[3])) return fail("coordinates must be plain decimal integers from -32768 to 32767");
            int64_t notches = 0;
            if (!decimal_int_parse(f[4], -INPUT_SCRIPT_NOTCHES_MAX, INPUT_SCRIPT_NOTCHES_MAX, &notches))
                return fail("wheel notches must be a plain decimal integer from -100 to 100");
            ev.notches = static_cast<int>(notches);
        } else {
            return fail(std::string("the event must be down, up, key or wheel (") + kForms + ")");
        }
        if (ev.time_ms < last_ms) return fail("events must be in time order");
        if (events->size() >= INPUT_SCRIPT_EVENTS_MAX)
            return fail("more than " + std::to_string(INPUT_SCRIPT_EVENTS_MAX) + " events");
        last_ms = ev.time_ms;
        events->push_back(ev);
        return true;
    }
};

}  // namespace

bool input_script_parse(const std::string& text, std::vector<ScriptedEvent>* events, std::string* error) {
    events->clear();
    ScriptParser parser{events, error};
    std::string_view rest(text);
    while (!rest.empty()) {
        const size_t nl = rest.find('\n');
        if (!parser.line(rest.substr(0, nl))) {
            events->clear();
            return false;
        }
        if (nl == std::string_view::npos) break;
        rest.remove_prefix(nl + 1);
    }
    return true;
}

bool input_script_load(const char* path, std::vector<ScriptedEvent>* events, std::string* error) {
    events->clear();
    const std::string name = path ? path : "";
    if (name.empty()) {
        *error = "the input script needs a file name";
        return false;
    }
    // Opened without waiting for a writer should it be a named pipe, which
    // is refused like every other file that is not a regular one.
    int fd = -1;
    std::string why;
    switch (safe_file_open_read(name, INPUT_SCRIPT_FILE_MAX, &fd, &why)) {
        case SafeRead::Read: break;
        case SafeRead::Missing:
        case SafeRead::Failed: *error = "cannot open input script " + name + ": " + why; return false;
        case SafeRead::NotRegular: *error = "input script " + name + " is not a regular file"; return false;
        case SafeRead::TooLarge:
            *error = "input script " + name + " is larger than " + std::to_string(INPUT_SCRIPT_FILE_MAX >> 20) + " MiB";
            return false;
    }
    bool ok = true;
    // Read in blocks and parse line by line: memory stays at one line plus
    // the events, whatever the file holds.
    ScriptParser parser{events, error};
    std::string line;
    std::array<char, 65536> block;
    uint64_t total = 0;
    bool bad_line = false;
    auto finish_line = [&]() {
        if (!parser.line(line)) bad_line = true;
        line.clear();
        return !bad_line;
    };
    while (ok && !bad_line) {
        const ssize_t n = read(fd, block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *error = "cannot read input script " + name + ": " + std::strerror(errno);
            ok = false;
            break;
        }
        total += static_cast<uint64_t>(n);
        if (total > INPUT_SCRIPT_FILE_MAX) {  // it grew while being read
            *error = "input script " + name + " is larger than " + std::to_string(INPUT_SCRIPT_FILE_MAX >> 20) + " MiB";
            ok = false;
            break;
        }
        if (n == 0) {
            if (!line.empty()) finish_line();  // a last line without a newline
            break;
        }
        std::string_view chunk(block.data(), static_cast<size_t>(n));
        while (!chunk.empty() && !bad_line) {
            const size_t nl = chunk.find('\n');
            line.append(chunk.substr(0, std::min(nl, INPUT_SCRIPT_LINE_MAX + 1 - line.size())));
            if (line.size() > INPUT_SCRIPT_LINE_MAX) {
                finish_line();  // refused at once, without reading the rest of it
            } else if (nl != std::string_view::npos) {
                finish_line();
                chunk.remove_prefix(nl + 1);
            } else {
                break;
            }
        }
    }
    ok = ok && !bad_line;
    close(fd);
    if (bad_line) *error = name + ": " + *error;
    if (!ok) events->clear();
    return ok;
}
