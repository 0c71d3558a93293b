// The instrument's own bounded text formatter and the small number writers.
//
// Texts are plain 8-bit strings ended by a NUL. A text cursor is a pointer
// into a character buffer that each writer moves past what it wrote; the
// cursor writers do not know the buffer's size, so callers give them room
// (a 32-bit decimal needs at most 11 characters and a NUL).
//
// format_text / format_into never write past `size` bytes, whatever the format
// and the arguments, and use no heap. Conversions:
//   %[-][=][+][0][width|*][.precision|*][l][F|N]conv
//   d signed, u unsigned, o octal, x/X hex, b binary, c character, s text
//   ("%ls": the argument points to a length-prefixed text), e/f/g fixed-point
//   decimal, p/P pointer as hhhh:hhhh ("N": the value alone), ' ' the width's
//   number of blanks; any other character stands for itself ("%%" gives "%").
// Every line feed is written as CR LF. Without "l", a negative argument of
// u/o/x/X/b is taken as a 16-bit quantity (-1 gives ffff).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// Number of characters before the NUL; 0 for a null pointer.
int32_t text_length(const char* text);

// Decimal text of value at the cursor, "-" first when negative; no NUL,
// except that 0 is written as "0" followed by a NUL (the cursor stops on the
// NUL). Nothing when the cursor is null.
void append_int(int32_t value, char*& cursor);

// Decimal text with a NUL into buffer; returns its length, or -1 without
// writing when size <= digits + sign + 1.
int32_t int_to_text(int32_t value, char* buffer, int32_t size);

// 2*n upper-case hexadecimal digits of value, most significant first, at the
// cursor; no NUL. Nothing when the cursor is null or n <= 0. Bytes above the
// fourth are written as "00".
void append_hex(uint32_t value, int32_t n, char*& cursor);

// The same into buffer (2*n characters, no NUL).
void write_hex(uint32_t value, int32_t n, char* buffer);

// Accumulates the hexadecimal digits of text into out (4 bits per digit, first
// digit most significant; out starts at 0). Returns true when the text ends
// without an invalid character; on the first non-hexadecimal character it stops
// and returns false with out holding the digits before it. A null text gives
// false and 0.
bool parse_hex(const char* text, uint32_t& out);

// Formats into buffer (at most size - 1 characters and a NUL). Returns -1 when
// size is 0 or buffer is null (nothing written), 1 when the output was cut at
// the buffer's end, 0 otherwise.
int32_t format_text(char* buffer, size_t size, const char* format, va_list args);
int32_t format_into(char* buffer, size_t size, const char* format, ...);

// One argument for format_args: the same formatter fed from an array instead
// of a C argument list, so that a caller that builds its arguments at run time
// (the fuzzer, a test table) cannot mismatch their types. A conversion takes
// the next element and reads it as the kind it needs (an integer from a real
// value is truncated; a text from a number is empty). Missing arguments read as
// 0 or an empty text.
struct FormatArg {
    enum class Kind : uint8_t { Int, Real, Text, Pointer };
    Kind kind = Kind::Int;
    int32_t i = 0;
    double r = 0.0;
    const char* s = nullptr;
    const void* p = nullptr;

    static FormatArg of(int32_t v) { FormatArg a; a.kind = Kind::Int; a.i = v; return a; }
    static FormatArg of(double v) { FormatArg a; a.kind = Kind::Real; a.r = v; return a; }
    static FormatArg of(const char* v) { FormatArg a; a.kind = Kind::Text; a.s = v; return a; }
    static FormatArg of_pointer(const void* v) { FormatArg a; a.kind = Kind::Pointer; a.p = v; return a; }
};
int32_t format_args(char* buffer, size_t size, const char* format,
                    const FormatArg* args, size_t count);
