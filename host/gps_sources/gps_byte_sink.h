// Room for the bytes one GPS source hands over in one frame tick: a span the
// source fills from the front, whole sentences at a time where it has them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct GpsByteSink {
    uint8_t* data = nullptr;
    size_t room = 0;  // bytes the span holds
    size_t used = 0;

    size_t free() const { return room - used; }
    // All n bytes or none.
    bool put(const void* bytes, size_t n) {
        if (n > free()) return false;
        std::memcpy(data + used, bytes, n);
        used += n;
        return true;
    }
};
