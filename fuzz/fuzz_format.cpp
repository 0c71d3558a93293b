// The bounded text formatter and the number writers with a format string and
// arguments made from the input bytes. The output buffer has exactly the size
// the formatter is given, so AddressSanitizer reports any write past it.
//
// Input: [buffer size byte] [format length byte] [format ...] [arguments: a
// kind byte and 8 value bytes each].
#include "util/format.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

double real_from(const uint8_t* p)
{
    double d;
    std::memcpy(&d, p, sizeof d);
    return d;
}

int32_t int_from(const uint8_t* p)
{
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t out_size = data[0];
    size_t format_len = data[1];
    data += 2;
    size -= 2;
    if (format_len > size)
        format_len = size;
    std::vector<char> format(data, data + format_len);
    format.push_back('\0');
    data += format_len;
    size -= format_len;

    // Texts the arguments may point at: the remaining bytes as one text (a
    // length-prefixed "%ls" reads at most 256 bytes of it), NUL-terminated.
    std::vector<char> text(data, data + size);
    text.resize(text.size() + 257, '\0');

    FormatArg args[16];
    size_t count = 0;
    for (size_t pos = 0; pos + 9 <= size && count < 16; pos += 9) {
        const uint8_t kind = data[pos] & 3;
        const uint8_t* v = data + pos + 1;
        switch (kind) {
        case 0: args[count++] = FormatArg::of(int_from(v)); break;
        case 1: args[count++] = FormatArg::of(real_from(v)); break;
        case 2: args[count++] = FormatArg::of(text.data() + (v[0] % (size + 1))); break;
        default: args[count++] = FormatArg::of_pointer(reinterpret_cast<const void*>(static_cast<uintptr_t>(int_from(v)))); break;
        }
    }

    std::vector<char> out(out_size);
    const int32_t r = format_args(out.empty() ? nullptr : out.data(), out_size, format.data(), args, count);
    if (out_size == 0) {
        if (r != -1)
            __builtin_trap();
    } else {
        if (r != 0 && r != 1)
            __builtin_trap();
        if (std::memchr(out.data(), '\0', out_size) == nullptr)
            __builtin_trap(); // always NUL-terminated within the buffer
    }

    // The number writers on the same bytes.
    uint32_t hex = 0;
    parse_hex(format.data(), hex);
    if (count > 0) {
        const int32_t v = args[0].i;
        char digits[12];
        char* cursor = digits;
        append_int(v, cursor);
        if (cursor - digits > 11)
            __builtin_trap();
        std::vector<char> small(out_size % 13);
        const int32_t n = int_to_text(v, small.empty() ? nullptr : small.data(), static_cast<int32_t>(small.size()));
        if (n >= static_cast<int32_t>(small.size()) && n != -1)
            __builtin_trap();
        char hexbuf[2 * 6];
        write_hex(static_cast<uint32_t>(v), static_cast<int32_t>(out_size % 7), hexbuf);
    }
    return 0;
}
