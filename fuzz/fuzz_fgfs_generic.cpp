// The FlightGear generic-protocol reader with the input as one datagram:
// whatever arrives, every value it takes is finite and inside its range, and
// a refused line takes nothing.
#include "host/fgfs_generic.h"

#include <cmath>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // In a buffer of its exact size, so a read past the end is reported.
    const std::vector<char> datagram(data, data + size);
    FlightFrame f;
    const FgfsResult r = fgfs_generic_parse(datagram.data(), datagram.size(), f);
    if (r != FgfsResult::Ok && f.present != 0)
        __builtin_trap();
    for (int v = 0; v < FV_COUNT; ++v) {
        if (!f.has(static_cast<FlightValue>(v)))
            continue;
        FlightFrame check;
        if (!std::isfinite(f.value[v]) || !check.set_checked(static_cast<FlightValue>(v), f.value[v]))
            __builtin_trap();
    }
    if (f.present >> FV_COUNT)
        __builtin_trap();
    double x = 0;
    plain_decimal(datagram.data(), datagram.size(), &x);
    return 0;
}
