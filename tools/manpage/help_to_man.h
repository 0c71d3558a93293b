// Manual pages from a program's --help text: the option and key lists of the
// page are made from the text the program itself prints, so the page cannot
// fall behind the program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The roff body for a --help text, to stand in an OPTIONS section.
//   - The first paragraph (up to the first blank line) is skipped when it
//     starts with "usage:": the page has its own synopsis and description.
//   - "Heading:" at the start of a line becomes a subsection.
//   - An indented "TERM  description" line (two or more blanks between) starts
//     a tagged entry; TERM alone on an indented line is an entry whose
//     description follows. Lines indented by more than four blanks continue
//     the description of the entry before them.
//     In TERM, option names and the words that do not follow one (key names)
//     are bold, the value placeholder after an option is italic.
//   - Any other line is running text.
// Everything is escaped for roff: backslashes, minus signs, a leading dot or
// apostrophe.
std::string help_to_roff(std::string_view help);

// The page: the template with @VERSION@ (the release, without a snapshot's
// "+..." part), @DATE@ (YYYY-MM-DD of epoch_seconds, UTC) and @OPTIONS@
// (help_to_roff of the help text) replaced.
std::string help_to_man_page(std::string_view page_template, std::string_view help, std::string_view version,
                             int64_t epoch_seconds);
