// The X-Plane DATA packet reader with the input as one datagram: whatever
// arrives, every value it takes is finite and inside its range, and a refused
// packet takes nothing.
#include "fuzz/flight_frame_check.h"
#include "host/flight_sources/xplane_data.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> datagram(data, data + size);
    FlightFrame f;
    const XplaneResult r = xplane_data_parse(datagram.data(), datagram.size(), f);
    check_flight_frame(r == XplaneResult::Ok, f);
    return 0;
}
