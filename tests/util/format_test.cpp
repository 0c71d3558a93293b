#include "util/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Formats into a large buffer and returns the text.
template <typename... A>
std::string fmt(const char* format, A... args)
{
    char buf[256];
    const int32_t r = format_into(buf, sizeof buf, format, args...);
    EXPECT_EQ(r, 0) << format;
    return buf;
}

// Conversions, flags, widths and precisions. One row per behaviour.
TEST(FormatInto, IntegerConversionsWidthsAndFlags)
{
    struct Row {
        const char* format;
        int32_t value;
        const char* expected;
    };
    static const Row rows[] = {
        {"%d", 42, "42"},
        {"%5d", 42, "   42"},          // pad to the left by default
        {"%-5d", 42, "42   "},         // "-": to the right
        {"%=6d", 42, "  42  "},        // "=": split evenly
        {"%=5d", 42, "  42 "},         // odd pad character to the left
        {"%-=5d", 42, " 42  "},        // ... to the right with "-"
        {"%05d", -5, "000-5"},         // zero padding goes in front of the sign
        {"%-05d", 42, "42000"},        // "0" pads on the right too
        {"%+d", 42, "+42"},
        {"%+d", -42, "-42"},
        {"%+5d", 7, "   +7"},
        {"%.4d", 42, "0042"},          // integer precision: smallest digit count
        {"%6.3d", -7, "  -007"},
        {"%.0d", 0, "0"},              // the digit writer always writes a digit
        {"%1d", 12345, "12345"},       // width smaller than the text: no pad
        {"%d", INT32_MIN, "-2147483648"},
        {"%d", INT32_MAX, "2147483647"},
        {"%u", 65535, "65535"},
        {"%u", -1, "65535"},           // 16-bit treatment of a negative argument
        {"%lu", -1, "4294967295"},
        {"%x", -1, "ffff"},
        {"%lx", -1, "ffffffff"},
        {"%X", 0xBEEF, "BEEF"},
        {"%04x", 0x1f, "001f"},
        {"%o", 8, "10"},
        {"%o", -1, "177777"},
        {"%b", 5, "101"},
        {"%.8b", 5, "00000101"},
        {"%lb", INT32_MIN, "10000000000000000000000000000000"},
        {"%c", 'A', "A"},
        {"%3c", 'A', "  A"},
        {"%-3c", 'A', "A  "},
    };
    for (const Row& r : rows)
        EXPECT_EQ(fmt(r.format, r.value), r.expected) << r.format << " of " << r.value;
}

TEST(FormatInto, FixedPointRoundsBeforeTakingTheParts)
{
    struct Row {
        const char* format;
        double value;
        const char* expected;
    };
    static const Row rows[] = {
        {"%.0f", 2.5, "3"},            // 0.5 is added before the integer part is taken
        {"%.0f", 2.4, "2"},
        {"%.1f", 0.96, "1.0"},         // carry into the integer part
        {"%.0f", -2.5, "-3"},          // rounding acts on the magnitude
        {"%f", 3.25, "3.250000"},      // default precision 6
        {"%e", 3.25, "3.250000"},      // e and g are fixed-point too
        {"%g", 3.25, "3.250000"},
        {"%3.1f", 1.25, "1.3"},
        {"%6.1f", -1.25, "  -1.3"},
        {"%06.1f", -1.25, "00-1.3"},
        {"%+.1f", 1.25, "+1.3"},
        {"%+.1f", -1.25, "-1.3"},
        {"%2.0f", 7.0, " 7"},
        {"%.2f", 0.0, "0.00"},
        {"%.11f", 0.5, "0.50000000000"},
        {"%.20f", 0.5, "0.50000000000"},   // precision above 11 is clamped to 11
        {"%.0f", 4294967295.0, "4294967295"},
        {"%.0f", 4294967296.0, "4294967295"},  // integer part saturates at 32 bits
        {"%.2f", 1e300, "4294967295.00"},
        {"%.1f", -1e20, "-4294967295.0"},
        {"%.1f", std::numeric_limits<double>::infinity(), "---"},
        {"%.1f", -std::numeric_limits<double>::infinity(), "---"},
        {"%5.1f", std::nan(""), "  ---"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(fmt(r.format, r.value), r.expected) << r.format << " of " << r.value;
}

TEST(FormatInto, TextsAndPointers)
{
    EXPECT_EQ(fmt("%s", "HELLO"), "HELLO");
    EXPECT_EQ(fmt("[%8s]", "ALT"), "[     ALT]");
    EXPECT_EQ(fmt("[%-8s]", "ALT"), "[ALT     ]");
    EXPECT_EQ(fmt("[%=7s]", "ALT"), "[  ALT  ]");
    EXPECT_EQ(fmt("%.3s", "ABCDEF"), "ABC");       // precision: largest count taken
    EXPECT_EQ(fmt("%s", "ABCDEFGHIJ"), "ABCDEFGHIJ"); // no precision: the whole text
    EXPECT_EQ(fmt("%s", static_cast<const char*>(nullptr)), "");
    // Length-prefixed text: the first byte is the length; the text need not
    // end with a NUL.
    static const char counted[] = {4, 'N', '1', '2', '3', 'X', 'Y'};
    EXPECT_EQ(fmt("%ls", counted), "N123");
    EXPECT_EQ(fmt("%.2ls", counted), "N1");

    const void* p = reinterpret_cast<const void*>(static_cast<uintptr_t>(0x12AB34CDu));
    EXPECT_EQ(fmt("%p", p), "12ab:34cd");
    EXPECT_EQ(fmt("%P", p), "12AB:34CD");
    EXPECT_EQ(fmt("%Fp", p), "12ab:34cd");
    EXPECT_EQ(fmt("%NP", p), "12AB34CD");
    const void* small = reinterpret_cast<const void*>(static_cast<uintptr_t>(0x2Au));
    EXPECT_EQ(fmt("%Np", small), "002a");        // at least four digits
    EXPECT_EQ(fmt("%F"), "F");                    // a prefix only before p/P

    EXPECT_EQ(fmt("a%5 b"), "a     b");            // " ": the width's number of blanks
    EXPECT_EQ(fmt("100%%"), "100%");
    EXPECT_EQ(fmt("%3%"), "  %");                  // an unknown conversion is padded too
    EXPECT_EQ(fmt("%q"), "q");
    EXPECT_EQ(fmt("end%"), "end");                 // a lone "%" at the end writes nothing
    EXPECT_EQ(fmt("%*d|%-*d", 4, 7, 3, 8), "   7|8  "); // "*" widths from the arguments
    EXPECT_EQ(fmt("%.*f", 2, 1.5), "1.50");
    EXPECT_EQ(fmt("%*d", -3, 7), "7");             // a negative "*" width counts as 0
    EXPECT_EQ(fmt("%0-5d", 1), "-5d");             // flags only in their order: "-" after "0" is the conversion
    EXPECT_EQ(fmt("%d.%d.%d", 2, 3, 3), "2.3.3");
}

TEST(FormatInto, LineFeedsBecomeCrLf)
{
    EXPECT_EQ(fmt("A\nB"), "A\r\nB");
    EXPECT_EQ(fmt("%s", "1\n2"), "1\r\n2");      // in converted text too
    EXPECT_EQ(fmt("%c", '\n'), "\r\n");
    EXPECT_EQ(fmt("x\r\n"), "x\r\r\n");          // every line feed, even after a CR

    char buf[4];
    // "AB" + CR LF needs 4 characters and the NUL: the LF is cut.
    EXPECT_EQ(format_into(buf, sizeof buf, "AB\n"), 1);
    EXPECT_STREQ(buf, "AB\r");
}

TEST(FormatInto, NeverWritesPastTheBuffer)
{
    // Guard bytes around the buffer catch any write past size.
    char area[32];
    for (size_t size = 1; size <= 12; ++size) {
        std::memset(area, '#', sizeof area);
        char* buf = area + 8;
        const int32_t r = format_into(buf, size, "%s|%08.3f|%-12d|%lb", "ABCDEFGHIJKL", -12.5, 77, -1);
        EXPECT_EQ(r, 1) << size;
        EXPECT_EQ(std::strlen(buf), size - 1) << size;
        for (size_t i = 0; i < 8; ++i)
            EXPECT_EQ(area[i], '#');
        for (size_t i = 8 + size; i < sizeof area; ++i)
            EXPECT_EQ(area[i], '#') << "size " << size << " byte " << i;
    }

    char b8[8];
    EXPECT_EQ(format_into(b8, sizeof b8, "%s", "0123456789"), 1);
    EXPECT_STREQ(b8, "0123456");
    EXPECT_EQ(format_into(b8, sizeof b8, "0123456"), 0);   // exactly fits: not cut
    EXPECT_STREQ(b8, "0123456");
    EXPECT_EQ(format_into(b8, sizeof b8, "%1000000d", 5), 1); // a huge width just fills
    EXPECT_STREQ(b8, "       ");
    EXPECT_EQ(format_into(b8, sizeof b8, "%99999999999999999999d", 5), 1);
    EXPECT_EQ(format_into(b8, 0, "abc"), -1);
    EXPECT_EQ(format_into(nullptr, 8, "abc"), -1);
    char one[1] = {'#'};
    EXPECT_EQ(format_into(one, 1, ""), 0);
    EXPECT_EQ(one[0], '\0');
    EXPECT_EQ(format_into(one, 1, "x"), 1);
    EXPECT_EQ(one[0], '\0');
    EXPECT_EQ(format_into(b8, sizeof b8, nullptr), 0);
    EXPECT_STREQ(b8, "");
    // Integer precision is clamped to the conversion buffer (32 digits).
    char big[64];
    EXPECT_EQ(format_into(big, sizeof big, "%.50d", 1), 0);
    EXPECT_EQ(std::strlen(big), 32u);
}

TEST(FormatArgs, ArgumentsFromAnArrayConvertToTheKindAsked)
{
    char buf[64];
    const FormatArg args[] = {FormatArg::of(3.9), FormatArg::of(int32_t{7}), FormatArg::of("T"),
                              FormatArg::of(int32_t{1})};
    // %d of a real truncates, %f of an integer widens, %s of an integer is empty,
    // and missing arguments read as 0.
    EXPECT_EQ(format_args(buf, sizeof buf, "%d %.1f %s %s %d", args, 4), 0);
    EXPECT_STREQ(buf, "3 7.0 T  0");
    const FormatArg huge[] = {FormatArg::of(1e30), FormatArg::of(std::nan(""))};
    EXPECT_EQ(format_args(buf, sizeof buf, "%d %d", huge, 2), 0);
    EXPECT_STREQ(buf, "2147483647 0");
    EXPECT_EQ(format_args(buf, sizeof buf, "%s%d", nullptr, 0), 0);
    EXPECT_STREQ(buf, "0");
}

TEST(NumberWriters, AppendIntAndIntToText)
{
    char buf[16];
    struct Row {
        int32_t value;
        const char* expected;
    };
    static const Row rows[] = {{-7, "-7"}, {1200, "1200"}, {INT32_MIN, "-2147483648"}, {INT32_MAX, "2147483647"}};
    for (const Row& r : rows) {
        std::memset(buf, '#', sizeof buf);
        char* cursor = buf;
        append_int(r.value, cursor);
        const size_t n = std::strlen(r.expected);
        EXPECT_EQ(cursor, buf + n);
        EXPECT_EQ(std::string(buf, n), r.expected);
        EXPECT_EQ(buf[n], '#') << "no NUL after a non-zero value";
    }
    // 0 is written with a NUL, and the cursor stops on it.
    std::memset(buf, '#', sizeof buf);
    char* cursor = buf;
    append_int(0, cursor);
    EXPECT_EQ(cursor, buf + 1);
    EXPECT_STREQ(buf, "0");
    // A sequence of writers builds one text.
    cursor = buf;
    append_int(12, cursor);
    *cursor++ = ':';
    append_int(-3, cursor);
    *cursor = '\0';
    EXPECT_STREQ(buf, "12:-3");
    char* null_cursor = nullptr;
    append_int(5, null_cursor);
    EXPECT_EQ(null_cursor, nullptr);

    EXPECT_EQ(int_to_text(-42, buf, 16), 3);
    EXPECT_STREQ(buf, "-42");
    EXPECT_EQ(int_to_text(INT32_MIN, buf, 16), 11);
    EXPECT_STREQ(buf, "-2147483648");
    // size must exceed digits + sign + 1: "42" needs a buffer of 4.
    std::strcpy(buf, "keep");
    EXPECT_EQ(int_to_text(42, buf, 3), -1);
    EXPECT_STREQ(buf, "keep");
    EXPECT_EQ(int_to_text(42, buf, 4), 2);
    EXPECT_EQ(int_to_text(-42, buf, 4), -1);
    EXPECT_EQ(int_to_text(1, nullptr, 16), -1);
}

TEST(NumberWriters, HexWritersAndParser)
{
    char buf[16];
    std::memset(buf, '#', sizeof buf);
    char* cursor = buf;
    append_hex(6699, 2, cursor);   // 0x1A2B
    EXPECT_EQ(cursor, buf + 4);
    EXPECT_EQ(std::string(buf, 5), "1A2B#");
    cursor = buf;
    append_hex(0xDEADBEEF, 1, cursor);  // low byte only
    EXPECT_EQ(std::string(buf, 2), "EF");
    cursor = buf;
    append_hex(0xDEADBEEF, 5, cursor);  // a fifth byte reads 00
    EXPECT_EQ(std::string(buf, 10), "00DEADBEEF");
    char* null_cursor = nullptr;
    append_hex(1, 2, null_cursor);
    EXPECT_EQ(null_cursor, nullptr);
    std::memset(buf, '#', sizeof buf);
    write_hex(0xABABABAB, 4, buf);
    EXPECT_EQ(std::string(buf, 9), "ABABABAB#");

    struct Row {
        const char* text;
        bool ok;
        uint32_t value;
    };
    static const Row rows[] = {
        {"1a2B", true, 0x1A2B},
        {"", true, 0},
        {"ffffffff", true, 0xFFFFFFFF},
        {"12G4", false, 0x12},        // stops at the first invalid character
        {"0x10", false, 0x0},
        {"123456789", true, 0x23456789}, // digits beyond eight push out the first ones
    };
    for (const Row& r : rows) {
        uint32_t v = 77;
        EXPECT_EQ(parse_hex(r.text, v), r.ok) << r.text;
        EXPECT_EQ(v, r.value) << r.text;
    }
    uint32_t v = 77;
    EXPECT_FALSE(parse_hex(nullptr, v));
    EXPECT_EQ(v, 0u);

    EXPECT_EQ(text_length("ZR-40"), 5);
    EXPECT_EQ(text_length(""), 0);
    EXPECT_EQ(text_length(nullptr), 0);
}

} // namespace
