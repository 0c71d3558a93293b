// The simulator's command line and the scripted input of the headless runner.
#include <gtest/gtest.h>

#include <vector>

#include "host/files/input_script.h"
#include "host/platform/command_line.h"
#include "host/window/bezel.h"

namespace {

// Puts a program name in front of the arguments so the options start at index 1, as they would in
// main. The vector is taken by value, so the insertion works on a copy and the constant rows of
// the refusal table stay as they are. No null pointer ends the array, so the count is the parser's
// only bound.
bool parse(std::vector<const char*> args, CommandLine* cl, std::string* error) {
    args.insert(args.begin(), "zr40sim");
    return command_line_parse(static_cast<int>(args.size()), args.data(), cl, error);
}

TEST(CommandLine, OptionsAndDefaults) {
    CommandLine cl;
    std::string error;
    ASSERT_TRUE(parse({}, &cl, &error)) << error;
    EXPECT_FALSE(cl.headless);
    EXPECT_EQ(cl.window_options.host.link.local_port, 4000);
    EXPECT_EQ(cl.window_options.host.link.peer_port, 4001);
    EXPECT_EQ(cl.window_options.host.link.peer_addr, 0x7F000001u);

    ASSERT_TRUE(parse({"--headless", "--seconds", "2.5", "--fast", "--screenshot", "a.png", "--display-shot", "b.png",
                       "--input", "c.txt", "--link-peer", "127.0.0.2:5000", "--link-port", "5001"},
                      &cl, &error))
        << error;
    EXPECT_TRUE(cl.headless);
    EXPECT_DOUBLE_EQ(cl.headless_options.seconds, 2.5);
    EXPECT_TRUE(cl.headless_options.fast);
    EXPECT_EQ(cl.headless_options.screenshot, "a.png");
    EXPECT_EQ(cl.headless_options.display_shot, "b.png");
    EXPECT_EQ(cl.headless_options.input_script, "c.txt");
    EXPECT_EQ(cl.headless_options.host.link.peer_addr, 0x7F000002u);
    EXPECT_EQ(cl.headless_options.host.link.peer_port, 5000);
    EXPECT_EQ(cl.headless_options.host.link.local_port, 5001);
    EXPECT_FALSE(cl.headless_options.host.frame_hash);
    ASSERT_TRUE(parse({"--headless", "--seconds", "86400"}, &cl, &error)) << error;
    EXPECT_DOUBLE_EQ(cl.headless_options.seconds, 86400.0);
    ASSERT_TRUE(parse({"--headless", "--seconds", ".025"}, &cl, &error)) << error;
    EXPECT_DOUBLE_EQ(cl.headless_options.seconds, 0.025);

    // Developer options: the frame hash, and parameter words for both backends.
    ASSERT_TRUE(parse({"--headless", "--frame-hash", "--param", "29=2", "--param", "37=-2"}, &cl, &error)) << error;
    EXPECT_TRUE(cl.headless_options.host.frame_hash);
    EXPECT_EQ(cl.headless_options.host.frame_hash_from_ms, 0u);
    ASSERT_EQ(cl.headless_options.host.params.size(), 2u);
    EXPECT_EQ(cl.headless_options.host.params[0].index, 29);
    EXPECT_EQ(cl.headless_options.host.params[0].value, 2);
    EXPECT_EQ(cl.headless_options.host.params[1].value, -2);
    ASSERT_EQ(cl.window_options.host.params.size(), 2u);
    EXPECT_EQ(cl.window_options.host.params[1].index, 37);

    // The hash over the frames from a moment on only (it implies the hash).
    ASSERT_TRUE(parse({"--headless", "--frame-hash-from", "25.5"}, &cl, &error)) << error;
    EXPECT_TRUE(cl.headless_options.host.frame_hash);
    EXPECT_EQ(cl.headless_options.host.frame_hash_from_ms, 25500u);

    // The aircraft turning by itself, in either backend.
    ASSERT_TRUE(parse({"--turn", "-4.5"}, &cl, &error)) << error;
    EXPECT_EQ(cl.window_options.host.turn_deg_per_s, -4.5f);
    EXPECT_EQ(cl.headless_options.host.turn_deg_per_s, -4.5f);

    // The GPS reaches both backends.
    ASSERT_TRUE(parse({"--gps", "gpsd:127.0.0.1:3000"}, &cl, &error)) << error;
    EXPECT_EQ(cl.window_options.host.gps.kind, GpsSourceKind::Gpsd);
    EXPECT_EQ(cl.headless_options.host.gps.gpsd_port, 3000);

    // So does the flight simulator.
    ASSERT_TRUE(parse({"--flight-data", "xplane:49100", "--flight-data-peer", "10.0.0.7"}, &cl, &error)) << error;
    EXPECT_EQ(cl.window_options.host.flight_data.kind, FlightDataKind::XPlane);
    EXPECT_EQ(cl.headless_options.host.flight_data.port, 49100);
    EXPECT_EQ(cl.headless_options.host.flight_data.peer_addr, 0x0A000007u);
    ASSERT_TRUE(parse({"--flight-data", "fgfs"}, &cl, &error)) << error;
    EXPECT_EQ(cl.headless_options.host.flight_data.port, 5505);
    EXPECT_EQ(cl.headless_options.host.flight_data.peer_addr, 0u);
}

TEST(CommandLine, WindowAndSettingsOptions) {
    CommandLine cl;
    std::string error;
    // The window keeps its settings in the default folder; a headless run none.
    ASSERT_TRUE(parse({}, &cl, &error)) << error;
    EXPECT_EQ(cl.window_options.scale, 0);
    EXPECT_TRUE(cl.window_options.host.settings.keep);
    EXPECT_EQ(cl.window_options.host.settings.dir, "");
    EXPECT_FALSE(cl.headless_options.host.settings.keep);
    EXPECT_FALSE(cl.window_options.host.print_events);
    ASSERT_TRUE(parse({"--scale", "3", "--state-dir", "/tmp/zr", "--factory-reset", "--print-events"}, &cl, &error))
        << error;
    EXPECT_EQ(cl.window_options.scale, 3);
    EXPECT_EQ(cl.window_options.host.settings.dir, "/tmp/zr");
    EXPECT_TRUE(cl.window_options.host.settings.factory_reset);
    EXPECT_TRUE(cl.window_options.host.print_events);
    ASSERT_TRUE(parse({"--headless", "--state-dir", "st", "--factory-reset"}, &cl, &error)) << error;
    // A headless run keeps no settings by default; with a folder named on its command line, it
    // does.
    EXPECT_TRUE(cl.headless_options.host.settings.keep);
    EXPECT_EQ(cl.headless_options.host.settings.dir, "st");
    EXPECT_TRUE(cl.headless_options.host.settings.factory_reset);
}

TEST(CommandLine, RefusesBadInput) {
    static const std::vector<const char*> bad[] = {
        {"--bogus"},                      // unknown option
        {"--headless", "--seconds"},      // value missing
        {"--headless", "--seconds", "x"}, // not a number
        {"--headless", "--seconds", "-1"},
        {"--headless", "--seconds", " 1"},    // plain decimal only
        {"--headless", "--seconds", "0x2"},
        {"--headless", "--seconds", "1e3"},
        {"--headless", "--seconds", "2."},
        {"--headless", "--seconds", "86401"}, // more than a day
        {"--headless", "--input", ""},        // an empty value
        {"--fast"},                       // headless only
        {"--screenshot", "a.png"},
        {"--link-peer", "not-an-address"},
        {"--link-port", "70000"},
        {"--frame-hash-from", "3"},       // headless only
        {"--headless", "--frame-hash-from", "-3"},
        {"--record"},                     // value missing
        {"--record-replace"},             // without --record
        {"--record", "r.rec", "--record-limit", "63"},  // below 64 KiB
        {"--record", "r.rec", "--record-limit", "1048577"},
        {"--replay", "r.rec", "--gps", "gpsd"},   // a replay's sources are the recording's
        {"--replay", "r.rec", "--param", "29=1"}, // and so are its settings
        {"--replay", "r.rec", "--state-dir", "/tmp"},
        {"--replay", "r.rec", "--record", "s.rec"},
        {"--replay-partial"},             // without --replay
        {"--param", "29"},                // no value
        {"--param", "=2"},
        {"--param", "200=1"},             // beyond the store
        {"--param", "-1=1"},
        {"--param", "29=2x"},
        {"--param", "29=2147483648"},     // beyond 32 bits
        {"--param", "0x1d=2"},
        {"--turn"},
        {"--turn", "fast"},
        {"--turn", "91"},
        {"--turn", "nan"},
        {"--turn", "+3"},
        {"--turn", "--3"},
        {"--gps"},
        {"--gps", "gpsd:nowhere"},
        {"--gps", "/dev/ttyUSB0", "--gps-file", "log.nmea"},
        {"--flight-data", "msfs"},
        {"--flight-data", "fgfs:0"},
        {"--flight-data", "xplane:"},
        {"--flight-data-peer", "127.0.0.1"},  // without --flight-data
        {"--flight-data", "fgfs", "--flight-data-peer", "host.example"},
    };
    for (const auto& args : bad) {
        CommandLine cl;
        std::string error;
        EXPECT_FALSE(parse(args, &cl, &error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

TEST(InputScript, ParsesEventsAndNamesTheBadLine) {
    std::vector<ScriptedEvent> events;
    std::string error;
    // Four lines of text give two events, because the comment and the blank line produce none.
    ASSERT_TRUE(input_script_parse("# knob click\n1.50 down 232 422\n\n1.62 up 232 422\n", &events, &error)) << error;
    ASSERT_EQ(events.size(), 2u);
    // Script times are decimal seconds and events hold whole milliseconds: 1.50 becomes 1500.
    EXPECT_EQ(events[0].time_ms, 1500u);
    EXPECT_TRUE(events[0].down);
    EXPECT_EQ(events[0].x, 232);
    EXPECT_EQ(events[1].time_ms, 1620u);
    EXPECT_FALSE(events[1].down);
    // Keys and the wheel.
    ASSERT_TRUE(input_script_parse("2 key space down\n2.5 key d up\n3 wheel 232 422 -3\n", &events, &error)) << error;
    // The vector still held the two events of the first script, so a size of 3 shows that a parse
    // replaces the contents instead of adding to them.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, ScriptedKind::Key);
    // The expected number comes from the bezel's own lookup, so reordering its keys does not break
    // this test.
    EXPECT_EQ(events[0].key, bezel_key_index("space"));
    EXPECT_TRUE(events[0].down);
    EXPECT_EQ(events[1].key, bezel_key_index("d"));
    EXPECT_FALSE(events[1].down);
    EXPECT_EQ(events[2].kind, ScriptedKind::Wheel);
    EXPECT_EQ(events[2].x, 232);
    EXPECT_EQ(events[2].notches, -3);

    // 32768 is one past the largest signed 16-bit number, and 86400.001 is one millisecond past a
    // day. In the out-of-order row both lines are well formed by themselves; only the step back
    // from 2.0 to 1.0 is refused.
    static const char* const bad[] = {
        "1.0 press 1 2\n",            // unknown action
        "1.0 down 1\n",               // coordinate missing
        "2.0 down 1 2\n1.0 up 1 2\n", // out of order
        "1.0 down 1 2 3\n",           // trailing text
        "-1 down 1 2\n",              // negative time
        "0x1 down 1 2\n",             // plain decimal only
        "1.0 down 0x10 2\n",
        "1.0 down +1 2\n",
        "86400.001 down 1 2\n",       // past a day
        "1.0 down 32768 2\n",
        "1.0 key escape down\n",       // not a key of the bezel
        "1.0 key enter\n",             // down or up missing
        "1.0 key enter pressed\n",
        "1.0 wheel 232 422\n",         // notches missing
        "1.0 wheel 232 422 101\n",     // too many in one event
        "1.0 wheel 232 422 1 2\n",
    };
    for (const char* text : bad) {
        EXPECT_FALSE(input_script_parse(text, &events, &error)) << text;
        EXPECT_NE(error.find("line "), std::string::npos) << error;
    }
    // The longest line there may be, with blanks and a carriage return.
    std::string longest = "0.0 up 1 2";
    // The event text has 10 characters, so 4096 - 10 - 1 = 4085 blanks and the carriage return
    // fill the line to exactly 4096. The carriage return counts towards the limit, the newline
    // does not.
    longest += std::string(INPUT_SCRIPT_LINE_MAX - longest.size() - 1, ' ') + "\r";
    EXPECT_TRUE(input_script_parse(longest + "\n", &events, &error)) << error;
    EXPECT_FALSE(input_script_parse("\n" + longest + " \n", &events, &error));
    EXPECT_NE(error.find("line 2: longer than 4096"), std::string::npos) << error;
}

}  // namespace
