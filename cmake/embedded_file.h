// A file built into the program (see cmake/embed.cmake).
#pragma once

#include <cstddef>

struct EmbeddedFile {
    const char* name;           // file name without its folder
    const unsigned char* data;  // exactly size bytes (plus a terminating 0)
    size_t size;
};
