// X-Plane's UDP data output ("Data Output" screen, "Send network data
// output"): a datagram of the five bytes "DATA" and one more, then records
// of 36 bytes, each a little-endian 32-bit data-set index and eight
// little-endian 32-bit floats. The sets read here, by X-Plane's data-set
// table:
//   3  speeds: [0] indicated airspeed kt, [2] true airspeed kt, [3] ground speed kt
//   4  Mach, VVI, g-load: [2] vertical speed fpm, [4] normal load factor g
//   6  atmosphere, aircraft: [1] outside air temperature C
//   7  system pressures: [0] altimeter setting inHg
//   17 pitch, roll, headings: [0] pitch, [1] roll, [2] true heading, [3] magnetic heading
//   18 angle of attack, sideslip, paths: [0] alpha, [2] flight-path heading (track), [7] slip ball, degrees
//      (its stop at 8 degrees mapped onto the instrument's, FLIGHT_SLIP_AT_STOP)
//   20 latitude, longitude, altitude: [0] lat, [1] lon, [2] altitude ft MSL,
//      [5] indicated altitude ft (on the simulator's altimeter setting)
// Other sets are skipped. X-Plane writes -999 into the fields a set leaves
// unused; that, a NaN, an infinity or a value outside its range is missing.
// The pressure altitude is the indicated altitude taken back to 29.92 inches
// with set 7's setting (as it is, without set 7).
#pragma once

#include <cstddef>
#include <cstdint>

#include "device/flight_input.h"

constexpr size_t XPLANE_HEADER = 5;
constexpr size_t XPLANE_RECORD = 36;
constexpr size_t XPLANE_DATAGRAM_MAX = XPLANE_HEADER + 160 * XPLANE_RECORD;

enum class XplaneResult : uint8_t {
    Ok,       // the records' values are in the frame (possibly none of the sets above)
    NotData,  // shorter than the header, or not "DATA"
    BadSize,  // not a whole number of records, or too long
};

XplaneResult xplane_data_parse(const uint8_t* data, size_t length, FlightFrame& out);
