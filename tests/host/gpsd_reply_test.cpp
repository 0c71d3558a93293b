// The gpsd reply parser: what each kind of line the daemon sends becomes, and
// that lines cut anywhere, overlong lines and malformed objects change only
// the line they are in.
#include "host/gps_sources/gpsd_reply.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Parsed {
    GpsdLineKind kind;
    std::string line;
    std::string text;
    int32_t devices;
};

std::vector<Parsed> feed(GpsdReplyParser& p, const std::string& bytes) {
    std::vector<Parsed> out;
    GpsdReply r;
    for (unsigned char c : bytes)
        if (gpsd_reply_push(p, c, r)) out.push_back({r.kind, std::string(r.line, r.length), r.text, r.devices});
    return out;
}

TEST(GpsdReply, ClassifiesEachKindOfLine) {
    struct Row {
        const char* line;
        GpsdLineKind kind;
        const char* text;
        int32_t devices;
    };
    static const Row rows[] = {
        // What gpsd 3.22 sends on connection and after ?WATCH (captured from gpsfake).
        {R"({"class":"VERSION","release":"3.22","rev":"3.22","proto_major":3,"proto_minor":14})",
         GpsdLineKind::Version, "3.22", 0},
        {R"({"class":"DEVICES","devices":[{"class":"DEVICE","path":"/dev/pts/1","activated":"2026-12-18T18:54:33.924Z","native":0,"bps":4800,"parity":"N","stopbits":1,"cycle":1.00}]})",
         GpsdLineKind::Devices, "", 1},
        {R"({"class":"DEVICES","devices":[]})", GpsdLineKind::Devices, "", 0},
        {R"({"class":"DEVICES","devices":[{"path":"/dev/a"},{"path":"/dev/b"}]})", GpsdLineKind::Devices, "", 2},
        {R"({"class":"WATCH","enable":true,"json":false,"nmea":true,"raw":0,"scaled":false,"timing":false,"split24":false,"pps":false})",
         GpsdLineKind::Watch, "", 0},
        {R"({"class":"ERROR","message":"Unrecognized request 'FOO'"})", GpsdLineKind::Error,
         "Unrecognized request 'FOO'", 0},
        // Escapes are undone; what is not printable ASCII shows as '?'.
        {R"({"class":"ERROR","message":"a \"quoted\" \u00e9 word\n"})", GpsdLineKind::Error, "a \"quoted\" ? word ",
         0},
        // Key order and blanks do not matter; the class may come last.
        {R"( { "release" : "3.25" , "class" : "VERSION" } )", GpsdLineKind::Version, "3.25", 0},
        {R"({"class":"TPV","device":"/dev/pts/1","mode":3,"lat":52.85,"lon":5.31})", GpsdLineKind::OtherJson, "TPV",
         0},
        {R"({"mode":3})", GpsdLineKind::OtherJson, "", 0},
        // The sentences themselves.
        {"$GPRMC,094737,A,5251.0093,N,00518.8170,E,5.6,230.5,200818,1.4,E,A*1F", GpsdLineKind::Nmea, "", 0},
        {"!AIVDM,1,1,,A,13aG?P0P00PD;88MD5MTDww@2<0L,0*23", GpsdLineKind::Nmea, "", 0},
        // Not well-formed: junk, whatever it starts like.
        {R"({"class":"VERSION")", GpsdLineKind::Junk, "", 0},
        {R"({"class":"VERSION"} trailing)", GpsdLineKind::Junk, "", 0},
        {R"({"class":VERSION})", GpsdLineKind::Junk, "", 0},
        {R"({"class":"VER\qSION"})", GpsdLineKind::Junk, "", 0},
        {R"({"a":[[[[[[[[[[[[1]]]]]]]]]]]]})", GpsdLineKind::Junk, "", 0},  // deeper than gpsd ever nests
        {"GPRMC without its dollar", GpsdLineKind::Junk, "", 0},
    };
    for (const Row& row : rows) {
        GpsdReply r;
        gpsd_reply_classify(row.line, std::strlen(row.line), r);
        EXPECT_EQ(r.kind, row.kind) << row.line;
        EXPECT_STREQ(r.text, row.text) << row.line;
        EXPECT_EQ(r.devices, row.devices) << row.line;
    }
}

TEST(GpsdReply, LinesEndAtLfWithOrWithoutCr) {
    GpsdReplyParser p;
    const auto lines = feed(p, "$GPRMB,A,,,,,,,,,,,,V*71\r\n\r\n\n{\"class\":\"WATCH\"}\n$GPRMC");
    ASSERT_EQ(lines.size(), 2u);  // empty lines are no lines; the last is not finished
    EXPECT_EQ(lines[0].kind, GpsdLineKind::Nmea);
    EXPECT_EQ(lines[0].line, "$GPRMB,A,,,,,,,,,,,,V*71");
    EXPECT_EQ(lines[1].kind, GpsdLineKind::Watch);
    const auto rest = feed(p, ",1*00\n");
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].line, "$GPRMC,1*00");
}

TEST(GpsdReply, OverlongLineIsDroppedWholeAndTheNextOneIsRead) {
    GpsdReplyParser p;
    std::string flood = "{\"class\":\"SKY\",\"x\":\"" + std::string(GPSD_LINE_MAX * 3, 'x') + "\"}\n";
    auto lines = feed(p, flood + "$GPRMB,A,,,,,,,,,,,,V*71\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].kind, GpsdLineKind::TooLong);
    EXPECT_EQ(lines[0].line, "");
    EXPECT_EQ(lines[1].kind, GpsdLineKind::Nmea);

    // Exactly GPSD_LINE_MAX characters still fit.
    const std::string longest = "$" + std::string(GPSD_LINE_MAX - 1, 'A');
    lines = feed(p, longest + "\n");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].kind, GpsdLineKind::Nmea);
    EXPECT_EQ(lines[0].line.size(), GPSD_LINE_MAX);
}

TEST(GpsdReply, NulByteCannotCutALineShort) {
    GpsdReplyParser p;
    const auto lines = feed(p, std::string("$GP\0RMC*00\n", 11));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].line, "$GP?RMC*00");
}

}  // namespace
