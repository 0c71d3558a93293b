#include "util/format.h"

#include <cmath>
#include <cstring>

namespace {

// Every conversion is built in a local buffer of this size: a sign, 32 binary
// digits, or a sign, ten integer digits, a point and eleven decimals.
constexpr int CONVERSION_BUFFER = 48;
// Smallest digit counts (integer precision) beyond this are clamped so the
// conversion stays in its buffer; no instrument text asks for more than 8.
constexpr int MAX_INT_PRECISION = 32;
// Decimals the fixed-point tables cover.
constexpr int MAX_DECIMALS = 11;
// A width or precision written in the format saturates here: the output buffer
// is always smaller, so a larger number only fills the buffer sooner.
constexpr int32_t MAX_WIDTH = 1000000;

// Power-of-ten and rounding factors for 0..11 decimals.
constexpr double DECIMAL_SCALE[MAX_DECIMALS + 1] = {
    1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
};
constexpr double DECIMAL_ROUNDING[MAX_DECIMALS + 1] = {
    0.5, 0.05, 0.005, 0.0005, 5e-5, 5e-6, 5e-7, 5e-8, 5e-9, 5e-10, 5e-11, 5e-12,
};

// The one digit writer: value in base 2..16, at least min_digits digits
// (zeros in front), higher digits first. Returns the number of characters.
int write_digits(char* dst, uint64_t value, uint32_t base, int min_digits, bool upper)
{
    const char* letters = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char reversed[64];
    int n = 0;
    do {
        reversed[n++] = letters[value % base];
        value /= base;
    } while (value != 0 && n < 64);
    while (n < min_digits && n < 64)
        reversed[n++] = '0';
    for (int i = 0; i < n; ++i)
        dst[i] = reversed[n - 1 - i];
    return n;
}

// The output side: at most cap characters, then the cut flag.
struct Output {
    char* buffer;
    size_t cap;
    size_t pos = 0;
    bool cut = false;

    void put_raw(char c)
    {
        if (cut)
            return;
        if (pos >= cap) {
            cut = true;
            return;
        }
        buffer[pos++] = c;
    }
    // A line feed goes out as CR LF, both counted against the size.
    void put(char c)
    {
        if (c == '\n')
            put_raw('\r');
        put_raw(c);
    }
};

// Arguments from a C argument list. Integers are 32-bit, reals double.
struct VaArgs {
    va_list* ap;
    int32_t next_int() { return va_arg(*ap, int32_t); }
    double next_real() { return va_arg(*ap, double); }
    const char* next_text() { return va_arg(*ap, const char*); }
    const void* next_pointer() { return va_arg(*ap, const void*); }
};

// Arguments from an array; each read converts to the kind asked for.
struct ArrayArgs {
    const FormatArg* args;
    size_t count;
    size_t index = 0;

    const FormatArg* next()
    {
        if (args == nullptr || index >= count)
            return nullptr;
        return &args[index++];
    }
    int32_t next_int()
    {
        const FormatArg* a = next();
        if (a == nullptr)
            return 0;
        if (a->kind == FormatArg::Kind::Int)
            return a->i;
        if (a->kind == FormatArg::Kind::Real) {
            if (!(a->r > -2147483648.0))  // also NaN
                return a->r != a->r ? 0 : INT32_MIN;
            if (a->r >= 2147483647.0)
                return INT32_MAX;
            return static_cast<int32_t>(a->r);
        }
        return 0;
    }
    double next_real()
    {
        const FormatArg* a = next();
        if (a == nullptr)
            return 0.0;
        if (a->kind == FormatArg::Kind::Real)
            return a->r;
        if (a->kind == FormatArg::Kind::Int)
            return a->i;
        return 0.0;
    }
    const char* next_text()
    {
        const FormatArg* a = next();
        return (a != nullptr && a->kind == FormatArg::Kind::Text) ? a->s : nullptr;
    }
    const void* next_pointer()
    {
        const FormatArg* a = next();
        if (a == nullptr)
            return nullptr;
        if (a->kind == FormatArg::Kind::Pointer)
            return a->p;
        if (a->kind == FormatArg::Kind::Text)
            return a->s;
        return nullptr;
    }
};

struct Conversion {
    bool left = false;    // "-"
    bool centre = false;  // "="
    bool plus = false;    // "+"
    bool zero = false;    // "0"
    int32_t width = 0;
    bool has_precision = false;
    int32_t precision = 0;
    bool is_long = false; // "l"
    char pointer_size = 0; // 'F', 'N' or 0
};

int32_t read_decimal(const char*& f)
{
    int32_t n = 0;
    while (*f >= '0' && *f <= '9') {
        if (n < MAX_WIDTH)
            n = n * 10 + (*f - '0');
        ++f;
    }
    return n > MAX_WIDTH ? MAX_WIDTH : n;
}

// Writes a converted text of len characters with its padding.
void emit_padded(Output& out, const Conversion& cv, const char* text, size_t len)
{
    size_t pad = 0;
    if (cv.width > 0 && static_cast<size_t>(cv.width) > len)
        pad = static_cast<size_t>(cv.width) - len;
    size_t left_pad = pad;
    size_t right_pad = 0;
    if (cv.centre) {
        // The odd pad character goes to the left, or to the right with "-".
        left_pad = cv.left ? pad / 2 : (pad + 1) / 2;
        right_pad = pad - left_pad;
    } else if (cv.left) {
        left_pad = 0;
        right_pad = pad;
    }
    const char pad_char = cv.zero ? '0' : ' ';
    for (size_t i = 0; i < left_pad && !out.cut; ++i)
        out.put_raw(pad_char);
    for (size_t i = 0; i < len && !out.cut; ++i)
        out.put(text[i]);
    for (size_t i = 0; i < right_pad && !out.cut; ++i)
        out.put_raw(pad_char);
}

// Fixed-point decimal of a double: sign, integer part, point and exactly
// `decimals` digits. Values whose integer part does not fit 32 bits show
// 4294967295 (with zero decimals); infinity and NaN show "---".
int format_fixed(char* dst, double v, int decimals, bool plus)
{
    if (!std::isfinite(v)) {
        std::memcpy(dst, "---", 3);
        return 3;
    }
    int n = 0;
    if (v < 0.0)
        dst[n++] = '-';
    else if (plus)
        dst[n++] = '+';
    const double magnitude = std::fabs(v) + DECIMAL_ROUNDING[decimals];
    uint32_t integer_part = 0xFFFFFFFFu;
    uint64_t fraction_digits = 0;
    if (magnitude < 4294967296.0) {
        integer_part = static_cast<uint32_t>(magnitude);
        const double fraction = magnitude - static_cast<double>(integer_part);
        const double scaled = fraction * DECIMAL_SCALE[decimals];
        fraction_digits = static_cast<uint64_t>(scaled);
        const uint64_t limit = static_cast<uint64_t>(DECIMAL_SCALE[decimals]);
        if (fraction_digits >= limit)
            fraction_digits = limit - 1;
    }
    n += write_digits(dst + n, integer_part, 10, 1, false);
    if (decimals > 0) {
        dst[n++] = '.';
        n += write_digits(dst + n, fraction_digits, 10, decimals, false);
    }
    return n;
}

template <typename Args>
int32_t format_core(char* buffer, size_t size, const char* format, Args& args)
{
    if (buffer == nullptr || size == 0)
        return -1;
    Output out{buffer, size - 1};
    const char* f = format != nullptr ? format : "";

    while (*f != '\0' && !out.cut) {
        const char c = *f++;
        if (c != '%') {
            out.put(c);
            continue;
        }
        Conversion cv;
        // Flags, each at most once and in this order.
        if (*f == '-') { cv.left = true; ++f; }
        if (*f == '=') { cv.centre = true; ++f; }
        if (*f == '+') { cv.plus = true; ++f; }
        if (*f == '0') { cv.zero = true; ++f; }
        if (*f == '*') {
            ++f;
            const int32_t w = args.next_int();
            cv.width = w < 0 ? 0 : (w > MAX_WIDTH ? MAX_WIDTH : w);
        } else {
            cv.width = read_decimal(f);
        }
        if (*f == '.') {
            ++f;
            if (*f == '*') {
                ++f;
                const int32_t p = args.next_int();
                cv.has_precision = p >= 0; // a negative precision counts as none
                cv.precision = p < 0 ? 0 : (p > MAX_WIDTH ? MAX_WIDTH : p);
            } else {
                cv.has_precision = true;
                cv.precision = read_decimal(f);
            }
        }
        if (*f == 'l') { cv.is_long = true; ++f; }
        if ((*f == 'F' || *f == 'N') && (f[1] == 'p' || f[1] == 'P')) {
            cv.pointer_size = *f;
            ++f;
        }
        const char conv = *f;
        if (conv == '\0')
            break; // a lone "%" at the end of the format writes nothing
        ++f;

        char tmp[CONVERSION_BUFFER];
        int len = 0;
        const int int_digits = cv.has_precision
            ? (cv.precision > MAX_INT_PRECISION ? MAX_INT_PRECISION : cv.precision)
            : 1;
        switch (conv) {
        case 'd': {
            const int32_t v = args.next_int();
            // The magnitude as unsigned, so INT32_MIN is 2147483648.
            const uint32_t magnitude = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
            if (v < 0)
                tmp[len++] = '-';
            else if (cv.plus)
                tmp[len++] = '+';
            len += write_digits(tmp + len, magnitude, 10, int_digits, false);
            emit_padded(out, cv, tmp, static_cast<size_t>(len));
            break;
        }
        case 'u': case 'o': case 'x': case 'X': case 'b': {
            const int32_t v = args.next_int();
            // Without "l" a negative argument is a 16-bit quantity (-1 is 0xFFFF).
            const uint32_t u = (!cv.is_long && v < 0) ? (static_cast<uint32_t>(v) & 0xFFFFu)
                                                      : static_cast<uint32_t>(v);
            const uint32_t base = conv == 'u' ? 10 : conv == 'o' ? 8 : conv == 'b' ? 2 : 16;
            len = write_digits(tmp, u, base, int_digits, conv == 'X');
            emit_padded(out, cv, tmp, static_cast<size_t>(len));
            break;
        }
        case 'c':
            tmp[0] = static_cast<char>(args.next_int());
            emit_padded(out, cv, tmp, 1);
            break;
        case 's': {
            const char* text = args.next_text();
            size_t n = 0;
            const size_t limit = cv.has_precision ? static_cast<size_t>(cv.precision) : SIZE_MAX;
            if (text != nullptr) {
                if (cv.is_long) {
                    // Length-prefixed text: the first byte is the length.
                    n = static_cast<uint8_t>(text[0]);
                    ++text;
                    if (n > limit)
                        n = limit;
                } else {
                    while (n < limit && text[n] != '\0')
                        ++n;
                }
            }
            emit_padded(out, cv, text != nullptr ? text : "", n);
            break;
        }
        case 'e': case 'f': case 'g': {
            int decimals = cv.has_precision ? cv.precision : 6;
            if (decimals > MAX_DECIMALS)
                decimals = MAX_DECIMALS;
            len = format_fixed(tmp, args.next_real(), decimals, cv.plus);
            emit_padded(out, cv, tmp, static_cast<size_t>(len));
            break;
        }
        case 'p': case 'P': {
            const uint32_t v = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(args.next_pointer()));
            const bool upper = conv == 'P';
            if (cv.pointer_size == 'N') {
                len = write_digits(tmp, v, 16, 4, upper);
            } else {
                // Segment and offset: the upper and lower 16 bits.
                len = write_digits(tmp, v >> 16, 16, 4, upper);
                tmp[len++] = ':';
                len += write_digits(tmp + len, v & 0xFFFFu, 16, 4, upper);
            }
            emit_padded(out, cv, tmp, static_cast<size_t>(len));
            break;
        }
        case ' ':
            for (int32_t i = 0; i < cv.width && !out.cut; ++i)
                out.put_raw(' ');
            break;
        default:
            tmp[0] = conv; // "%%" and any unknown character stand for themselves
            emit_padded(out, cv, tmp, 1);
            break;
        }
    }
    buffer[out.pos] = '\0';
    return out.cut ? 1 : 0;
}

} // namespace

int32_t text_length(const char* text)
{
    if (text == nullptr)
        return 0;
    int32_t n = 0;
    while (text[n] != '\0' && n < INT32_MAX)
        ++n;
    return n;
}

void append_int(int32_t value, char*& cursor)
{
    if (cursor == nullptr)
        return;
    if (value == 0) {
        cursor[0] = '0';
        cursor[1] = '\0';
        cursor += 1; // stops on the NUL
        return;
    }
    const uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    if (value < 0)
        *cursor++ = '-';
    cursor += write_digits(cursor, magnitude, 10, 1, false);
}

int32_t int_to_text(int32_t value, char* buffer, int32_t size)
{
    if (buffer == nullptr)
        return -1;
    char tmp[16];
    int n = 0;
    const uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    if (value < 0)
        tmp[n++] = '-';
    n += write_digits(tmp + n, magnitude, 10, 1, false);
    // Refuses a buffer without a spare byte beyond the text and its NUL.
    if (size <= n + 1)
        return -1;
    std::memcpy(buffer, tmp, static_cast<size_t>(n));
    buffer[n] = '\0';
    return n;
}

void append_hex(uint32_t value, int32_t n, char*& cursor)
{
    if (cursor == nullptr || n <= 0)
        return;
    static const char digits[] = "0123456789ABCDEF";
    for (int32_t i = n - 1; i >= 0; --i) {
        const uint32_t byte = i < 4 ? (value >> (8 * i)) & 0xFFu : 0u;
        *cursor++ = digits[byte >> 4];
        *cursor++ = digits[byte & 0xFu];
    }
}

void write_hex(uint32_t value, int32_t n, char* buffer)
{
    char* cursor = buffer;
    append_hex(value, n, cursor);
}

bool parse_hex(const char* text, uint32_t& out)
{
    out = 0;
    if (text == nullptr)
        return false;
    for (; *text != '\0'; ++text) {
        const char c = *text;
        uint32_t d;
        if (c >= '0' && c <= '9')
            d = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            d = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            d = static_cast<uint32_t>(c - 'A' + 10);
        else
            return false;
        out = (out << 4) | d;
    }
    return true;
}

int32_t format_text(char* buffer, size_t size, const char* format, va_list args)
{
    va_list ap;
    va_copy(ap, args);
    VaArgs reader{&ap};
    const int32_t result = format_core(buffer, size, format, reader);
    va_end(ap);
    return result;
}

int32_t format_into(char* buffer, size_t size, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    const int32_t result = format_text(buffer, size, format, ap);
    va_end(ap);
    return result;
}

int32_t format_args(char* buffer, size_t size, const char* format,
                    const FormatArg* args, size_t count)
{
    ArrayArgs reader{args, count};
    return format_core(buffer, size, format, reader);
}
