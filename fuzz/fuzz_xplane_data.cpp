// The X-Plane DATA packet reader with the input as one datagram: whatever
// arrives, every value it takes is finite and inside its range, and a refused
// packet takes nothing.
#include "host/xplane_data.h"

#include <cmath>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> datagram(data, data + size);
    FlightFrame f;
    const XplaneResult r = xplane_data_parse(datagram.data(), datagram.size(), f);
    if (r != XplaneResult::Ok && f.present != 0)
        __builtin_trap();
    for (int v = 0; v < FV_COUNT; ++v) {
        if (!f.has(static_cast<FlightValue>(v)))
            continue;
        FlightFrame check;
        if (!std::isfinite(f.value[v]) || !check.set_checked(static_cast<FlightValue>(v), f.value[v]))
            __builtin_trap();
    }
    return 0;
}
