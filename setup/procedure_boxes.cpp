#include "setup/procedure_boxes.h"

#include <cstdlib>

#include "util/format.h"

void procedure_value(const char* text, Pixel colour, int32_t style)
{
    value_box_set_value(text[0] != '\0' ? text : " ", style, colour);
}

void procedure_arrows(bool decrease, bool increase)
{
    value_box_show_decrease(decrease);
    value_box_show_increase(increase);
}

void procedure_messages(const char* a, const char* b, const char* c, Pixel colour)
{
    message_box_set(a, b, c, colour);
}

void write_signed_tenths(char* out, size_t size, int32_t v)
{
    // In 64 bits: the magnitude of the lowest int32_t does not fit in 32.
    const int64_t m = std::llabs(int64_t{v});
    format_into(out, size, "%s%d.%d", v > 0 ? "+" : (v < 0 ? "-" : ""), static_cast<int32_t>(m / 10),
                static_cast<int32_t>(m % 10));
}
