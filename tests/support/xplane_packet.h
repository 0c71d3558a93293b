// An X-Plane DATA packet built from its public description: "DATA", one more
// byte, then per data set a little-endian 32-bit index and eight
// little-endian floats, -999 in the fields a set leaves unused.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

struct XplanePacket {
    std::vector<uint8_t> bytes{'D', 'A', 'T', 'A', '*'};

    // Fields given are the set's first ones; the rest are -999.
    XplanePacket& record(int32_t set, std::vector<float> fields) {
        fields.resize(8, -999.0f);
        put(static_cast<uint32_t>(set));
        for (float x : fields) {
            uint32_t b;
            std::memcpy(&b, &x, 4);
            put(b);
        }
        return *this;
    }

private:
    void put(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
};
