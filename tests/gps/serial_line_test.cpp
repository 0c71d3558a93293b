#include "gps/serial_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds bytes and collects the completed lines.
std::vector<std::string> feed(SerialLine& line, const std::string& bytes)
{
    std::vector<std::string> out;
    for (char c : bytes)
        if (serial_line_push(line, static_cast<uint8_t>(c)))
            out.emplace_back(line.text, line.length);
    return out;
}

using Lines = std::vector<std::string>;

TEST(SerialLine, AviationSynchronisesOnEtxThenStx)
{
    SerialLine line = serial_line_start(SerialFraming::Aviation);
    // Before synchronisation nothing is taken, not even after a lone STX.
    EXPECT_EQ(feed(line, "C209\r\x02" "C209\r\x03x\x02" "C111\r"), Lines{});
    EXPECT_EQ(feed(line, "\x03\x02" "C209\r"), Lines{"C209\r"});
    // Kept afterwards, across the next block's ETX/STX and through blanks and
    // control bytes; '~' (0x7E) and bytes above are dropped too.
    EXPECT_EQ(feed(line, "\x03\x02" "C 2\x01" "0~\xff" "9\rD123\r"), (Lines{"C209\r", "D123\r"}));
}

TEST(SerialLine, LineEndsAndShortLines)
{
    SerialLine av = serial_line_start(SerialFraming::Aviation);
    feed(av, "\x03\x02");
    // CR stays in the line, LF ends it without; CR LF is one line; a line of
    // one character is not handed out.
    EXPECT_EQ(feed(av, "C209\r\nD123\nX\r\n\r\nY\n"), (Lines{"C209\r", "D123", "X\r"}));

    SerialLine nmea = serial_line_start(SerialFraming::Nmea);
    // Nothing before the first '$'; blanks are kept in NMEA; a later line need
    // not start with '$' to be handed out (the decoder rejects it).
    EXPECT_EQ(feed(nmea, "junk\r\n$GP A,1*00\r\nabc\r\n"), (Lines{"$GP A,1*00\r", "abc\r"}));
}

TEST(SerialLine, OverlongLineIsDroppedAndTheNextLineStartResynchronises)
{
    const std::string full(GPS_LINE_MAX, 'A'); // 999 characters

    SerialLine av = serial_line_start(SerialFraming::Aviation);
    feed(av, "\x03\x02");
    // 998 characters and the CR fill the line exactly: handed out.
    Lines got = feed(av, std::string(GPS_LINE_MAX - 1, 'A') + "\r");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].size(), GPS_LINE_MAX);
    // 999 characters and an LF: handed out (the LF takes no room).
    got = feed(av, full + "\n");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].size(), GPS_LINE_MAX);
    // 999 characters and a CR: the CR finds no room, the line is dropped, and
    // the next line is whole.
    EXPECT_EQ(feed(av, full + "\rC209\r"), Lines{"C209\r"});
    // A 1000th character drops the line; the rest of it up to its end is
    // skipped, however long.
    EXPECT_EQ(feed(av, full + "C209\r" "D123\r"), Lines{"D123\r"});
    EXPECT_EQ(feed(av, full + std::string(3000, 'B') + "\nD123\r"), Lines{"D123\r"});
    EXPECT_LE(av.length, GPS_LINE_MAX);

    SerialLine nmea = serial_line_start(SerialFraming::Nmea);
    // NMEA resynchronises on the next '$', not on the line end.
    EXPECT_EQ(feed(nmea, "$" + full + "\r\ngarbage\r\n$GPRMC,1\r\n"), Lines{"$GPRMC,1\r"});
    EXPECT_EQ(feed(nmea, "$" + full + "$GPRMB,2\r\n"), Lines{"$GPRMB,2\r"});
}

} // namespace
