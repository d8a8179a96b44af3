// SPDX-License-Identifier: MIT
// Only IEEE double additions, multiplications and divisions (built with
// -ffp-contract=off, so no fused multiply-add) and integer arithmetic: every
// machine computes the same bits. Results are worked out in double-double,
// about 106 bits, and rounded once, which gives the nearest double except when
// the true value lies within about 2^-100 of a halfway point.
#include "exact_math.h"

#include <bit>
#include <cstdint>
#include <cstring>

uint64_t Bits(double x) {
    uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}

double FromBits(uint64_t u) {
    double x;
    std::memcpy(&x, &u, sizeof x);
    return x;
}

namespace {

// ---- double-double -------------------------------------------------------------

// hi + lo with |lo| at most half an ulp of hi.
struct DD {
    double hi;
    double lo;
};

constexpr uint64_t SIGN_BIT = 0x8000000000000000ull;
constexpr uint64_t EXP_MASK = 0x7FF0000000000000ull;
constexpr uint64_t MANT_MASK = 0x000FFFFFFFFFFFFFull;

double Infinity() { return FromBits(EXP_MASK); }
// One fixed NaN: the sign of a NaN that arithmetic makes differs between machines.
double QuietNan() { return FromBits(0x7FF8000000000000ull); }
bool IsNan(double x) { return (Bits(x) & ~SIGN_BIT) > EXP_MASK; }
bool IsInf(double x) { return (Bits(x) & ~SIGN_BIT) == EXP_MASK; }
double Abs(double x) { return FromBits(Bits(x) & ~SIGN_BIT); }

DD TwoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// Needs |a| >= |b| (or a == 0).
DD FastTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

DD Split(double a) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    const double hi = c - (c - a);
    return {hi, a - hi};
}

DD TwoProd(double a, double b) {
    const double p = a * b;
    const DD x = Split(a);
    const DD y = Split(b);
    return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

DD Neg(DD a) { return {-a.hi, -a.lo}; }

DD Add(DD a, DD b) {
    DD s = TwoSum(a.hi, b.hi);
    const DD t = TwoSum(a.lo, b.lo);
    s = FastTwoSum(s.hi, s.lo + t.hi);
    return FastTwoSum(s.hi, s.lo + t.lo);
}

DD Mul(DD a, DD b) {
    const DD p = TwoProd(a.hi, b.hi);
    return FastTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

DD MulD(DD a, double b) {
    const DD p = TwoProd(a.hi, b);
    return FastTwoSum(p.hi, p.lo + a.lo * b);
}

DD Div(DD a, DD b) {
    const double q1 = a.hi / b.hi;
    DD r = Add(a, Neg(MulD(b, q1)));
    const double q2 = r.hi / b.hi;
    r = Add(r, Neg(MulD(b, q2)));
    const double q3 = r.hi / b.hi;
    return Add(FastTwoSum(q1, q2), DD{q3, 0.0});
}

// x * 2^k, exact while the result is a normal number.
double Scale(double x, int k) {
    while (k > 1023) {
        x *= FromBits(uint64_t{2046} << 52);  // 2^1023
        k -= 1023;
    }
    while (k < -1022) {
        x *= FromBits(uint64_t{1} << 52);  // 2^-1022
        k += 1022;
    }
    return x * FromBits(static_cast<uint64_t>(k + 1023) << 52);
}

// ---- constants -------------------------------------------------------------------

constexpr DD PI_2 = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};
constexpr double PI_4 = 0x1.921fb54442d18p-1;
constexpr double TWO_OVER_PI_D = 0x1.45f306dc9c883p-1;
// pi/2 in five parts; the first two have 33 bits, so k times them is exact for
// k < 2^20.
constexpr double PI_2_PART[5] = {
    0x1.921fb544p+0, 0x1.0b4611a6p-34, 0x1.3198a2e037073p-69, 0x1.129024e088a68p-123, -0x1.9c5fefa20ace2p-178,
};
constexpr double CODY_WAITE_LIMIT = 0x1p20;
constexpr double LN2_HI = 0x1.62e42fefa39efp-1;
constexpr double LN2_MID = 0x1.abc9e3b39803fp-56;
constexpr double LN2_LO = 0x1.7b57a079a1934p-111;
constexpr double INV_LN2 = 0x1.71547652b82fep+0;
constexpr double SQRT2 = 0x1.6a09e667f3bcdp+0;

// The bits of 2/pi after the point, 32 at a time: enough for the largest double.
constexpr uint32_t TWO_OVER_PI[40] = {
    0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599, 0x3C439041, 0xFE5163AB, 0xDEBBC561,
    0xB7246E3A, 0x424DD2E0, 0x06492EEA, 0x09D1921C, 0xFE1DEB1C, 0xB129A73E, 0xE88235F5, 0x2EBB4484,
    0xE99C7026, 0xB45F7E41, 0x3991D639, 0x835339F4, 0x9C845F8B, 0xBDF9283B, 0x1FF897FF, 0xDE05980F,
    0xEF2F118B, 0x5A0A6D1F, 0x6D367ECF, 0x27CB09B7, 0x4F463F66, 0x9E5FEA2D, 0x7527BAC7, 0xEBE5F17B,
    0x3D0739F7, 0x8A5292EA, 0x6BFB5FB1, 0x1F8D5D08, 0x56033046, 0xFC7B6BAB, 0xF0CFBC20, 0x9AF4361D,
};

// Series coefficients: the leading terms in double-double, the small tail
// (below 2^-58 of the sum over the whole range) in double.

// sin r = r * sum (-1)^k r^2k / (2k+1)!, |r| <= pi/4
constexpr DD SIN_HEAD[9] = {
    {0x1p+0, 0.0},
    {-0x1.5555555555555p-3, -0x1.5555555555555p-57},
    {0x1.1111111111111p-7, 0x1.1111111111111p-63},
    {-0x1.a01a01a01a01ap-13, -0x1.a01a01a01a01ap-73},
    {0x1.71de3a556c734p-19, -0x1.c154f8ddc6c00p-73},
    {-0x1.ae64567f544e4p-26, 0x1.c062e06d1f209p-80},
    {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87},
    {-0x1.ae7f3e733b81fp-41, -0x1.1d8656b0ee8cbp-97},
    {0x1.952c77030ad4ap-49, 0x1.ac981465ddc6cp-103},
};
constexpr double SIN_TAIL[6] = {
    -0x1.2f49b46814157p-57, 0x1.71b8ef6dcf572p-66, -0x1.761b41316381ap-75,
    0x1.3f3ccdd165fa9p-84,  -0x1.d1ab1c2dccea3p-94, 0x1.259f98b4358adp-103,
};

// cos r = sum (-1)^k r^2k / (2k)!, |r| <= pi/4
constexpr DD COS_HEAD[9] = {
    {0x1p+0, 0.0},
    {-0x1p-1, 0.0},
    {0x1.5555555555555p-5, 0x1.5555555555555p-59},
    {-0x1.6c16c16c16c17p-10, 0x1.f49f49f49f49fp-65},
    {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},
    {-0x1.27e4fb7789f5cp-22, -0x1.cbbc05b4fa99ap-76},
    {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83},
    {-0x1.93974a8c07c9dp-37, -0x1.05d6f8a2efd1fp-92},
    {0x1.ae7f3e733b81fp-45, 0x1.1d8656b0ee8cbp-101},
};
constexpr double COS_TAIL[7] = {
    -0x1.6827863b97d97p-53, 0x1.e542ba4020225p-62,  -0x1.0ce396db7f853p-70, 0x1.f2cf01972f578p-80,
    -0x1.88e85fc6a4e5ap-89, 0x1.0a18a2635085dp-98, -0x1.3932c5047d60ep-108,
};

// exp r = sum r^n / n!, |r| <= ln2 / 2
constexpr DD EXP_HEAD[15] = {
    {0x1p+0, 0.0},
    {0x1p+0, 0.0},
    {0x1p-1, 0.0},
    {0x1.5555555555555p-3, 0x1.5555555555555p-57},
    {0x1.5555555555555p-5, 0x1.5555555555555p-59},
    {0x1.1111111111111p-7, 0x1.1111111111111p-63},
    {0x1.6c16c16c16c17p-10, -0x1.f49f49f49f49fp-65},
    {0x1.a01a01a01a01ap-13, 0x1.a01a01a01a01ap-73},
    {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},
    {0x1.71de3a556c734p-19, -0x1.c154f8ddc6c00p-73},
    {0x1.27e4fb7789f5cp-22, 0x1.cbbc05b4fa99ap-76},
    {0x1.ae64567f544e4p-26, -0x1.c062e06d1f209p-80},
    {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83},
    {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87},
    {0x1.93974a8c07c9dp-37, 0x1.05d6f8a2efd1fp-92},
};
constexpr double EXP_TAIL[10] = {
    0x1.ae7f3e733b81fp-41, 0x1.ae7f3e733b81fp-45, 0x1.952c77030ad4ap-49, 0x1.6827863b97d97p-53,
    0x1.2f49b46814157p-57, 0x1.e542ba4020225p-62, 0x1.71b8ef6dcf572p-66, 0x1.0ce396db7f853p-70,
    0x1.761b41316381ap-75, 0x1.f2cf01972f578p-80,
};

// log m = s * sum 2 s^2k / (2k+1) with s = (m-1)/(m+1), |s| <= 0.172
constexpr DD LOG_HEAD[13] = {
    {0x1p+1, 0.0},
    {0x1.5555555555555p-1, 0x1.5555555555555p-55},
    {0x1.999999999999ap-2, -0x1.999999999999ap-56},
    {0x1.2492492492492p-2, 0x1.2492492492492p-56},
    {0x1.c71c71c71c71cp-3, 0x1.c71c71c71c71cp-57},
    {0x1.745d1745d1746p-3, -0x1.745d1745d1746p-58},
    {0x1.3b13b13b13b14p-3, -0x1.3b13b13b13b14p-57},
    {0x1.1111111111111p-3, 0x1.1111111111111p-59},
    {0x1.e1e1e1e1e1e1ep-4, 0x1.e1e1e1e1e1e1ep-60},
    {0x1.af286bca1af28p-4, 0x1.af286bca1af28p-58},
    {0x1.8618618618618p-4, 0x1.8618618618618p-58},
    {0x1.642c8590b2164p-4, 0x1.642c8590b2164p-59},
    {0x1.47ae147ae147bp-4, -0x1.eb851eb851eb8p-60},
};
constexpr double LOG_TAIL[9] = {
    0x1.2f684bda12f68p-4, 0x1.1a7b9611a7b96p-4, 0x1.0842108421084p-4,
    0x1.f07c1f07c1f08p-5, 0x1.d41d41d41d41dp-5, 0x1.bacf914c1bad0p-5,
    0x1.a41a41a41a41ap-5, 0x1.8f9c18f9c18fap-5, 0x1.7d05f417d05f4p-5,
};

// sum c_k x^k: the tail by Horner in double on x.hi, the head in double-double.
// Each term is well under half the one before, so the additions never cancel
// and the cheaper sum is as good as Add.
template <int H, int T>
DD Series(const DD (&head)[H], const double (&tail)[T], DD x) {
    double t = tail[T - 1];
    for (int k = T - 2; k >= 0; k--) t = t * x.hi + tail[k];
    DD s = {t, 0.0};
    for (int k = H - 1; k >= 0; k--) {
        const DD p = Mul(s, x);
        const DD sum = TwoSum(head[k].hi, p.hi);
        s = FastTwoSum(sum.hi, sum.lo + (head[k].lo + p.lo));
    }
    return s;
}

// ---- sine and cosine ---------------------------------------------------------------

DD SinKernel(DD r) { return Mul(Series(SIN_HEAD, SIN_TAIL, Mul(r, r)), r); }
DD CosKernel(DD r) { return Series(COS_HEAD, COS_TAIL, Mul(r, r)); }

constexpr int WINDOW = 9;                 // words of 2/pi multiplied in
constexpr int PRODUCT = WINDOW + 2;       // 32-bit limbs of the product

// 32 bits of the product starting at bit `at` (which may be negative);
// bits outside the product read as zero.
uint32_t Bits32At(const uint32_t (&p)[PRODUCT], int at) {
    const int word = at >> 5;
    const int shift = at & 31;
    const auto limb = [&](int i) -> uint64_t { return i >= 0 && i < PRODUCT ? p[i] : 0; };
    const uint64_t two = limb(word) | (limb(word + 1) << 32);
    return static_cast<uint32_t>(two >> shift);
}

uint64_t Bits53At(const uint32_t (&p)[PRODUCT], int at) {
    return (uint64_t{Bits32At(p, at + 32) & 0x1FFFFF} << 32) | Bits32At(p, at);
}

// For pi/4 < x < 2^20, as Reduce below (the classic Cody-Waite reduction).
// x - k p0 is exact (the two are within a factor of two of each other), and
// the rest is carried in double-double.
int ReduceModerate(double x, DD* r) {
    const int k = static_cast<int>(x * TWO_OVER_PI_D + 0.5);
    const double kd = static_cast<double>(k);
    DD v = TwoSum(x - kd * PI_2_PART[0], -(kd * PI_2_PART[1]));
    v = Add(v, Neg(TwoProd(kd, PI_2_PART[2])));
    v = Add(v, Neg(TwoProd(kd, PI_2_PART[3])));
    *r = Add(v, DD{-(kd * PI_2_PART[4]), 0.0});
    return k & 3;
}

// For finite x >= pi/4: x = (4n + q) pi/2 + r with |r| <= pi/4; returns q and
// sets r. x times 2/pi is formed exactly in integers from the bits of 2/pi
// that matter at x's exponent (the classic Payne-Hanek reduction), so r is
// right even when x lies very near a multiple of pi/2.
int Reduce(double x, DD* r) {
    const uint64_t u = Bits(x);
    const uint64_t m = (u & MANT_MASK) | (uint64_t{1} << 52);
    const int e = static_cast<int>(u >> 52) - 1075;  // x = m 2^e
    // Words before `first` only add multiples of 4 to x 2/pi.
    const int first = e > 1 ? (e - 2) / 32 : 0;
    uint32_t w[WINDOW];
    for (int i = 0; i < WINDOW; i++) w[i] = TWO_OVER_PI[first + WINDOW - 1 - i];
    uint32_t p[PRODUCT] = {};
    const uint64_t mw[2] = {m & 0xFFFFFFFF, m >> 32};
    for (int a = 0; a < 2; a++) {
        uint64_t carry = 0;
        for (int b = 0; b < WINDOW; b++) {
            const uint64_t t = mw[a] * w[b] + p[a + b] + carry;
            p[a + b] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        p[a + WINDOW] = static_cast<uint32_t>(carry);
    }
    // Bit `one` of p has the weight 1: above it the quadrant, below it the fraction.
    const int one = 32 * (first + WINDOW) - e;
    int q = static_cast<int>(Bits32At(p, one) & 3);
    for (int i = 0; i < PRODUCT; i++) {
        const int low = 32 * i;
        if (low >= one) p[i] = 0;
        else if (one - low < 32) p[i] &= (uint32_t{1} << (one - low)) - 1;
    }
    double sign = 1.0;
    if ((Bits32At(p, one - 1) & 1) != 0) {  // fraction >= 1/2: take fraction - 1
        q++;
        sign = -1.0;
        uint64_t carry = 1;
        for (int i = 0; i < PRODUCT; i++) {
            const uint64_t t = uint64_t{~p[i]} + carry;
            p[i] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        for (int i = 0; i < PRODUCT; i++) {
            const int low = 32 * i;
            if (low >= one) p[i] = 0;
            else if (one - low < 32) p[i] &= (uint32_t{1} << (one - low)) - 1;
        }
    }
    int top = -1;
    for (int i = PRODUCT - 1; i >= 0 && top < 0; i--) {
        if (p[i] != 0) top = 32 * i + 31 - std::countl_zero(p[i]);
    }
    if (top < 0) {
        *r = {0.0, 0.0};
        return q & 3;
    }
    // The fraction's leading 159 bits as three doubles, each exact.
    const double hi = Scale(static_cast<double>(Bits53At(p, top - 52)), top - 52 - one);
    const double mid = Scale(static_cast<double>(Bits53At(p, top - 105)), top - 105 - one);
    const double lo = Scale(static_cast<double>(Bits53At(p, top - 158)), top - 158 - one);
    const DD f = Add(FastTwoSum(hi, mid), DD{lo, 0.0});
    const DD reduced = Mul(f, PI_2);
    *r = {sign * reduced.hi, sign * reduced.lo};
    return q & 3;
}

// sin or cos of |x| for finite nonzero x, as the signed kernel of the quadrant.
double SinOrCos(double ax, bool cosine) {
    DD r = {ax, 0.0};
    int q = 0;
    if (ax > PI_4) q = ax < CODY_WAITE_LIMIT ? ReduceModerate(ax, &r) : Reduce(ax, &r);
    if (cosine) q = (q + 1) & 3;  // cos x = sin(x + pi/2)
    const DD v = (q & 1) != 0 ? CosKernel(r) : SinKernel(r);
    const double result = v.hi + v.lo;
    return q >= 2 ? -result : result;
}

// ---- power ---------------------------------------------------------------------------

// 0: not an integer; 1: even integer; 2: odd integer.
int IntegerKind(double y) {
    const uint64_t u = Bits(y);
    const int e = static_cast<int>((u >> 52) & 0x7FF) - 1023;
    if (e < 0) return y == 0 ? 1 : 0;
    if (e >= 53) return 1;
    const int fractionBits = 52 - e;
    if (fractionBits > 0 && (u & ((uint64_t{1} << fractionBits) - 1)) != 0) return 0;
    const uint64_t unitBit = fractionBits == 52 ? 1 : (u >> fractionBits) & 1;
    return unitBit != 0 ? 2 : 1;
}

// Natural logarithm of a positive finite x.
DD Log(double x) {
    uint64_t u = Bits(x);
    int k = 0;
    if (u < (uint64_t{1} << 52)) {  // subnormal
        x *= 0x1p54;
        u = Bits(x);
        k = -54;
    }
    k += static_cast<int>(u >> 52) - 1023;
    double m = FromBits((u & MANT_MASK) | (uint64_t{1023} << 52));
    if (m > SQRT2) {
        m *= 0.5;
        k++;
    }
    const DD s = Div(DD{m - 1.0, 0.0}, TwoSum(m, 1.0));
    const DD logm = Mul(Series(LOG_HEAD, LOG_TAIL, Mul(s, s)), s);
    const double kd = static_cast<double>(k);
    return Add(Add(TwoProd(kd, LN2_HI), TwoProd(kd, LN2_MID)), logm);
}

// e^z for |z.hi| <= 1500.
double Exp(DD z) {
    const double n = z.hi * INV_LN2;
    const int k = static_cast<int>(n < 0 ? n - 0.5 : n + 0.5);
    const double kd = static_cast<double>(k);
    DD r = Add(z, TwoProd(-kd, LN2_HI));
    r = Add(r, TwoProd(-kd, LN2_MID));
    r = Add(r, DD{-kd * LN2_LO, 0.0});
    const DD v = Series(EXP_HEAD, EXP_TAIL, r);
    return Scale(v.hi + v.lo, k);
}

}  // namespace

double Sin(double x) {
    if (IsNan(x)) return x;
    if (IsInf(x)) return QuietNan();
    if (x == 0) return x;
    const double s = SinOrCos(Abs(x), false);
    return x < 0 ? -s : s;
}

double Cos(double x) {
    if (IsNan(x)) return x;
    if (IsInf(x)) return QuietNan();
    if (x == 0) return 1.0;
    return SinOrCos(Abs(x), true);
}

// The special cases are those of C's pow.
double Pow(double x, double y) {
    if (y == 0 || x == 1.0) return 1.0;
    if (IsNan(x)) return x;
    if (IsNan(y)) return y;
    const int kind = IntegerKind(y);
    const bool oddY = kind == 2;
    if (IsInf(y)) {
        const double ax = Abs(x);
        if (ax == 1.0) return 1.0;
        return (ax < 1.0) == (y > 0) ? 0.0 : Infinity();
    }
    const bool negX = (Bits(x) & SIGN_BIT) != 0;
    if (x == 0) {
        if (y < 0) return oddY && negX ? -Infinity() : Infinity();
        return oddY && negX ? -0.0 : 0.0;
    }
    if (IsInf(x)) {
        const double big = y > 0 ? Infinity() : 0.0;
        return oddY && negX ? -big : big;
    }
    if (negX && kind == 0) return QuietNan();
    const double sign = oddY && negX ? -1.0 : 1.0;
    const DD l = Log(Abs(x));
    const double ay = Abs(y);
    // Far outside the range: keeps the double-double steps from overflowing.
    if (ay > 0x1p900 || Abs(y * l.hi) > 1500.0) {
        return (y > 0) == (l.hi > 0) ? sign * Infinity() : sign * 0.0;
    }
    return sign * Exp(MulD(l, y));
}
