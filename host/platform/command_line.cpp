#include "host/platform/command_line.h"

#include <cstdint>
#include <string_view>

#include "device/param_store.h"
#include "host/files/decimal_text.h"
#include "host/window/window_scale.h"

const char* const USAGE_TEXT =
    "usage: zr40sim [options]\n"
    "  Simulator of the ZR-40-E electronic flight instrument.\n"
    "\n"
    "  --link-peer HOST[:PORT]  the link module's IPv4 address (default 127.0.0.1:4001); only its\n"
    "                           datagrams are let in, on the local address that reaches it\n"
    "  --link-port N            local UDP port of the link (default 4000)\n"
    "  --no-dialogs             show messages (a link failure, a damaged settings file) on stderr\n"
    "                           only, without a dialog\n"
    "  --scale N                window: 1 to 4 times the 480x625 bezel (default: the largest\n"
    "                           whole scale that fits 85 % of the screen's height); resizable\n"
    "  --state-dir DIR          keep the settings (installer parameters, calibration, field\n"
    "                           layouts) in DIR (default $XDG_CONFIG_HOME/zr40sim, that is\n"
    "                           ~/.config/zr40sim); headless runs keep none without it\n"
    "  --factory-reset          start from the factory settings; the old settings file is kept aside\n"
    "  --gps gpsd[:HOST[:PORT]]\n"
    "                           read the GPS from gpsd (default 127.0.0.1:2947)\n"
    "  --gps DEVICE[:BAUD]      read the GPS from a serial receiver, raw 8N1 (default 4800 baud)\n"
    "  --gps-file FILE          replay a recorded NMEA log at the pace of its time stamps\n"
    "  --flight-data fgfs[:PORT]\n"
    "                           fly from FlightGear's generic protocol (zr40sim.xml) on UDP (default 5505)\n"
    "  --flight-data xplane[:PORT]\n"
    "                           fly from X-Plane's UDP data output (default 49005)\n"
    "  --flight-data-peer ADDR  also take flight data from this IPv4 host (default: this machine only)\n"
    "  --headless               run without a window, on a virtual clock\n"
    "  --seconds N              headless: simulated seconds to run (default 10, at most 86400)\n"
    "  --fast                   headless: run as fast as possible instead of in real time\n"
    "  --screenshot FILE        headless: write the final 480x625 window image as PNG\n"
    "  --display-shot FILE      headless: write the final 320x240 display frame as PNG (as drawn,\n"
    "                           without the backlight's dimming)\n"
    "  --input FILE             headless: replay input, one event a line: \"1.50 down 232 422\"\n"
    "                           (left button), \"2.0 key enter down\", \"3.0 wheel 232 422 1\"\n"
    "                           (lines of at most 4096 characters, at most 1000000 events, 64 MiB)\n"
    "  --frame-hash             print one FNV-1a hash over every presented display frame at the end\n"
    "  --frame-hash-from N      headless: the same over the frames presented from N seconds on\n"
    "  --print-events           print each control event the instrument sees, with its time\n"
    "  --param N=V              set parameter word N (0..199) to V after the settings load\n"
    "  --turn DEG_PER_S         fly the simulated aircraft in coordinated level turns at this rate,\n"
    "                           for the compass calibrations: two full turns one way, then two the\n"
    "                           other (-90 to 90 degrees a second, right first when positive)\n"
    "  --record FILE            record everything that comes in from outside (link, GPS, flight\n"
    "                           data, the bezel, the timers) as it comes, for --replay; an existing\n"
    "                           FILE is refused\n"
    "  --record-replace         let --record replace an existing FILE\n"
    "  --record-limit KIB       stop recording (the run goes on) at this size (default 262144, 256 MiB;\n"
    "                           64 to 1048576)\n"
    "  --replay FILE            play a recording back: the same frames, from the recorded run's\n"
    "                           settings and options; opens no socket, port or device and saves\n"
    "                           nothing (headless: as fast or real time; in the window at the\n"
    "                           recorded pace, its controls off); --seconds N stops at N s\n"
    "  --replay-partial         play a recording that is cut short (its run did not end cleanly)\n"
    "                           up to where it ends\n"
    "  --version                print the version and exit\n"
    "  --help                   this text\n"
    "\n"
    "A GPS (--gps, --gps-file) replaces the demonstration route for the whole run, even with\n"
    "\"DEMO MODE\" on: the GPS fields, HSI and arc show the GPS and the traffic page turns with\n"
    "the link's ownship, while the attitude and air data keep following \"DEMO MODE\". A flight\n"
    "simulator (--flight-data) turns the whole demonstration off, and no source changes the\n"
    "stored \"DEMO MODE\".\n"
    "\n"
    "Keys:\n"
    "  Left, Right              turn the knob one detent (the mouse wheel over the knob too)\n"
    "  Enter, Space             push the knob (held: a long push; a middle click on it too)\n"
    "  A                        the left button (held: a long press)\n"
    "  D                        the right button (A and D together: both buttons)\n"
    "  F12                      save the window as zr40sim-<date>-<time>.png in the current folder\n";

namespace {

// "N=V": plain decimal, N a parameter word, V a signed 32-bit value.
bool param_override_parse(const std::string& text, ParamOverride* out) {
    const size_t eq = text.find('=');
    if (eq == std::string::npos) return false;
    int64_t index = 0, value = 0;
    if (!decimal_int_parse(std::string_view(text).substr(0, eq), 0, PARAM_COUNT - 1, &index) ||
        !decimal_int_parse(std::string_view(text).substr(eq + 1), INT32_MIN, INT32_MAX, &value))
        return false;
    out->index = static_cast<int>(index);
    out->value = static_cast<int32_t>(value);
    return true;
}

}  // namespace

bool command_line_parse(int argc, const char* const* argv, CommandLine* out, std::string* error) {
    *out = CommandLine{};
    const char* peer = nullptr;
    const char* port = nullptr;
    const char* gps = nullptr;
    const char* gps_file = nullptr;
    const char* flight_data = nullptr;
    const char* flight_data_peer = nullptr;
    bool headless_only = false;
    std::string headless_only_name;
    std::string window_only;
    std::string state_dir;
    bool factory_reset = false;
    // Options a replay takes from its recording and cannot be given with it.
    std::string source_option;
    RecordSettings record;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char** v) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                *error = "option " + arg + " needs a value";
                return false;
            }
            *v = argv[++i];
            return true;
        };
        auto mark_headless = [&]() {
            headless_only = true;
            headless_only_name = arg;
        };
        const char* v = nullptr;
        // A moment of a headless run: plain decimal seconds up to a day.
        auto seconds_value = [&](uint64_t* ms) {
            if (!value(&v)) return false;
            if (decimal_seconds_parse(v, HEADLESS_SECONDS_MAX * 1000, ms)) return true;
            *error = arg + " needs plain decimal seconds from 0 to " + std::to_string(HEADLESS_SECONDS_MAX) +
                     " (a day), not \"" + v + "\"";
            return false;
        };
        if (arg == "--help" || arg == "-h") {
            out->help = true;
        } else if (arg == "--version") {
            out->version = true;
        } else if (arg == "--headless") {
            out->headless = true;
        } else if (arg == "--fast") {
            out->headless_options.fast = true;
            mark_headless();
        } else if (arg == "--no-dialogs") {
            out->window_options.dialogs = false;
        } else if (arg == "--seconds") {
            uint64_t ms = 0;
            if (!seconds_value(&ms)) return false;
            const double s = static_cast<double>(ms) / 1000.0;
            out->headless_options.seconds = s;
            out->headless_options.seconds_given = true;
            mark_headless();
        } else if (arg == "--screenshot") {
            if (!value(&v)) return false;
            out->headless_options.screenshot = v;
            mark_headless();
        } else if (arg == "--display-shot") {
            if (!value(&v)) return false;
            out->headless_options.display_shot = v;
            mark_headless();
        } else if (arg == "--input") {
            if (!value(&v)) return false;
            out->headless_options.input_script = v;
            mark_headless();
            source_option = arg;
        } else if (arg == "--frame-hash") {
            out->headless_options.host.frame_hash = true;
            out->window_options.host.frame_hash = true;
        } else if (arg == "--frame-hash-from") {
            uint64_t ms = 0;
            if (!seconds_value(&ms)) return false;
            out->headless_options.host.frame_hash = true;
            out->headless_options.host.frame_hash_from_ms = ms;
            mark_headless();
        } else if (arg == "--record") {
            if (!value(&v)) return false;
            record.path = v;
        } else if (arg == "--record-replace") {
            record.replace = true;
        } else if (arg == "--record-limit") {
            if (!value(&v)) return false;
            int64_t kib = 0;
            if (!decimal_int_parse(v, RECORDING_LIMIT_MIN >> 10, RECORDING_LIMIT_MAX >> 10, &kib)) {
                *error = std::string("--record-limit needs a size in KiB from 64 to 1048576, not \"") + v + "\"";
                return false;
            }
            record.limit_bytes = static_cast<uint64_t>(kib) << 10;
        } else if (arg == "--replay") {
            if (!value(&v)) return false;
            out->replay.path = v;
        } else if (arg == "--replay-partial") {
            out->replay.partial = true;
        } else if (arg == "--param") {
            if (!value(&v)) return false;
            ParamOverride p;
            if (!param_override_parse(v, &p)) {
                *error = std::string("--param needs N=V with N from 0 to 199 and V a 32-bit integer, not \"") + v + "\"";
                return false;
            }
            out->headless_options.host.params.push_back(p);
            out->window_options.host.params.push_back(p);
            source_option = arg;
        } else if (arg == "--turn") {
            if (!value(&v)) return false;
            // A plain decimal with an optional '-' (read as thousandths).
            const std::string_view text(v);
            const bool left = !text.empty() && text[0] == '-';
            uint64_t thousandths = 0;
            if (!decimal_seconds_parse(text.substr(left ? 1 : 0), 90000, &thousandths)) {
                *error = std::string("--turn needs plain decimal degrees a second from -90 to 90, not \"") + v + "\"";
                return false;
            }
            const float rate = static_cast<float>(thousandths) / 1000.0f * (left ? -1.0f : 1.0f);
            out->headless_options.host.turn_deg_per_s = rate;
            out->window_options.host.turn_deg_per_s = rate;
            source_option = arg;
        } else if (arg == "--scale") {
            if (!value(&v)) return false;
            int64_t scale = 0;
            if (!decimal_int_parse(v, 1, WINDOW_SCALE_MAX, &scale)) {
                *error = std::string("--scale needs a whole number from 1 to 4, not \"") + v + "\"";
                return false;
            }
            out->window_options.scale = static_cast<int>(scale);
            window_only = arg;
        } else if (arg == "--state-dir") {
            if (!value(&v)) return false;
            state_dir = v;
            source_option = arg;
        } else if (arg == "--factory-reset") {
            factory_reset = true;
            source_option = arg;
        } else if (arg == "--print-events") {
            out->headless_options.host.print_events = true;
            out->window_options.host.print_events = true;
        } else if (arg == "--link-peer") {
            if (!value(&peer)) return false;
            source_option = arg;
        } else if (arg == "--link-port") {
            if (!value(&port)) return false;
            source_option = arg;
        } else if (arg == "--gps") {
            if (!value(&gps)) return false;
            source_option = arg;
        } else if (arg == "--gps-file") {
            if (!value(&gps_file)) return false;
            source_option = arg;
        } else if (arg == "--flight-data") {
            if (!value(&flight_data)) return false;
            source_option = arg;
        } else if (arg == "--flight-data-peer") {
            if (!value(&flight_data_peer)) return false;
            source_option = arg;
        } else {
            *error = "unknown option " + arg;
            return false;
        }
    }
    if (!out->replay.path.empty()) {
        if (!source_option.empty()) {
            *error = "--replay runs with the options and settings of the recorded run: " + source_option +
                     " cannot be given with it";
            return false;
        }
        if (!record.path.empty()) {
            *error = "--replay and --record cannot be given together";
            return false;
        }
    } else if (out->replay.partial) {
        *error = "--replay-partial needs --replay";
        return false;
    }
    if ((record.replace || record.limit_bytes != RECORDING_LIMIT_DEFAULT) && record.path.empty()) {
        *error = "--record-replace and --record-limit need --record";
        return false;
    }
    // What the replay needs to start the run as it started.
    for (int i = 1; i < argc; ++i) record.arguments.emplace_back(argv[i]);
    out->headless_options.host.record = record;
    out->window_options.host.record = record;
    if (headless_only && !out->headless && !out->help) {
        *error = headless_only_name + " works only with --headless";
        return false;
    }
    if (!window_only.empty() && out->headless) {
        *error = window_only + " works only in the window, not with --headless";
        return false;
    }
    // The window keeps its settings in the default folder unless told another;
    // a headless run keeps none unless given a folder, so runs repeat.
    if (factory_reset && out->headless && state_dir.empty()) {
        *error = "--factory-reset with --headless needs --state-dir (a headless run keeps no settings otherwise)";
        return false;
    }
    SettingsOptions& window_settings = out->window_options.host.settings;
    window_settings = {true, state_dir, factory_reset};
    out->headless_options.host.settings = {!state_dir.empty(), state_dir, factory_reset};
    LinkSettings link;
    if (!link_settings_parse(peer, port, &link, error)) return false;
    out->headless_options.host.link = link;
    out->window_options.host.link = link;
    GpsSourceSettings gps_settings;
    if (!gps_source_parse(gps, gps_file, &gps_settings, error)) return false;
    out->headless_options.host.gps = gps_settings;
    out->window_options.host.gps = gps_settings;
    FlightDataSettings flight_settings;
    if (!flight_data_parse(flight_data, flight_data_peer, &flight_settings, error)) return false;
    out->headless_options.host.flight_data = flight_settings;
    out->window_options.host.flight_data = flight_settings;
    return true;
}

bool command_line_replay_options(const CommandLine& replay_line, HostOptions* out, std::string* error) {
    const std::vector<std::string>& args = replay_arguments();
    std::vector<const char*> argv{"zr40sim"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    CommandLine recorded;
    std::string why;
    if (!command_line_parse(static_cast<int>(argv.size()), argv.data(), &recorded, &why)) {
        *error = "the recording's command line is not one this program reads (" + why + ")";
        return false;
    }
    *out = recorded.headless ? recorded.headless_options.host : recorded.window_options.host;
    const HostOptions& mine = replay_line.headless ? replay_line.headless_options.host : replay_line.window_options.host;
    out->record = RecordSettings{};
    out->settings = SettingsOptions{};
    out->print_events = mine.print_events;
    out->frame_hash = mine.frame_hash;
    out->frame_hash_from_ms = mine.frame_hash_from_ms;
    return true;
}
