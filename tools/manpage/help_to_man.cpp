#include "tools/manpage/help_to_man.h"

#include <cctype>
#include <ctime>
#include <vector>

namespace {

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t')) line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

size_t indent_of(std::string_view line) {
    size_t n = 0;
    while (n < line.size() && line[n] == ' ') ++n;
    return n;
}

// Plain text for roff: a backslash is \e, a minus sign \-, and a line that
// would start with a dot or apostrophe (a request) is guarded with \&.
std::string escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            out += c;
        }
    }
    return out;
}

std::string text_line(std::string_view text) {
    std::string out = escape(text);
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

bool is_option(std::string_view word) { return word.size() > 1 && word[0] == '-'; }

// The term of an entry: "--link-peer HOST[:PORT]" -> bold name, italic value;
// "Left, Right" -> both bold. Separating commas stay roman.
std::string format_term(std::string_view term) {
    std::string out;
    bool after_option = false;
    size_t i = 0;
    while (i < term.size()) {
        if (term[i] == ' ') {
            out += ' ';
            ++i;
            continue;
        }
        size_t end = term.find(' ', i);
        if (end == std::string_view::npos) end = term.size();
        std::string_view word = term.substr(i, end - i);
        const bool comma = word.size() > 1 && word.back() == ',';
        if (comma) word.remove_suffix(1);
        const bool italic = after_option && !is_option(word);
        out += italic ? "\\fI" : "\\fB";
        out += escape(word);
        out += "\\fR";
        if (comma) out += ',';
        after_option = is_option(word) && !comma;
        i = end;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

}  // namespace

std::string help_to_roff(std::string_view help) {
    std::vector<std::string_view> lines = split_lines(help);
    size_t first = 0;
    if (!lines.empty() && lines[0].substr(0, 6) == "usage:") {
        while (first < lines.size() && !lines[first].empty()) ++first;
    }

    std::string out;
    enum class In { nothing, entry, text } in = In::nothing;
    for (size_t n = first; n < lines.size(); ++n) {
        const std::string_view line = lines[n];
        if (line.empty()) {
            in = In::nothing;
            continue;
        }
        const size_t indent = indent_of(line);
        const std::string_view body = line.substr(indent);
        if (indent == 0 && body.back() == ':') {
            out += ".SS \"" + escape(body.substr(0, body.size() - 1)) + "\"\n";
            in = In::nothing;
        } else if (indent > 4 && in == In::entry) {
            out += text_line(body) + "\n";
        } else if (indent > 0) {
            const size_t gap = body.find("  ");
            out += ".TP\n" + format_term(body.substr(0, gap)) + "\n";
            if (gap != std::string_view::npos) out += text_line(body.substr(body.find_first_not_of(' ', gap))) + "\n";
            in = In::entry;
        } else {
            if (in != In::text) out += ".PP\n";
            out += text_line(body) + "\n";
            in = In::text;
        }
    }
    return out;
}

std::string help_to_man_page(std::string_view page_template, std::string_view help, std::string_view version,
                             int64_t epoch_seconds) {
    char date[16] = "";
    const std::time_t t = static_cast<std::time_t>(epoch_seconds);
    std::tm tm{};
    if (gmtime_r(&t, &tm) != nullptr) std::strftime(date, sizeof date, "%Y-%m-%d", &tm);

    std::string out;
    size_t i = 0;
    while (i < page_template.size()) {
        const size_t at = page_template.find('@', i);
        if (at == std::string_view::npos) {
            out += page_template.substr(i);
            break;
        }
        out += page_template.substr(i, at - i);
        const std::string_view rest = page_template.substr(at);
        if (rest.substr(0, 9) == "@VERSION@") {
            // The release alone: a snapshot's "+git<day>.<commit>" is too long
            // for the page footer, where the version stands.
            out += escape(version.substr(0, version.find('+')));
            i = at + 9;
        } else if (rest.substr(0, 6) == "@DATE@") {
            out += date;
            i = at + 6;
        } else if (rest.substr(0, 9) == "@OPTIONS@") {
            std::string body = help_to_roff(help);
            if (!body.empty() && body.back() == '\n' && at + 9 < page_template.size() && page_template[at + 9] == '\n') {
                body.pop_back();
            }
            out += body;
            i = at + 9;
        } else {
            out += '@';
            i = at + 1;
        }
    }
    return out;
}
