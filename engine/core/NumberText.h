#pragma once
// Numbers as text for the files the game writes: the shortest text that reads back to exactly
// the same value. std::to_chars does this where the C++ library has it for floating point; the
// browser build's library (libc++ 13) does not, so there the precision grows until the text
// round-trips.

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace engine {

// Writes into buf (32 characters are always enough) and returns the text; no terminator.
inline std::string_view ShortestText(double v, char (&buf)[32]) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return {buf, static_cast<size_t>(r.ptr - buf)};
#else
    int n = 0;
    for (int precision = 1; precision <= 17; ++precision) {
        n = std::snprintf(buf, sizeof buf, "%.*g", precision, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    return {buf, static_cast<size_t>(n)};
#endif
}

inline std::string_view ShortestText(float v, char (&buf)[32]) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return {buf, static_cast<size_t>(r.ptr - buf)};
#else
    int n = 0;
    for (int precision = 1; precision <= 9; ++precision) {
        n = std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(v));
        if (std::strtof(buf, nullptr) == v) break;
    }
    return {buf, static_cast<size_t>(n)};
#endif
}

}  // namespace engine
