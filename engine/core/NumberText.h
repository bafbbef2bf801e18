#pragma once
// Floating-point numbers as text: the shortest text that reads back to exactly the same value
// (for the files the game writes), and whole texts read as floats (the command line).
// std::to_chars / from_chars do this where the C++ library has them for floating point; the
// browser build's library (libc++ 13) does not, so there the precision grows until the text
// round-trips, and strtof reads.

#include <cerrno>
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

// Reads a whole text as a float the way std::from_chars does ("0.75", "-2e3"): no leading
// blanks or '+', nothing left over; false (out untouched) otherwise or when out of range.
inline bool ParseFloat(std::string_view text, float& out) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    float v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size()) return false;
    out = v;
    return true;
#else
    if (text.empty() || text.size() > 64 || text.front() == '+' || text.front() == ' ' || text.front() == '\t' ||
        text.find_first_of("xX") != std::string_view::npos)
        return false;
    char buf[65];
    text.copy(buf, text.size());
    buf[text.size()] = '\0';
    char* end = nullptr;
    errno = 0;
    float v = std::strtof(buf, &end);
    if (end != buf + text.size() || errno == ERANGE) return false;
    out = v;
    return true;
#endif
}

}  // namespace engine
