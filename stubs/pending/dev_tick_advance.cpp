// Stand-in until its module lands; a real definition replaces it at link time.
#include <cstdint>

namespace { uint32_t s_ticks = 0; }
__attribute__((weak)) void dev_tick_advance(uint32_t units) { s_ticks += units; }
__attribute__((weak)) uint32_t dev_ticks() { return s_ticks; }
