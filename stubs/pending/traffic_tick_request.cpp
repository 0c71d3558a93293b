// Stand-in until its module lands; a real definition replaces it at link time.
#include <cstdint>

__attribute__((weak)) void traffic_tick_request() {}
