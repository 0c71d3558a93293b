#include "tools/manpage/help_to_man.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each row: a piece of --help text and the roff it must become.
TEST(HelpToRoff, HelpTextShapes)
{
    struct Row {
        const char* help;
        const char* roff;
    };
    static const Row rows[] = {
        // The usage paragraph is left to the page's own synopsis.
        {"usage: prog [options]\n  Does things.\n\n  --fast  go fast\n", ".TP\n\\fB\\-\\-fast\\fR\ngo fast\n"},
        // Without "usage:" the first paragraph stays.
        {"Some words\n", ".PP\nSome words\n"},
        // An option's value is italic, separated by any number of blanks from the text.
        {"  --link-peer HOST[:PORT]   the peer\n", ".TP\n\\fB\\-\\-link\\-peer\\fR \\fIHOST[:PORT]\\fR\nthe peer\n"},
        // Two options with values in one term.
        {"  --lat D --lon D   position\n", ".TP\n\\fB\\-\\-lat\\fR \\fID\\fR \\fB\\-\\-lon\\fR \\fID\\fR\nposition\n"},
        // Options listed with commas: all bold, the commas roman.
        {"  --no-a, --no-b   leave out\n", ".TP\n\\fB\\-\\-no\\-a\\fR, \\fB\\-\\-no\\-b\\fR\nleave out\n"},
        // Keys: no option before them, so bold, not taken for values.
        {"Keys:\n  Left, Right   turn the knob\n  A   left button\n",
         ".SS \"Keys\"\n.TP\n\\fBLeft\\fR, \\fBRight\\fR\nturn the knob\n.TP\n\\fBA\\fR\nleft button\n"},
        // A description carried on over deeper-indented lines.
        {"  --replay FILE   send the frames\n                  of a capture\n",
         ".TP\n\\fB\\-\\-replay\\fR \\fIFILE\\fR\nsend the frames\nof a capture\n"},
        // A term alone on its line, its description below it.
        {"  --a-very-long-option-name\n        what it does\n",
         ".TP\n\\fB\\-\\-a\\-very\\-long\\-option\\-name\\fR\nwhat it does\n"},
        // Running text after a blank line is a paragraph, not a continuation.
        {"  --x   one\n\nExample: prog --x\nmore\n", ".TP\n\\fB\\-\\-x\\fR\none\n.PP\nExample: prog \\-\\-x\nmore\n"},
        // Backslashes, and a line that would read as a roff request.
        {"a \\ b\n.not a request\n'nor this\n", ".PP\na \\e b\n\\&.not a request\n\\&'nor this\n"},
        // Trailing blanks and carriage returns do not leak into the page.
        {"Ports:  \r\n  --port N   the port  \r\n", ".SS \"Ports\"\n.TP\n\\fB\\-\\-port\\fR \\fIN\\fR\nthe port\n"},
        {"", ""},
    };
    for (const Row& r : rows) EXPECT_EQ(help_to_roff(r.help), r.roff) << r.help;
}

TEST(HelpToManPage, FillsTheTemplate)
{
    const std::string page = help_to_man_page(".TH P 1 \"@DATE@\" \"p @VERSION@\"\n.SH OPTIONS\n@OPTIONS@\n.SH END\nmail@host\n",
                                              "  --x   one\n", "0.2.0+git20260301.abc.dirty", 1772323200);
    // The release without the snapshot part; the date of the epoch in UTC;
    // the options block without a doubled line feed; other @ signs as they were.
    EXPECT_EQ(page, ".TH P 1 \"2026-03-01\" \"p 0.2.0\"\n.SH OPTIONS\n.TP\n\\fB\\-\\-x\\fR\none\n.SH END\nmail@host\n");
}

}  // namespace
