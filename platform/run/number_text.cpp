// SPDX-License-Identifier: MIT
#include "number_text.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

void AppendShortestPortable(std::string& out, double v) {
    if (std::isnan(v)) {
        out += std::signbit(v) ? "-nan" : "nan";
        return;
    }
    if (std::isinf(v)) {
        out += v < 0 ? "-inf" : "inf";
        return;
    }
    if (v == 0) {
        out += std::signbit(v) ? "-0" : "0";
        return;
    }
    // The fewest significant digits that read back as v, correctly rounded.
    char buf[40];
    // Tries 1 to 18 significant digits, since %e's precision counts the digits after the point:
    // 0.1 stops at precision 0 with "1e-01". By precision 16 (17 digits) any double reads back, so
    // buf always holds a match when the loop ends.
    for (int precision = 0; precision <= 17; precision++) {
        std::snprintf(buf, sizeof buf, "%.*e", precision, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    const char* p = buf;
    std::string sign;
    if (*p == '-') sign = *p++;
    std::string digits;
    for (; *p != 'e'; p++) {
        if (*p != '.') digits += *p;
    }
    const int exponent = std::atoi(p + 1);  // v = d.ddd × 10^exponent
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int n = static_cast<int>(digits.size());

    std::string scientific = sign + digits[0];
    if (n > 1) {
        scientific += '.';
        scientific.append(digits, 1, std::string::npos);
    }
    const int magnitude = exponent < 0 ? -exponent : exponent;
    scientific += exponent < 0 ? "e-" : "e+";
    // The exponent has at least two digits, as printf writes it: 5e-7 prints as 5e-07.
    if (magnitude < 10) scientific += '0';
    scientific += std::to_string(magnitude);

    std::string fixed = sign;
    if (exponent >= 0) {
        // Every digit lies left of the point here, e.g. 1.5e+03 has n = 2 <= 4, so it prints 1500.
        if (n <= exponent + 1) {
            // A whole number prints all its digits exactly, as printf's %.0f does.
            char whole[320];
            std::snprintf(whole, sizeof whole, "%.0f", v);
            fixed = whole;
        } else {
            // The point falls inside the digits: digits "12345" with exponent 2 give 123.45.
            fixed += digits.substr(0, static_cast<size_t>(exponent + 1)) + "." + digits.substr(static_cast<size_t>(exponent + 1));
        }
    } else {
        // Zeros go between the point and the digits: digits "15" with exponent -3 give 0.0015.
        fixed += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    }
    // The shorter of the two, fixed on a tie.
    out += fixed.size() <= scientific.size() ? fixed : scientific;
}

bool ParseDoublePortable(const std::string& text, double* v) {
    // from_chars takes no leading blank or plus sign, and no hexadecimal.
    if (text.empty() || text[0] == '+' || text[0] == ' ' || text[0] == '\t' ||
        text.find_first_of("xX") != std::string::npos) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const double d = std::strtod(text.c_str(), &end);
    // Text left over after the number, or a value out of range (ERANGE), is refused.
    if (end != text.c_str() + text.size() || errno == ERANGE) return false;
    *v = d;
    return true;
}

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L

void AppendShortest(std::string& out, double v) {
    char buf[32];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    (void)ec;
    out.append(buf, p);
}

bool ParseDouble(const std::string& text, double* v) {
    double d;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
    // Empty text is refused, and so is text with anything after the number, e.g. "1.5x".
    if (ec != std::errc() || p != text.data() + text.size() || text.empty()) return false;
    *v = d;
    return true;
}

#else

void AppendShortest(std::string& out, double v) {
    AppendShortestPortable(out, v);
}

bool ParseDouble(const std::string& text, double* v) {
    return ParseDoublePortable(text, v);
}

#endif
