// The bits of one value as a value of another type of the same size:
// std::bit_cast, which the C++ library of the web page's compiler (libc++ 13)
// does not have yet. Both compilers give the builtin it is made of.
#pragma once

#include <type_traits>

template <class To, class From>
constexpr To bit_cast_of(const From& from) {
    static_assert(sizeof(To) == sizeof(From), "the two types have the same size");
    static_assert(std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>, "plain values only");
    return __builtin_bit_cast(To, from);
}
