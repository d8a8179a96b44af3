// SPDX-License-Identifier: MIT
// The browser's driver prints doubles with printf and strtod; they must come
// out as std::to_chars prints them natively, byte for byte.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "number_text.h"

namespace {

std::string Std(double v) {
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    EXPECT_EQ(ec, std::errc());
    return std::string(buf, p);
}

std::string Portable(double v) {
    std::string s;
    AppendShortestPortable(s, v);
    return s;
}

}  // namespace

TEST(NumberText, PrintsAsToCharsDoes) {
    // What the game's state holds (barrel tips, flight times), and the edges
    // of the fixed and scientific forms.
    for (double v : {0.0, -0.0, 1.0, 251.0, 497.30127018922195, 0.05, 1.6000000000000003, 0.1 + 0.2, 1e-5, 1.5e-5,
                     0.0001, 123456789012345680.0, 1e21, 1e22, 1e100, 5e-324, 2.2250738585072014e-308,
                     std::numeric_limits<double>::max(), 9007199254740993.0, 100.0, 1e15, 1e16, 1e17, 0.3,
                     std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(Portable(v), Std(v));
        EXPECT_EQ(Portable(-v), Std(-v));
    }
    for (int d = 0; d <= 90; d++) {
        const double a = d * 3.141592653589793 / 180;
        for (double v : {451 + std::cos(a) * 50, 276 - std::sin(a) * 50, d * 0.05, 0.05 * d + 0.05}) {
            EXPECT_EQ(Portable(v), Std(v)) << d;
        }
    }
    // Any bit pattern at all.
    std::mt19937_64 random(12345);
    for (int i = 0; i < 100000; i++) {
        const uint64_t bits = random();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (std::isnan(v)) continue;
        ASSERT_EQ(Portable(v), Std(v)) << std::hexfloat << v;
    }
}

TEST(NumberText, ReadsWhatFromCharsReads) {
    for (const char* text : {"1", "-2.5", "0.05", "1e3", "1E-2", "inf", "-inf", "451.5", ".5", "5."}) {
        double a = 0, b = 0;
        auto [p, ec] = std::from_chars(text, text + std::strlen(text), a);
        ASSERT_TRUE(ec == std::errc() && *p == '\0') << text;
        ASSERT_TRUE(ParseDoublePortable(text, &b)) << text;
        EXPECT_EQ(a, b) << text;
    }
    for (const char* text : {"", "+1", " 1", "1 ", "0x10", "1e", "abc", "1.5.5", "1e999"}) {
        double v = 7;
        EXPECT_FALSE(ParseDoublePortable(text, &v)) << text;
        EXPECT_EQ(v, 7) << text;
    }
}
