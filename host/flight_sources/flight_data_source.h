// A flight simulator driving the instrument's sensors: FlightGear's generic
// protocol (fgfs_generic) or X-Plane's DATA packets (xplane_data) on a UDP
// port. Each frame tick drains the datagrams that have arrived (a bounded
// number), keeps those from 127.0.0.1 or the named peer that parse,
// and hands their values to the device layer (device/flight_input), where the
// simulated devices read them. The simulator's pressure setting, when it
// changes, becomes the instrument's; its position reaches the serial GPS
// input through host/gps_sources/flight_nmea.
//
// Untrusted input: fixed-size parsing, every value range-checked, packets
// from anyone else dropped, by a kernel socket filter before they take room
// in the socket's queue (so a flood from another address cannot crowd the
// simulator's out) and again on receipt. No packet for a second: the sensors
// read as failed (the device layer's own freshness) and the host says so
// once; when packets come back it says that too.
#pragma once

#include <cstdint>
#include <string>

enum class FlightDataKind : uint8_t { None, FlightGear, XPlane };

constexpr uint16_t FGFS_DEFAULT_PORT = 5505;
constexpr uint16_t XPLANE_DEFAULT_PORT = 49005;
constexpr uint64_t FLIGHT_DATA_LOSS_MS = 1000;
constexpr uint64_t FLIGHT_DATA_RETRY_MS = 3000;
constexpr int FLIGHT_DATA_PACKETS_PER_TICK = 32;

struct FlightDataSettings {
    FlightDataKind kind = FlightDataKind::None;
    uint16_t port = 0;
    uint32_t peer_addr = 0;  // IPv4, host byte order; 0: loopback senders only
};

// --flight-data fgfs[:PORT] | xplane[:PORT] and --flight-data-peer ADDR;
// either may be null. False with a readable reason.
bool flight_data_parse(const char* value, const char* peer, FlightDataSettings* out, std::string* error);

// Binds the port (127.0.0.1, or every interface when a peer off this machine
// is named) and says what the run listens for. A port that cannot be bound
// is reported and tried again every FLIGHT_DATA_RETRY_MS.
void flight_data_open(const FlightDataSettings& settings, uint64_t now_ms);
// Each frame tick, before the instrument reads its sensors.
void flight_data_poll(uint64_t now_ms);
void flight_data_close();
FlightDataKind flight_data_kind();

struct FlightDataStats {
    uint64_t packets = 0;   // accepted
    uint64_t refused = 0;   // not the protocol, wrong size
    uint64_t foreign = 0;   // from another sender
    uint64_t oversize = 0;  // longer than any packet of the protocol
};
FlightDataStats flight_data_stats();
// The kernel filters the socket by the senders' addresses.
bool flight_data_senders_filtered();
