#include "host/gps_sources/gps_source.h"

#include <arpa/inet.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "device/param_store.h"
#include "gps/gps_nav_store.h"
#include "gps/nmea_input.h"
#include "host/files/decimal_text.h"
#include "host/gps_sources/flight_nmea.h"
#include "host/gps_sources/gps_byte_sink.h"
#include "host/gps_sources/gpsd_client.h"
#include "host/gps_sources/nmea_replay.h"
#include "host/gps_sources/serial_gps.h"
#include "host/recording/recorder.h"
#include "host/recording/replay.h"
#include "host/window/status_line.h"

namespace {

// Names of the "SERIAL 1" choices as the installer menu shows them.
const char* const SERIAL_1_NAMES[] = {"NONE", "AV 9600", "NMEA 4800", "NMEA 9600", "TMBR GPS"};

// A position report waits for this many seconds without one before it says
// what may be wrong.
constexpr int32_t NO_POSITION_HINT_S = 6;
constexpr size_t UNREAD_NAMES_SHOWN = 3;  // as many as the hint has room for

// The kinds of sentence that carry a position, a track or a route: when they
// arrive under a name the instrument does not read, the hint names them.
constexpr const char* NAVIGATION_KINDS[] = {"RMC", "GGA", "GLL", "VTG", "GNS", "RMA", "RMB"};

struct GpsSource {
    GpsSourceKind kind = GpsSourceKind::None;
    bool replay = false;  // the bytes come from a recording
    // The queue between the source and the instrument's port reader.
    std::array<uint8_t, GPS_QUEUE_BYTES> queue{};
    size_t head = 0;   // next byte out
    size_t count = 0;
    std::array<uint8_t, GPS_BYTES_PER_TICK> scratch{};
    uint64_t bytes_fed = 0;
    uint64_t bytes_in = 0;
    // What the second tick reports.
    bool position_reported = false;
    bool position_valid = false;
    int32_t seconds_with_data = 0;
    bool hint_given = false;
    // The last bytes seen, for the names of the sentences that arrive.
    char recent[7] = {};
    // Navigation sentences that arrive but are not read ("ECGLL", "GPGNS"),
    // the first few of them, for the hint.
    std::array<std::array<char, 6>, UNREAD_NAMES_SHOWN> unread{};
    size_t unread_count = 0;
};

GpsSource s_src;

bool serial_gps_mode(int32_t mode) {
    return mode == GPS_INPUT_AVIATION || mode == GPS_INPUT_NMEA_4800 || mode == GPS_INPUT_NMEA_9600;
}

// The port reader of gps_nav_task.
bool read_queued_byte(uint8_t& byte) {
    if (s_src.count == 0) return false;
    byte = s_src.queue[s_src.head];
    s_src.head = (s_src.head + 1) % s_src.queue.size();
    --s_src.count;
    ++s_src.bytes_fed;
    return true;
}

void queue_push(const uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n && s_src.count < s_src.queue.size(); ++i) {
        s_src.queue[(s_src.head + s_src.count) % s_src.queue.size()] = bytes[i];
        ++s_src.count;
    }
}

// Notes the navigation sentences that arrive under a name the instrument
// does not read ("$ECGLL" from a sounder's chart plotter, "$GPGNS").
void watch_sentences(const uint8_t* bytes, size_t n) {
    char* r = s_src.recent;
    for (size_t i = 0; i < n; ++i) {
        std::memmove(r, r + 1, sizeof s_src.recent - 1);
        r[sizeof s_src.recent - 1] = static_cast<char>(bytes[i]);
        if (r[0] != '$' || r[6] != ',' || nmea_sentence_read(r + 1, 5)) continue;
        const bool navigation = std::any_of(std::begin(NAVIGATION_KINDS), std::end(NAVIGATION_KINDS),
                                            [r](const char* k) { return std::memcmp(r + 3, k, 3) == 0; });
        if (!navigation || s_src.unread_count == s_src.unread.size()) continue;
        std::array<char, 6> name{};
        std::memcpy(name.data(), r + 1, 5);
        const auto end = s_src.unread.begin() + static_cast<std::ptrdiff_t>(s_src.unread_count);
        if (std::find(s_src.unread.begin(), end, name) == end) s_src.unread[s_src.unread_count++] = name;
    }
}

// What the status line says of the values beside a position: the speed and
// the track, or that there are none.
void values_text(char* out, size_t size) {
    char speed[24] = "no ground speed";
    if (gps_nav_ground_speed_valid()) std::snprintf(speed, sizeof speed, "%d kt", gps_nav_ground_speed_kt());
    char track[24] = "no track";
    if (gps_nav_track_valid())
        std::snprintf(track, sizeof track, "track %03.0f %c", static_cast<double>(gps_nav_track_deg()),
                      gps_nav_directions_true() ? 'T' : 'M');
    std::snprintf(out, size, "%s, %s", speed, track);
}

bool parse_gpsd(const std::string& value, GpsSourceSettings* out, std::string* error) {
    // gpsd, gpsd:HOST or gpsd:HOST:PORT
    out->kind = GpsSourceKind::Gpsd;
    if (value == "gpsd") return true;
    const std::string rest = value.substr(5);
    const size_t colon = rest.find(':');
    const std::string host = rest.substr(0, colon);
    if (host == "localhost") {
        out->gpsd_addr = 0x7F000001;
    } else {
        in_addr a{};
        if (inet_pton(AF_INET, host.c_str(), &a) != 1) {
            *error = "--gps gpsd:HOST needs a dotted IPv4 address or localhost, not \"" + host + "\"";
            return false;
        }
        out->gpsd_addr = ntohl(a.s_addr);
    }
    if (colon != std::string::npos) {
        int64_t port = 0;
        if (!decimal_int_parse(rest.substr(colon + 1), 1, 65535, &port)) {
            *error = "--gps gpsd:HOST:PORT needs a port from 1 to 65535, not \"" + rest.substr(colon + 1) + "\"";
            return false;
        }
        out->gpsd_port = static_cast<uint16_t>(port);
    }
    return true;
}

bool parse_serial(const std::string& value, GpsSourceSettings* out, std::string* error) {
    // DEVICE or DEVICE:BAUD. Stable device names hold colons of their own
    // (/dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0), so what
    // follows the last ':' is a rate only when it is digits alone (or
    // nothing, a rate left out by mistake); otherwise it is part of the path.
    out->kind = GpsSourceKind::Serial;
    size_t colon = value.rfind(':');
    if (colon != std::string::npos &&
        value.find_first_not_of("0123456789", colon + 1) != std::string::npos)
        colon = std::string::npos;
    out->path = value.substr(0, colon);
    if (out->path.empty()) {
        *error = "--gps needs gpsd[:HOST[:PORT]] or a serial device such as /dev/ttyUSB0[:BAUD]";
        return false;
    }
    if (colon != std::string::npos) {
        int64_t baud = 0;
        if (!decimal_int_parse(value.substr(colon + 1), 1, 4000000, &baud) ||
            !serial_gps_baud_supported(static_cast<uint32_t>(baud))) {
            *error = "--gps " + out->path + ":BAUD needs one of 1200, 2400, 4800, 9600, 19200, 38400, 57600, "
                     "115200, 230400, not \"" + value.substr(colon + 1) + "\"";
            return false;
        }
        out->baud = static_cast<uint32_t>(baud);
    }
    return true;
}

// Decides whether the run's GPS reaches the instrument and sets its input.
void set_up_input(uint64_t now_ms) {
    int32_t nav = param_get(PARAM_GPS_NAV_SRC);
    const int32_t serial_1 = param_get(PARAM_SERIAL_1);
    const int32_t serial_2 = param_get(PARAM_SERIAL_2);
    const char* s1_name = serial_1 >= 0 && serial_1 <= 4 ? SERIAL_1_NAMES[serial_1] : "?";
    char text[STATUS_TEXT_MAX + 1];
    if (serial_1 == GPS_INPUT_NONE || serial_1 == GPS_INPUT_XPDR) {
        std::snprintf(text, sizeof text,
                      "GPS: \"SERIAL 1\" is \"%s\": set it to \"NMEA 4800\", \"NMEA 9600\" or \"AV 9600\" in the "
                      "INSTALL menu to read this GPS; nothing is fed until then",
                      s1_name);
        status_line_post(text, now_ms);
    } else if (nav == 2) {
        status_line_post("GPS: \"GPS NAV SRC\" is \"SERIAL 2\": set it to \"SERIAL 1\" in the INSTALL menu to read "
                         "this GPS; nothing is fed until then",
                         now_ms);
    } else if (nav == 0) {
        std::snprintf(text, sizeof text,
                      "GPS: \"GPS NAV SRC\" is \"NONE\"; this run reads the GPS on \"SERIAL 1\" (\"%s\"), "
                      "without storing it",
                      s1_name);
        status_line_post(text, now_ms);
        nav = 1;
    }
    gps_nav_set_input(nav, serial_1, serial_2);
}

}  // namespace

bool gps_source_parse(const char* gps, const char* gps_file, GpsSourceSettings* out, std::string* error) {
    *out = GpsSourceSettings{};
    if (gps != nullptr && gps_file != nullptr) {
        *error = "--gps and --gps-file both name the GPS; give one of them";
        return false;
    }
    if (gps_file != nullptr) {
        if (*gps_file == '\0') {
            *error = "--gps-file needs a file name";
            return false;
        }
        out->kind = GpsSourceKind::File;
        out->path = gps_file;
        return true;
    }
    if (gps == nullptr) return true;
    const std::string value = gps;
    if (value == "gpsd" || value.rfind("gpsd:", 0) == 0) return parse_gpsd(value, out, error);
    return parse_serial(value, out, error);
}

bool gps_source_open(const GpsSourceSettings& settings, uint64_t now_ms, std::string* error) {
    gps_source_close();
    s_src = GpsSource{};
    if (settings.kind == GpsSourceKind::None) return true;
    // A replay opens nothing: the bytes the recorded run took come from the recording.
    const bool replay = replay_active();
    if (!replay && settings.kind == GpsSourceKind::File && !nmea_replay_load(settings.path.c_str(), error))
        return false;
    s_src.kind = settings.kind;
    s_src.replay = replay;
    set_up_input(now_ms);
    gps_nav_set_byte_reader(read_queued_byte);
    if (replay) return true;
    switch (settings.kind) {
        case GpsSourceKind::Gpsd: gpsd_client_start(settings.gpsd_addr, settings.gpsd_port); break;
        case GpsSourceKind::Serial: {
            // Without a rate of its own the port runs at the rate the input
            // mode asks for, as the unit sets its port.
            const int32_t mode = gps_nav_input_mode();
            const uint32_t mode_baud = mode == GPS_INPUT_AVIATION || mode == GPS_INPUT_NMEA_9600 ? 9600 : 4800;
            serial_gps_start(settings.path, settings.baud != 0 ? settings.baud : mode_baud);
            break;
        }
        case GpsSourceKind::File: nmea_replay_start(now_ms); break;
        case GpsSourceKind::FlightData: flight_nmea_start(now_ms); break;
        case GpsSourceKind::None: break;
    }
    return true;
}

void gps_source_poll(uint64_t now_ms) {
    if (s_src.kind == GpsSourceKind::None) return;
    GpsByteSink sink;
    sink.data = s_src.scratch.data();
    sink.room = std::min(s_src.scratch.size(), s_src.queue.size() - s_src.count);
    if (s_src.replay) {
        const uint8_t* data = nullptr;
        size_t size = 0;
        if (replay_take_gps(&data, &size)) {
            sink.used = std::min(size, sink.room);
            std::memcpy(sink.data, data, sink.used);
        }
    } else {
        switch (s_src.kind) {
            case GpsSourceKind::Gpsd: gpsd_client_poll(now_ms, sink); break;
            case GpsSourceKind::Serial: serial_gps_poll(now_ms, sink); break;
            case GpsSourceKind::File: nmea_replay_poll(now_ms, sink); break;
            case GpsSourceKind::FlightData: flight_nmea_poll(now_ms, sink); break;
            case GpsSourceKind::None: break;
        }
        recorder_gps_bytes(sink.data, sink.used);
    }
    s_src.bytes_in += sink.used;
    watch_sentences(sink.data, sink.used);
    if (serial_gps_mode(gps_nav_input_mode())) {
        queue_push(sink.data, sink.used);
    } else {
        s_src.count = 0;  // nobody reads the port: its bytes are lost
    }
}

void gps_source_second_tick(uint64_t now_ms) {
    if (s_src.kind == GpsSourceKind::None) return;
    char text[STATUS_TEXT_MAX + 1];
    const bool valid = gps_nav_position_valid();
    if (valid && !s_src.position_valid) {
        const float lat = gps_nav_latitude_deg();
        const float lon = gps_nav_longitude_deg();
        char values[64];
        values_text(values, sizeof values);
        std::snprintf(text, sizeof text, "GPS: %s %.5f %c %.5f %c, %s",
                      s_src.position_reported ? "position again:" : "position", std::fabs(lat), lat < 0 ? 'S' : 'N',
                      std::fabs(lon), lon < 0 ? 'W' : 'E', values);
        status_line_post(text, now_ms);
        s_src.position_reported = true;
    } else if (!valid && s_src.position_valid) {
        status_line_post(gps_nav_fix_void() ? "GPS: no valid position any more (the receiver reports no fix)"
                                            : "GPS: no valid position any more",
                         now_ms);
    }
    s_src.position_valid = valid;

    // Data without a position: say what may be wrong, once.
    if (gps_nav_receiving() && !valid && !s_src.position_reported) {
        if (++s_src.seconds_with_data >= NO_POSITION_HINT_S && !s_src.hint_given) {
            s_src.hint_given = true;
            if (gps_nav_fix_void()) {
                std::snprintf(text, sizeof text,
                              "GPS: data arrives, but the receiver reports no fix yet (it marks its sentences void)");
            } else if (s_src.unread_count > 0) {
                std::string names;
                for (size_t i = 0; i < s_src.unread_count; ++i)
                    names += std::string(i == 0 ? "$" : ", $") + s_src.unread[i].data();
                std::snprintf(text, sizeof text,
                              "GPS: data arrives, but as %s, which the instrument does not read; it reads RMC, GGA, "
                              "GLL, VTG and ZDA of satellite receivers, RMB and $PGRMH",
                              names.c_str());
            } else if (gps_nav_sentences_damaged() > 0 && gps_nav_sentences_read() == 0) {
                std::snprintf(text, sizeof text,
                              "GPS: data arrives, but every sentence is damaged (wrong checksums: the wrong baud "
                              "rate?)");
            } else {
                std::snprintf(text, sizeof text,
                              "GPS: data arrives, but no position yet (no RMC, GGA or GLL sentences with one)");
            }
            status_line_post(text, now_ms);
        }
    }
}

void gps_source_close() {
    if (!s_src.replay) {
        switch (s_src.kind) {
            case GpsSourceKind::Gpsd: gpsd_client_stop(); break;
            case GpsSourceKind::Serial: serial_gps_stop(); break;
            case GpsSourceKind::File: nmea_replay_stop(); break;
            case GpsSourceKind::FlightData:
            case GpsSourceKind::None: break;
        }
    }
    if (s_src.kind != GpsSourceKind::None) gps_nav_set_byte_reader(nullptr);
    s_src.kind = GpsSourceKind::None;
}

GpsSourceKind gps_source_kind() { return s_src.kind; }
uint64_t gps_source_bytes_fed() { return s_src.bytes_fed; }
