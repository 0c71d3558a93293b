// The packets a flight simulator sends, made from a flight state: FlightGear's
// generic protocol line as a protocol file (zr40sim.xml) describes it, and
// X-Plane's DATA packet with the data sets the simulator reads. Written from
// the public descriptions of both formats.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/flight_sender/flight_script.h"

namespace flight {

// One <chunk> of a generic protocol file: the property it sends, its printf
// format (a plain %f form) and its factor.
struct GenericChunk {
    std::string node;
    std::string format;
    double factor = 1.0;
};

// The output chunks of a protocol file, in order. False with a reason when
// the file cannot be read, has no chunk, or a chunk whose property this
// sender does not fly or whose format is not a plain %f.
bool generic_protocol_load(const std::string& path, std::vector<GenericChunk>* chunks, std::string* error);

// One generic protocol line ("v1,v2,...\n").
std::string generic_line(const std::vector<GenericChunk>& chunks, const FlightState& s);

// One DATA packet with sets 3, 4, 6, 7, 17, 18 and 20.
std::vector<uint8_t> xplane_packet(const FlightState& s);

// Damaged packets for the robustness runs, the k-th of a fixed set of kinds:
// wrong sizes, wrong headers, not-a-number and absurd values, binary junk.
std::vector<uint8_t> generic_garbage(const std::vector<GenericChunk>& chunks, const FlightState& s, int k);
std::vector<uint8_t> xplane_garbage(const FlightState& s, int k);

}  // namespace flight
