// zrlink-sim: the link module played on this machine. The pieces the
// program is made of: the UDP endpoint, the sources of what the module sends,
// and the printer of what the instrument sends back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/zrlink_sim/gdl90_encode.h"

namespace zrsim {

using gdl90enc::Bytes;

// Sends one datagram to the instrument; counts what went out.
class Sender {
public:
    virtual ~Sender() = default;
    virtual void send(const Bytes& datagram) = 0;
    // A message (identifier through CRC) framed into its own datagram.
    void send_message(const Bytes& message) { send(gdl90enc::frame(message)); }
};

// The own aircraft's simulated flight: a straight line at constant speed,
// track and vertical speed from the start position.
struct Ownship {
    double lat_deg = 35.0433;    // start: near Albuquerque
    double lon_deg = -106.6129;
    double alt_ft = 6500.0;
    double track_deg = 90.0;
    double speed_kt = 120.0;
    double vs_fpm = 0.0;
    uint32_t address = 0xC0FFEE;
    // Position after t seconds.
    void at(double t, double* lat, double* lon, double* alt) const;
};

// Everything the options choose.
struct SimOptions {
    std::string bind_addr = "127.0.0.1";     // where the module listens
    uint16_t port = 4001;
    std::string instrument_addr = "127.0.0.1";
    uint16_t instrument_port = 4000;
    double seconds = 0.0;                    // 0: until interrupted
    bool heartbeat = true;
    bool ownship_report = true;
    bool link_gps = true;
    double ownship_rate_hz = 1.0;
    Ownship ownship;
    int traffic_count = 10;
    double traffic_rate_hz = 1.0;            // reports per second per aircraft
    double traffic_range_nm = 15.0;          // aircraft start within this distance
    std::string replay_file;
    double replay_rate_hz = 10.0;            // frames per second of a replay
    bool replay_loop = false;
    std::string squitter_file;               // raw 1090 MHz frames, hex (see squitter source)
    double squitter_rate_hz = 10.0;
    bool print = true;                       // print what the instrument sends
    bool print_sent = false;                 // also print every message sent
};

// A source of messages. step() is called often (about every millisecond)
// with the seconds since the start; a source sends whatever has come due.
class Source {
public:
    virtual ~Source() = default;
    virtual void step(double t, Sender& out) = 0;
    // A one-line description for the start-up banner.
    virtual std::string describe() const = 0;
    // False once the source has nothing more to send (a replay at its end).
    virtual bool active() const { return true; }
};

// The sources the options ask for. New kinds of traffic go here.
std::unique_ptr<Source> make_status_source(const SimOptions& o);   // heartbeat, ownship, link GPS
std::unique_ptr<Source> make_traffic_source(const SimOptions& o);  // N moving aircraft
// A capture file: either the raw byte stream (binary), or text with one frame
// per line in hex (lines starting with 7E go out as they are; other lines are
// a message without its CRC, which is added). '#' starts a comment.
std::unique_ptr<Source> make_replay_source(const SimOptions& o, std::string* error);
// Raw 1090 MHz extended squitters from a file of hex frames, sent as
// identifier 33 (112 bits) or 32 (56 bits). Returns nullptr with *error set
// when the file cannot be used; returns nullptr with an empty error when this
// build has no squitter source.
std::unique_ptr<Source> make_squitter_source(const SimOptions& o, std::string* error);

// Deframes and prints what the instrument sends.
class InstrumentPrinter {
public:
    explicit InstrumentPrinter(bool print) : print_(print) {}
    void datagram(double t, const uint8_t* data, size_t n);
    // One decoded message (identifier through CRC) as one readable line.
    static std::string describe(const Bytes& message);
    void summary() const;
    uint64_t messages() const { return messages_; }

private:
    bool print_;
    bool in_frame_ = false;
    bool escape_ = false;
    Bytes frame_;
    uint64_t messages_ = 0, bad_crc_ = 0;
    uint64_t attitude_ = 0, instrument_ = 0, identification_ = 0, device_info_ = 0, other_ = 0;
    void message(double t, const Bytes& m);
};

// Reads a file of hex lines; each line gives bytes, '#' starts a comment.
bool read_hex_lines(const std::string& path, std::vector<Bytes>* lines, std::string* error);

}  // namespace zrsim
