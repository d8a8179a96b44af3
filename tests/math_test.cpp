// SPDX-License-Identifier: MIT
// Sin, Cos and Pow: glibc's exact bits for every value the game uses in play,
// the nearest double where C libraries disagree, and C's special cases; and
// the game's tables of those values (core/tables.cpp) worked out from them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "exact_math.h"
#include "tables.h"

namespace {

constexpr double PI = 3.141592653589793;

// The angle as flight and barrel once computed it.
double Radians(double degrees) { return degrees * PI / 180; }

// The exponent of a band limit as the stage code computes it.
double BandExponent(int band, double offset) { return static_cast<double>(band) * 0.1 + offset; }

// Doubles between a and b; both finite and of one sign here.
uint64_t UlpsApart(double a, double b) {
    const uint64_t x = Bits(a) & 0x7FFFFFFFFFFFFFFFull;
    const uint64_t y = Bits(b) & 0x7FFFFFFFFFFFFFFFull;
    if ((Bits(a) ^ Bits(b)) >> 63 != 0) return x + y;
    return x > y ? x - y : y - x;
}

TEST(Math, EveryValueOfPlayHasTheBitsOfGlibc) {
#ifndef __GLIBC__
    GTEST_SKIP() << "the reference bits are glibc's";
#endif
    // The barrel and every flight step use whole degrees from 0 to 90; the
    // products and truncations follow from these bits.
    for (int degrees = 0; degrees <= 90; degrees++) {
        const double a = Radians(degrees);
        EXPECT_EQ(Bits(Sin(a)), Bits(std::sin(a))) << degrees << " degrees";
        EXPECT_EQ(Bits(Cos(a)), Bits(std::cos(a))) << degrees << " degrees";
    }
    // Scores reach band 52 at most; a few more for safety.
    for (int band = 0; band <= 60; band++) {
        for (const double offset : {1.9, 2.0}) {
            const double y = BandExponent(band, offset);
            EXPECT_EQ(Bits(Pow(20.0, y)), Bits(std::pow(20.0, y))) << "band " << band << " + " << offset;
        }
    }
}

// The stage thresholds on any platform; 400, 8000 and the other exact powers
// are where a last-bit error would truncate to one less.
TEST(Math, BandLimits) {
    static const int64_t kLower[61] = {
        296, 400, 539, 728, 982, 1325, 1788, 2413, 3256, 4394, 5929, 8000, 10794, 14564, 19651,
        26515, 35777, 48273, 65134, 87884, 118581, 160000, 215885, 291290, 393032, 530312, 715541,
        965468, 1302689, 1757696, 2371630, 3200000, 4317705, 5825805, 7860659, 10606252, 14310835,
        19309364, 26053794, 35153937, 47432604, 64000000, 86354102, 116516108, 157213187, 212125057,
        286216701, 386187285, 521075880, 703078747, 948652094, 1280000000, 1727082045, 2330322179,
        3144263746, 4242501142, 5724334022, 7723745710, 10421517607, 14061574954, 18973041897,
    };
    for (int band = 0; band <= 60; band++) {
        EXPECT_EQ(static_cast<int64_t>(Pow(20.0, BandExponent(band, 1.9))), kLower[band]) << "band " << band;
        const int64_t upper = band < 60 ? kLower[band + 1] : 25600000000;
        EXPECT_EQ(static_cast<int64_t>(Pow(20.0, BandExponent(band, 2.0))), upper) << "band " << band;
    }
}

// Every entry of the game's tables is what the general code gives, bit for
// bit; the bands follow each other without a gap and reach past any score.
TEST(Math, TheTablesHoldTheGeneralCodesValues) {
    for (int degrees = 0; degrees <= MAX_DEGREES; degrees++) {
        const double a = Radians(degrees);
        EXPECT_EQ(Bits(SIN_DEGREES[degrees]), Bits(Sin(a))) << degrees << " degrees";
        EXPECT_EQ(Bits(COS_DEGREES[degrees]), Bits(Cos(a))) << degrees << " degrees";
    }
    // An edge is both one band's ceiling and the next band's floor.
    for (int band = 0; band < STAGE_BANDS; band++) {
        EXPECT_EQ(BAND_EDGE[band], static_cast<int64_t>(Pow(20.0, BandExponent(band, 1.9)))) << "band " << band;
        EXPECT_EQ(BAND_EDGE[band + 1], static_cast<int64_t>(Pow(20.0, BandExponent(band, 2.0)))) << "band " << band;
    }
    EXPECT_GT(BAND_EDGE[STAGE_BANDS], int64_t{INT32_MAX});
    EXPECT_LE(BAND_EDGE[STAGE_BANDS - 1], int64_t{INT32_MAX});
}

// Nearest doubles worked out to 400 bits. They include the angles where the
// browser's or Windows' C library is one bit off, inputs where glibc is,
// arguments that need all of 2/pi, and the pi/4 edge of the reduction.
TEST(Math, NearestDoubleForHardArguments) {
    static const struct {
        uint64_t x, sin, cos;
    } kCases[] = {
        {0x3f91df46a2529d39, 0x3f91df0b2b89dd1e, 0x3feffec097f5af8a},  // 1 degree
        {0x3fe0c152382d7365, 0x3fdfffffffffffff, 0x3febb67ae8584cab},  // 30 degrees
        {0x3fe6e6127ff9d970, 0x3fe4fe6f81384fd3, 0x3fe82694b4a11c38},  // 41 degrees
        {0x3fe921fb54442d18, 0x3fe6a09e667f3bcc, 0x3fe6a09e667f3bcd},  // 45 degrees
        {0x3fed99ccfcd8d466, 0x3fe98e6c0ea27a14, 0x3fe342119455beb7},  // 53 degrees
        {0x3feeb7c166fdfe3a, 0x3fea367e59158747, 0x3fe25abcf87c4979},  // 55 degrees
        {0x3ff03258031ade7c, 0x3feb2335c2cda945, 0x3fe0f5193eacdd2a},  // 58 degrees
        {0x3ff197c987c952c4, 0x3fec83201d3d2c6c, 0x3fdd0e2e2b44de01},  // 63 degrees
        {0x3ff8da7e39bae2a4, 0x3feffec097f5af8a, 0x3f91df0b2b89dcf7},  // 89 degrees
        {0x3ff921fb54442d18, 0x3ff0000000000000, 0x3c91a62633145c07},  // 90 degrees
        {0xbfe77c5304d27a15, 0xbfe56eec00ce8e69, 0x3fe7c2f8e9bae289},  // -0.7339263052161323
        {0x40223aff8cf868d6, 0x3fd37f032182d926, 0xbfee7aa5d87bed65},  // 9.115230946849277
        {0x3fd4485bd8c1cf9a, 0x3fd3f1e0a8462f7b, 0x3fee680bb3715b8e},  // 0.31691642921145446
        {0x41c3070f84a2a30c, 0x3fdf0d82a5dac193, 0xbfebfb1ce2045217},  // 638459657.2706008
        {0x414d686f5156d296, 0x3fd7a950d4d3f7cc, 0x3fedbb938fc5845b},  // 3854558.6354621155
        {0x4480f0cf064dd592, 0xbfeb453ab76bf397, 0x3fe0be2cef01c8f4},  // 1e22
        {0x7506ac5b262ca1ff, 0x3ff0000000000000, 0xbc214ae72e6ba22f},  // nearest to a multiple of pi/2
        {0x7fefffffffffffff, 0x3f7452fc98b34e97, 0xbfefffe62ecfab75},  // largest double
        {0x0000000000000003, 0x0000000000000003, 0x3ff0000000000000},  // subnormal
        {0x01a56e1fc2f8f359, 0x01a56e1fc2f8f359, 0x3ff0000000000000},  // 1e-300
        {0x3fe921fb54442d19, 0x3fe6a09e667f3bcd, 0x3fe6a09e667f3bcc},  // just above pi/4
    };
    for (const auto& c : kCases) {
        const double x = FromBits(c.x);
        EXPECT_EQ(Bits(Sin(x)), c.sin) << x;
        EXPECT_EQ(Bits(Cos(x)), c.cos) << x;
        EXPECT_EQ(Bits(Sin(-x)), c.sin ^ 0x8000000000000000ull) << -x;
        EXPECT_EQ(Bits(Cos(-x)), c.cos) << -x;
    }

    static const struct {
        double x, y;
        uint64_t pow;
    } kPowers[] = {
        {20.0, 2.0, 0x4079000000000000},
        {20.0, 7.9, 0x4211ab8693a48d31},
        {2.0, 0.5, 0x3ff6a09e667f3bcd},
        {10.0, -3.0, 0x3f50624dd2f1a9fc},
        {1.0000001, 1e9, 0x48f349445c228792},
        {0.5, 1074.0, 0x0000000000000001},
        {3.0, 0.1, 0x3ff1dba3f92c888b},
        {-2.0, 3.0, 0xc020000000000000},
        {20.0, 0x1.7d380de093a67p+3, 0x43266ec36e333520},  // glibc: ...521
        {20.0, 0x1.036670cc93382p+3, 0x42206391e0315f63},  // glibc: ...f64
        {20.0, 0x1.6e6a60ea00f20p+3, 0x4306715629fe505e},  // glibc: ...05f
    };
    for (const auto& p : kPowers) EXPECT_EQ(Bits(Pow(p.x, p.y)), p.pow) << p.x << " ^ " << p.y;
}

TEST(Math, SpecialValues) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(Bits(Sin(-0.0)), Bits(-0.0));
    EXPECT_EQ(Bits(Sin(0.0)), Bits(0.0));
    EXPECT_EQ(Cos(-0.0), 1.0);
    for (const double x : {inf, -inf, nan}) {
        EXPECT_TRUE(std::isnan(Sin(x))) << x;
        EXPECT_TRUE(std::isnan(Cos(x))) << x;
    }
    // A NaN made here always has the same bits, whatever the machine.
    EXPECT_EQ(Bits(Sin(inf)), Bits(Cos(-inf)));

    static const struct {
        double x, y, pow;
    } kPowers[] = {
        {nan, 0.0, 1.0},     {1.0, nan, 1.0},     {-1.0, inf, 1.0},    {-1.0, -inf, 1.0},
        {0.5, inf, 0.0},     {0.5, -inf, inf},    {2.0, inf, inf},     {2.0, -inf, 0.0},
        {0.0, -3.0, inf},    {-0.0, -3.0, -inf},  {-0.0, -2.0, inf},   {-0.0, -0.5, inf},
        {0.0, 3.0, 0.0},     {-0.0, 3.0, -0.0},   {-0.0, 2.0, 0.0},    {-0.0, 0.5, 0.0},
        {inf, 2.0, inf},     {inf, -2.0, 0.0},    {-inf, 3.0, -inf},   {-inf, 2.0, inf},
        {-inf, -3.0, -0.0},  {-inf, -2.0, 0.0},   {-8.0, 1.0 / 3, nan}, {-2.0, 1e300, inf},
        {-2.0, -1e300, 0.0}, {10.0, 400.0, inf},  {-10.0, 401.0, -inf}, {10.0, -400.0, 0.0},
        {-10.0, -401.0, -0.0}, {nan, 1.0, nan},   {2.0, nan, nan},
    };
    for (const auto& p : kPowers) {
        const double got = Pow(p.x, p.y);
        if (std::isnan(p.pow)) {
            EXPECT_TRUE(std::isnan(got)) << p.x << " ^ " << p.y;
        } else {
            EXPECT_EQ(Bits(got), Bits(p.pow)) << p.x << " ^ " << p.y << " gave " << got;
        }
    }
}

// Outside play (any angle, any exponent) glibc
// is not always the nearest double, so here the two may differ by one bit;
// the count is printed for the record.
TEST(Math, WithinOneBitOfGlibcForAnyArgument) {
#ifndef __GLIBC__
    GTEST_SKIP() << "the reference is glibc";
#endif
    uint64_t state = 0x9E3779B97F4A7C15ull;
    const auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    const auto unit = [&] { return static_cast<double>(next() >> 11) * 0x1p-53; };
    int trig = 0, trigDiffer = 0, pows = 0, powDiffer = 0;
    const auto checkTrig = [&](double a) {
        trig += 2;
        const uint64_t s = UlpsApart(Sin(a), std::sin(a));
        const uint64_t c = UlpsApart(Cos(a), std::cos(a));
        EXPECT_LE(s, 1u) << "sin " << a;
        EXPECT_LE(c, 1u) << "cos " << a;
        trigDiffer += (s != 0) + (c != 0);
    };
    const auto checkPow = [&](double x, double y) {
        pows++;
        const uint64_t d = UlpsApart(Pow(x, y), std::pow(x, y));
        EXPECT_LE(d, 1u) << x << " ^ " << y;
        powDiffer += d != 0;
    };
    for (int degrees = -3600; degrees <= 3600; degrees++) checkTrig(Radians(degrees));
    for (int i = 0; i < 100000; i++) checkTrig(Radians(unit() * 1440.0 - 720.0));
    for (int i = 0; i < 50000; i++) {
        // Any sign, magnitudes 2^-30 to 2^50.
        const uint64_t exponent = 1023 - 30 + next() % 81;
        checkTrig(FromBits((next() & 0x800FFFFFFFFFFFFFull) | (exponent << 52)));
    }
    for (int i = 0; i < 100000; i++) checkPow(20.0, unit() * 14.0 - 2.0);
    for (int i = 0; i < 50000; i++) checkPow(unit() * 1000.0, unit() * 80.0 - 40.0);
    std::printf("sin/cos: %d of %d differ from glibc by one bit; pow: %d of %d\n", trigDiffer, trig, powDiffer,
                pows);
}

}  // namespace
