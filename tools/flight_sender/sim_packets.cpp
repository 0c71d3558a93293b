#include "tools/flight_sender/sim_packets.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

namespace flight {

namespace {

// Each simulator's own slip ball at the end of its tube: FlightGear's reads
// positive with the ball left and stops at 1.623 (its Cessna's ball: 9.3
// degrees at 5.729 a unit); X-Plane's is in degrees, ball right positive, to 8.
constexpr double FGFS_SLIP_AT_STOP = 9.3 / 5.729;
constexpr double XPLANE_SLIP_AT_STOP = 8.0;

// The properties this sender flies, as FlightGear names them.
double property(const std::string& node, const FlightState& s, bool* known) {
    *known = true;
    if (node == "/orientation/roll-deg") return s.roll;
    if (node == "/orientation/pitch-deg") return s.pitch;
    if (node == "/orientation/heading-deg") return s.heading_true;
    if (node == "/orientation/heading-magnetic-deg") return s.heading_mag();
    if (node == "/instrumentation/airspeed-indicator/indicated-speed-kt") return s.ias_kt;
    if (node == "/instrumentation/airspeed-indicator/true-speed-kt") return s.tas_kt;
    if (node == "/instrumentation/altimeter/pressure-alt-ft") return s.alt_ft;  // flown at 29.92
    if (node == "/velocities/vertical-speed-fps") return s.vs_fpm / 60.0;
    if (node == "/instrumentation/slip-skid-ball/indicated-slip-skid") return -s.slip * FGFS_SLIP_AT_STOP;
    if (node == "/accelerations/pilot-g") return s.load_factor;
    if (node == "/orientation/alpha-deg") return s.aoa;
    if (node == "/environment/temperature-degc") return s.oat_c;
    if (node == "/position/latitude-deg") return s.lat;
    if (node == "/position/longitude-deg") return s.lon;
    if (node == "/orientation/track-deg") return s.heading_true;  // no wind
    if (node == "/velocities/groundspeed-kt") return s.gs_kt;
    if (node == "/instrumentation/altimeter/setting-inhg") return s.baro_inhg;
    if (node == "/position/altitude-ft") return s.alt_ft;
    *known = false;
    return 0.0;
}

// The text between <tag> and </tag> in a chunk, "" when absent.
std::string element(const std::string& chunk, const std::string& tag) {
    const size_t a = chunk.find("<" + tag + ">");
    if (a == std::string::npos) return "";
    // The 2 is for the angle brackets: a tag named node takes 4 + 2 = 6 characters. This is a
    // plain text search, so a tag with attributes is not matched and the first match wins.
    const size_t from = a + tag.size() + 2;
    const size_t b = chunk.find("</" + tag + ">", from);
    return b == std::string::npos ? "" : chunk.substr(from, b - from);
}

// The format goes to snprintf as it stands, so it must have passed plain_f_format first: one
// conversion that takes exactly one double. Anything else, such as %s, would misread the argument.
std::string formatted(const std::string& format, double v) {
    char text[64];
    std::snprintf(text, sizeof text, format.c_str(), v);
    return text;
}

// Shifts give the low byte first on a host of any byte order: 17 goes out as 17, 0, 0, 0.
void put_le32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Adds 36 bytes: the set number, then eight floats of 4 bytes each, copied bit for bit.
// xplane_garbage counts on this size.
void put_record(std::vector<uint8_t>& out, int32_t set, const float (&f)[8]) {
    put_le32(out, static_cast<uint32_t>(set));
    for (float x : f) {
        uint32_t bits;
        std::memcpy(&bits, &x, 4);
        put_le32(out, bits);
    }
}

constexpr float NA = -999.0f;  // X-Plane's unused field

// "%f", "%8f", "%.2f", "%10.3f": the formats the sender knows how to fill.
bool plain_f_format(const std::string& f) {
    // i must end on the last character, an f: in %8.2f the digits and the point move it to index 4
    // of 5 characters. Signs, length letters and text after the f are refused.
    size_t i = 0;
    if (i >= f.size() || f[i++] != '%') return false;
    while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) ++i;
    if (i < f.size() && f[i] == '.') {
        const size_t digits = ++i;
        while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) ++i;
        if (i == digits) return false;
    }
    return i + 1 == f.size() && f[i] == 'f';
}

}  // namespace

// Stops at the first bad chunk with the reason in error; chunks may then hold the ones before it,
// so the list is for use only after true.
bool generic_protocol_load(const std::string& path, std::vector<GenericChunk>* chunks, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    const std::string xml = text.str();
    const std::string output = element(xml, "output");
    chunks->clear();
    for (size_t at = output.find("<chunk>"); at != std::string::npos; at = output.find("<chunk>", at + 1)) {
        const size_t end = output.find("</chunk>", at);
        if (end == std::string::npos) break;
        const std::string chunk = output.substr(at, end - at);
        GenericChunk c;
        c.node = element(chunk, "node");
        c.format = element(chunk, "format");
        const std::string factor = element(chunk, "factor");
        if (!factor.empty()) {
            char* end_of_number = nullptr;
            c.factor = std::strtod(factor.c_str(), &end_of_number);
            if (*end_of_number != '\0' || !std::isfinite(c.factor)) {
                *error = path + ": factor \"" + factor + "\" of " + c.node + " is not a number";
                return false;
            }
        }
        bool known = false;
        // The state is a dummy and the value is dropped; the call only asks whether the name is
        // known.
        property(c.node, FlightState{}, &known);
        if (!known) {
            *error = path + ": the sender does not fly " + c.node;
            return false;
        }
        if (!plain_f_format(c.format)) {
            *error = path + ": format \"" + c.format + "\" of " + c.node + " is not a plain %f";
            return false;
        }
        chunks->push_back(c);
    }
    if (chunks->empty()) {
        *error = path + ": no output chunks";
        return false;
    }
    return true;
}

// Fields stand in the order of the list. known is not looked at, because the loader has refused
// unknown names. A climb of 600 fpm leaves property as 10 fps, and a factor of 60 makes it 600
// again.
std::string generic_line(const std::vector<GenericChunk>& chunks, const FlightState& s) {
    std::string line;
    for (size_t i = 0; i < chunks.size(); ++i) {
        bool known = false;
        if (i > 0) line += ',';
        line += formatted(chunks[i].format, property(chunks[i].node, s, &known) * chunks[i].factor);
    }
    return line + "\n";
}

std::vector<uint8_t> xplane_packet(const FlightState& s) {
    std::vector<uint8_t> p = {'D', 'A', 'T', 'A', '*'};
    const float f = 1.0f;
    auto fl = [](double x) { return static_cast<float>(x); };
    const float speeds[8] = {fl(s.ias_kt), fl(s.ias_kt), fl(s.tas_kt), fl(s.gs_kt), NA, fl(s.ias_kt * 1.15078), NA, NA};
    const float vvi[8] = {fl(s.tas_kt / 661.47), NA, fl(s.vs_fpm), NA, fl(s.load_factor), 0.0f, 0.0f, NA};
    const float atmosphere[8] = {fl(s.baro_inhg - s.alt_ft / 1000.0), fl(s.oat_c), fl(s.oat_c), 0.9f, 661.0f, 40.0f, NA, 32.17f};
    const float pressures[8] = {fl(s.baro_inhg), 0.0f, f, f, f, f, f, f};
    const float attitude[8] = {fl(s.pitch), fl(s.roll), fl(s.heading_true), fl(s.heading_mag()), NA, NA, NA, NA};
    const float paths[8] = {fl(s.aoa), 0.0f, fl(s.heading_true), fl(s.vs_fpm / 101.27 / s.tas_kt * 57.3), NA, NA, NA, fl(s.slip * XPLANE_SLIP_AT_STOP)};
    const float position[8] = {fl(s.lat), fl(s.lon), fl(s.alt_ft), fl(s.alt_ft - 100.0), 0.0f, fl(s.alt_ft), fl(s.lat), fl(s.lon)};
    put_record(p, 3, speeds);
    put_record(p, 4, vvi);
    put_record(p, 6, atmosphere);
    put_record(p, 7, pressures);
    put_record(p, 17, attitude);
    put_record(p, 18, paths);
    put_record(p, 20, position);
    return p;
}

std::vector<uint8_t> generic_garbage(const std::vector<GenericChunk>& chunks, const FlightState& s, int k) {
    std::string line = generic_line(chunks, s);
    switch (k % 5) {
        case 0: line = line.substr(0, line.find(',', line.size() / 2)) + "\n"; break;  // too few fields
        case 1: {  // roll and pitch not numbers, the rest as it was
            // The kept part starts at the second comma, so the field count stays right and only
            // the values are wrong: 1,2,3,4 becomes nan,inf,3,4.
            const size_t second = line.find(',', line.find(',') + 1);
            line = "nan,inf" + line.substr(second);
            break;
        }
        case 2: line = "9999" + line.substr(line.find(',')); break;  // an absurd roll
        case 3: {
            std::vector<uint8_t> junk(64);
            for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<uint8_t>(i * 37 + 11);
            return junk;
        }
        default: line = std::string(3000, '1') + "\n"; break;  // longer than any line of the protocol
    }
    return std::vector<uint8_t>(line.begin(), line.end());
}

std::vector<uint8_t> xplane_garbage(const FlightState& s, int k) {
    std::vector<uint8_t> p = xplane_packet(s);
    switch (k % 5) {
        case 0: p.resize(5 + 20); break;  // not a whole record
        case 1: p[3] = 'B'; break;        // not DATA
        case 2: {                          // roll not a number, pitch absurd
            const float nan = std::numeric_limits<float>::quiet_NaN(), absurd = 500.0f;
            // The record starts at byte 149; after the 4 bytes of the set number come pitch at 153
            // and roll at 157. Size and header stay good, so only a check of the values can catch
            // this packet.
            const size_t attitude = 5 + 4 * 36;  // the fifth record: set 17
            std::memcpy(&p[attitude + 4], &absurd, 4);
            std::memcpy(&p[attitude + 8], &nan, 4);
            break;
        }
        case 3:
            for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i * 53 + 7);
            break;
        // The 257 bytes of the good packet stay in front and zeros fill the rest.
        default: p.resize(8000, 0); break;  // longer than any DATA packet
    }
    return p;
}

}  // namespace flight
