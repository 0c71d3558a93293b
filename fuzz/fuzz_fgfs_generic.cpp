// The FlightGear generic-protocol reader with the input as one datagram:
// whatever arrives, every value it takes is finite and inside its range, and
// a refused line takes nothing.
#include "fuzz/flight_frame_check.h"
#include "host/flight_sources/fgfs_generic.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // In a buffer of its exact size, so a read past the end is reported.
    const std::vector<char> datagram(data, data + size);
    FlightFrame f;
    const FgfsResult r = fgfs_generic_parse(datagram.data(), datagram.size(), f);
    check_flight_frame(r == FgfsResult::Ok, f);
    double x = 0;
    plain_decimal(datagram.data(), datagram.size(), &x);
    return 0;
}
