// Stand-in until its module lands; a real definition replaces it at link time.
#include <cstdint>

__attribute__((weak)) float dev_pressure_alt() { return 0.0f; }
