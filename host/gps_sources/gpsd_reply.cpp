#include "host/gps_sources/gpsd_reply.h"

#include <cstring>

namespace {

// Nesting deeper than this is not something gpsd writes: refused as junk, so
// a hostile line cannot run the scanner's recursion deep.
constexpr int MAX_DEPTH = 8;

// A scanner over one line: the position only ever moves forward and every
// read checks it against the end.
struct Scan {
    const char* p;
    const char* end;
    bool at(char c) const { return p < end && *p == c; }
    void skip_blanks() {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) ++p;
    }
};

// A bounded text for what the client shows: printable ASCII only, anything
// else becomes '?'.
struct Text {
    char* out = nullptr;
    size_t cap = 0;  // characters, without the NUL
    size_t n = 0;
    void put(char c) {
        if (out == nullptr || n >= cap) return;
        out[n++] = (c >= 0x20 && c <= 0x7E) ? c : '?';
        out[n] = '\0';
    }
};

bool hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A JSON string (the opening quote at s.p); its characters go to text when
// given.
bool scan_string(Scan& s, Text* text) {
    if (!s.at('"')) return false;
    ++s.p;
    while (s.p < s.end) {
        const char c = *s.p++;
        if (c == '"') return true;
        if (static_cast<unsigned char>(c) < 0x20) return false;
        if (c != '\\') {
            if (text) text->put(c);
            continue;
        }
        if (s.p >= s.end) return false;
        const char e = *s.p++;
        char plain = 0;
        switch (e) {
            case '"': plain = '"'; break;
            case '\\': plain = '\\'; break;
            case '/': plain = '/'; break;
            case 'b': case 'f': case 'n': case 'r': case 't': plain = ' '; break;
            case 'u':
                if (s.end - s.p < 4) return false;
                for (int i = 0; i < 4; ++i)
                    if (!hex_digit(s.p[i])) return false;
                s.p += 4;
                plain = '?';  // nothing the client shows needs more than ASCII
                break;
            default: return false;
        }
        if (text) text->put(plain);
    }
    return false;
}

bool scan_number(Scan& s) {
    const char* start = s.p;
    bool digits = false;
    while (s.p < s.end) {
        const char c = *s.p;
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (!(c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E')) {
            break;
        }
        ++s.p;
    }
    return digits && s.p > start;
}

bool scan_word(Scan& s, const char* word) {
    const size_t n = std::strlen(word);
    if (static_cast<size_t>(s.end - s.p) < n || std::memcmp(s.p, word, n) != 0) return false;
    s.p += n;
    return true;
}

bool scan_value(Scan& s, int depth, int32_t* elements);

// An object or an array (the opening bracket at s.p). elements, when given,
// counts the array's elements.
bool scan_container(Scan& s, int depth, int32_t* elements) {
    if (depth > MAX_DEPTH) return false;
    const bool object = s.at('{');
    const char close = object ? '}' : ']';
    ++s.p;
    s.skip_blanks();
    if (s.at(close)) {
        ++s.p;
        return true;
    }
    while (true) {
        s.skip_blanks();
        if (object) {
            if (!scan_string(s, nullptr)) return false;
            s.skip_blanks();
            if (!s.at(':')) return false;
            ++s.p;
            s.skip_blanks();
        }
        if (!scan_value(s, depth + 1, nullptr)) return false;
        if (elements) ++*elements;
        s.skip_blanks();
        if (s.at(',')) {
            ++s.p;
            continue;
        }
        if (!s.at(close)) return false;
        ++s.p;
        return true;
    }
}

bool scan_value(Scan& s, int depth, int32_t* elements) {
    if (s.p >= s.end) return false;
    switch (*s.p) {
        case '"': return scan_string(s, nullptr);
        case '{':
        case '[': return scan_container(s, depth, elements);
        case 't': return scan_word(s, "true");
        case 'f': return scan_word(s, "false");
        case 'n': return scan_word(s, "null");
        default: return scan_number(s);
    }
}

// The members of one top-level object that the client reads.
struct Members {
    char cls[GPSD_TEXT_MAX + 1] = {};
    char release[GPSD_TEXT_MAX + 1] = {};
    char message[GPSD_TEXT_MAX + 1] = {};
    int32_t devices = -1;  // -1: no "devices" array
};

bool scan_top_object(Scan& s, Members& m) {
    s.skip_blanks();
    if (!s.at('{')) return false;
    ++s.p;
    s.skip_blanks();
    if (s.at('}')) {
        ++s.p;
        return true;
    }
    while (true) {
        s.skip_blanks();
        char key[16] = {};
        Text key_text{key, sizeof key - 1};
        if (!scan_string(s, &key_text)) return false;
        s.skip_blanks();
        if (!s.at(':')) return false;
        ++s.p;
        s.skip_blanks();
        char* into = nullptr;
        if (std::strcmp(key, "class") == 0) into = m.cls;
        if (std::strcmp(key, "release") == 0) into = m.release;
        if (std::strcmp(key, "message") == 0) into = m.message;
        if (into != nullptr && s.at('"')) {
            into[0] = '\0';
            Text t{into, GPSD_TEXT_MAX};
            if (!scan_string(s, &t)) return false;
        } else if (std::strcmp(key, "devices") == 0 && s.at('[')) {
            m.devices = 0;
            if (!scan_container(s, 2, &m.devices)) return false;
        } else if (!scan_value(s, 2, nullptr)) {
            return false;
        }
        s.skip_blanks();
        if (s.at(',')) {
            ++s.p;
            continue;
        }
        if (!s.at('}')) return false;
        ++s.p;
        return true;
    }
}

// Both buffers hold GPSD_TEXT_MAX characters and the NUL.
void copy_text(char* out, const char* in) { std::memcpy(out, in, GPSD_TEXT_MAX + 1); }

}  // namespace

void gpsd_reply_classify(const char* line, size_t length, GpsdReply& out) {
    out = GpsdReply{};
    out.line = line;
    out.length = length;
    if (length == 0) return;
    if (line[0] == '$' || line[0] == '!') {
        out.kind = GpsdLineKind::Nmea;
        return;
    }
    Scan s{line, line + length};
    Members m;
    if (!scan_top_object(s, m)) return;  // Junk
    s.skip_blanks();
    if (s.p != s.end) return;  // trailing bytes after the object: Junk

    if (std::strcmp(m.cls, "VERSION") == 0) {
        out.kind = GpsdLineKind::Version;
        copy_text(out.text, m.release);
    } else if (std::strcmp(m.cls, "DEVICES") == 0) {
        out.kind = GpsdLineKind::Devices;
        out.devices = m.devices < 0 ? 0 : m.devices;
    } else if (std::strcmp(m.cls, "WATCH") == 0) {
        out.kind = GpsdLineKind::Watch;
    } else if (std::strcmp(m.cls, "ERROR") == 0) {
        out.kind = GpsdLineKind::Error;
        copy_text(out.text, m.message);
    } else {
        out.kind = GpsdLineKind::OtherJson;
        copy_text(out.text, m.cls);
    }
}

bool gpsd_reply_push(GpsdReplyParser& parser, uint8_t byte, GpsdReply& out) {
    if (byte == '\n') {
        const bool was_overlong = parser.overlong;
        const size_t n = parser.length;
        parser.overlong = false;
        parser.length = 0;
        if (was_overlong) {
            out = GpsdReply{};
            out.kind = GpsdLineKind::TooLong;
            parser.line[0] = '\0';
            out.line = parser.line;
            return true;
        }
        size_t end = n;
        if (end > 0 && parser.line[end - 1] == '\r') --end;
        parser.line[end] = '\0';
        if (end == 0) return false;
        gpsd_reply_classify(parser.line, end, out);
        return true;
    }
    if (parser.overlong) return false;
    if (parser.length >= GPSD_LINE_MAX) {
        parser.overlong = true;
        parser.length = 0;
        return false;
    }
    // A NUL inside a line would cut it short for the C-string readers.
    parser.line[parser.length++] = byte == 0 ? '?' : static_cast<char>(byte);
    return false;
}
