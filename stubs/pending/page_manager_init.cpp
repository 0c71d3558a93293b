// Stand-in until its module lands; a real definition replaces it at link time.
#include <cstdint>

__attribute__((weak)) void page_manager_init() {}
