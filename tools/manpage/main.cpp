// help_to_man: writes a manual page from a template and a program's --help
// text. Run by the build (packaging/manpage.cmake), not by hand:
//   help_to_man TEMPLATE HELP_TEXT VERSION_FILE EPOCH_FILE OUTPUT
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/manpage/help_to_man.h"

namespace {

// Binary mode hands the bytes over unchanged. An empty file still counts as read: copying nothing
// sets the fail bit on s, not on in, so the caller gets true and an empty string.
bool read_file(const char* path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    *out = s.str();
    return !in.bad();
}

// Without a newline find gives npos and substr keeps the whole text; "1.2\n" gives "1.2".
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fputs("usage: help_to_man TEMPLATE HELP_TEXT VERSION_FILE EPOCH_FILE OUTPUT\n", stderr);
        return 2;
    }
    std::string page_template, help, version, epoch;
    for (auto [path, text] : {std::pair{argv[1], &page_template}, std::pair{argv[2], &help},
                              std::pair{argv[3], &version}, std::pair{argv[4], &epoch}}) {
        if (!read_file(path, text)) {
            std::fprintf(stderr, "help_to_man: cannot read %s\n", path);
            return 1;
        }
    }
    // strtoll stops at the first character that is no digit, so the epoch's trailing newline needs
    // no trimming. Text without a number gives 0, which is 1970-01-01.
    const std::string page =
        help_to_man_page(page_template, help, first_line(version), std::strtoll(epoch.c_str(), nullptr, 10));
    // Written beside OUTPUT and renamed at the end, so a failed run leaves no half-written page
    // under the real name.
    const std::string tmp = std::string(argv[5]) + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << page;
        // Closing flushes the buffer, so a late write error shows in the test below.
        out.close();
        if (!out) {
            std::fprintf(stderr, "help_to_man: cannot write %s\n", tmp.c_str());
            std::remove(tmp.c_str());
            return 1;
        }
    }
    if (std::rename(tmp.c_str(), argv[5]) != 0) {
        std::fprintf(stderr, "help_to_man: cannot write %s\n", argv[5]);
        std::remove(tmp.c_str());
        return 1;
    }
    return 0;
}
