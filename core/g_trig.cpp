// Cosine and sine of the cannon's angle. The C libraries we build on round a
// few of them differently in the last bit (musl in the browser, for one), and
// one bit is enough to move a ball's landing pixel or a printed coordinate, so
// whole degrees from 0 to 90 come from this table: the correctly rounded
// values for the argument degrees * PI / 180, which glibc also returns.
#include <cmath>

#include "game.h"

namespace {

// One row holds both values for the same whole degree, so the single range and wholeness check in
// Row serves cosine and sine alike.
struct CosSin {
    double cos;
    double sin;
};

// Indexed by the whole degree itself: 91 rows for 0 through 90 inclusive, and the trailing comment
// on each row is that index. A value copied from a library that rounds it differently would bring
// back the mismatch between platforms that the table exists to remove.
constexpr CosSin kWholeDegrees[91] = {
    {0x1.0000000000000p+0, 0x0.0p+0},  // 0
    {0x1.ffec097f5af8ap-1, 0x1.1df0b2b89dd1ep-6},  // 1
    {0x1.ffb0278bf0567p-1, 0x1.1de58c9f7dc27p-5},  // 2
    {0x1.ff4c5ed12e61dp-1, 0x1.acbc748efc90dp-5},  // 3
    {0x1.fec0b7170fff6p-1, 0x1.1db8f6d6a5128p-4},  // 4
    {0x1.fe0d3b41815a2p-1, 0x1.64fd6b8c28102p-4},  // 5
    {0x1.fd31f94f867c6p-1, 0x1.ac2609b3c576bp-4},  // 6
    {0x1.fc2f025a23e8bp-1, 0x1.f32d44c4f62d3p-4},  // 7
    {0x1.fb046a930947ap-1, 0x1.1d06c968d9e19p-3},  // 8
    {0x1.f9b24942fe45cp-1, 0x1.4060b67a85375p-3},  // 9
    {0x1.f838b8c811c17p-1, 0x1.63a1a7e0b7389p-3},  // 10
    {0x1.f697d6938b6c2p-1, 0x1.86c6ddd76624fp-3},  // 11
    {0x1.f4cfc327a0080p-1, 0x1.a9cd9ac4258f5p-3},  // 12
    {0x1.f2e0a214e870fp-1, 0x1.ccb3236cdc675p-3},  // 13
    {0x1.f0ca99f79ba25p-1, 0x1.ef74bf2e4b91dp-3},  // 14
    {0x1.ee8dd4748bf15p-1, 0x1.0907dc1930690p-2},  // 15
    {0x1.ec2a7e35e7b80p-1, 0x1.1a40add328e29p-2},  // 16
    {0x1.e9a0c6e7bdb1fp-1, 0x1.2b637cf83d5c8p-2},  // 17
    {0x1.e6f0e134454ffp-1, 0x1.3c6ef372fe94fp-2},  // 18
    {0x1.e41b02bfeb4cbp-1, 0x1.4d61bd000cddbp-2},  // 19
    {0x1.e11f642522d1cp-1, 0x1.5e3a8748a0bf5p-2},  // 20
    {0x1.ddfe40effb805p-1, 0x1.6ef801fced33cp-2},  // 21
    {0x1.dab7d7997cb58p-1, 0x1.7f98deee59681p-2},  // 22
    {0x1.d74c6982c666fp-1, 0x1.901bd2298ffaap-2},  // 23
    {0x1.d3bc3aeff7f95p-1, 0x1.a07f921061ad0p-2},  // 24
    {0x1.d0079302dd767p-1, 0x1.b0c2d77379853p-2},  // 25
    {0x1.cc2ebbb5638cap-1, 0x1.c0e45dabe05c8p-2},  // 26
    {0x1.c83201d3d2c6dp-1, 0x1.d0e2e2b44de00p-2},  // 27
    {0x1.c411b4f6d2708p-1, 0x1.e0bd274245079p-2},  // 28
    {0x1.bfce277d339c6p-1, 0x1.f071eedefa0edp-2},  // 29
    {0x1.bb67ae8584cabp-1, 0x1.fffffffffffffp-2},  // 30
    {0x1.b6dea1e76eadep-1, 0x1.07b3120fddf13p-1},  // 31
    {0x1.b2335c2cda945p-1, 0x1.0f5193eacdd2ap-1},  // 32
    {0x1.ad663a8ae2fdcp-1, 0x1.16daed770771dp-1},  // 33
    {0x1.a8779cda8eea4p-1, 0x1.1e4e88411fd13p-1},  // 34
    {0x1.a367e59158747p-1, 0x1.25abcf87c4978p-1},  // 35
    {0x1.9e3779b97f4a8p-1, 0x1.2cf2304755a5ep-1},  // 36
    {0x1.98e6c0ea27a14p-1, 0x1.342119455beb6p-1},  // 37
    {0x1.9376253f463d2p-1, 0x1.3b37fb1bdc938p-1},  // 38
    {0x1.8de613515a328p-1, 0x1.4236484487abdp-1},  // 39
    {0x1.8836fa2cf5039p-1, 0x1.491b7523c161cp-1},  // 40
    {0x1.82694b4a11c38p-1, 0x1.4fe6f81384fd3p-1},  // 41
    {0x1.7c7d7a833bec2p-1, 0x1.5698496e20bd8p-1},  // 42
    {0x1.7673fe0c86983p-1, 0x1.5d2ee398c9c2bp-1},  // 43
    {0x1.704d4e6a54d39p-1, 0x1.63aa430e07310p-1},  // 44
    {0x1.6a09e667f3bcdp-1, 0x1.6a09e667f3bccp-1},  // 45
    {0x1.63aa430e07311p-1, 0x1.704d4e6a54d38p-1},  // 46
    {0x1.5d2ee398c9c2bp-1, 0x1.7673fe0c86982p-1},  // 47
    {0x1.5698496e20bd8p-1, 0x1.7c7d7a833bec1p-1},  // 48
    {0x1.4fe6f81384fd4p-1, 0x1.82694b4a11c37p-1},  // 49
    {0x1.491b7523c161dp-1, 0x1.8836fa2cf5039p-1},  // 50
    {0x1.4236484487abep-1, 0x1.8de613515a327p-1},  // 51
    {0x1.3b37fb1bdc939p-1, 0x1.9376253f463d2p-1},  // 52
    {0x1.342119455beb7p-1, 0x1.98e6c0ea27a14p-1},  // 53
    {0x1.2cf2304755a5ep-1, 0x1.9e3779b97f4a8p-1},  // 54
    {0x1.25abcf87c4979p-1, 0x1.a367e59158747p-1},  // 55
    {0x1.1e4e88411fd12p-1, 0x1.a8779cda8eea5p-1},  // 56
    {0x1.16daed770771ep-1, 0x1.ad663a8ae2fdbp-1},  // 57
    {0x1.0f5193eacdd2ap-1, 0x1.b2335c2cda945p-1},  // 58
    {0x1.07b3120fddf15p-1, 0x1.b6dea1e76eaddp-1},  // 59
    {0x1.0000000000001p-1, 0x1.bb67ae8584caap-1},  // 60
    {0x1.f071eedefa0eep-2, 0x1.bfce277d339c6p-1},  // 61
    {0x1.e0bd27424507ap-2, 0x1.c411b4f6d2707p-1},  // 62
    {0x1.d0e2e2b44de01p-2, 0x1.c83201d3d2c6cp-1},  // 63
    {0x1.c0e45dabe05c9p-2, 0x1.cc2ebbb5638cap-1},  // 64
    {0x1.b0c2d77379853p-2, 0x1.d0079302dd767p-1},  // 65
    {0x1.a07f921061ad1p-2, 0x1.d3bc3aeff7f95p-1},  // 66
    {0x1.901bd2298ffaep-2, 0x1.d74c6982c666ep-1},  // 67
    {0x1.7f98deee59680p-2, 0x1.dab7d7997cb58p-1},  // 68
    {0x1.6ef801fced33ep-2, 0x1.ddfe40effb805p-1},  // 69
    {0x1.5e3a8748a0bf7p-2, 0x1.e11f642522d1bp-1},  // 70
    {0x1.4d61bd000cdddp-2, 0x1.e41b02bfeb4cap-1},  // 71
    {0x1.3c6ef372fe950p-2, 0x1.e6f0e134454ffp-1},  // 72
    {0x1.2b637cf83d5c8p-2, 0x1.e9a0c6e7bdb1fp-1},  // 73
    {0x1.1a40add328e29p-2, 0x1.ec2a7e35e7b80p-1},  // 74
    {0x1.0907dc1930690p-2, 0x1.ee8dd4748bf15p-1},  // 75
    {0x1.ef74bf2e4b923p-3, 0x1.f0ca99f79ba25p-1},  // 76
    {0x1.ccb3236cdc672p-3, 0x1.f2e0a214e870fp-1},  // 77
    {0x1.a9cd9ac4258fap-3, 0x1.f4cfc327a007fp-1},  // 78
    {0x1.86c6ddd766253p-3, 0x1.f697d6938b6c2p-1},  // 79
    {0x1.63a1a7e0b738cp-3, 0x1.f838b8c811c17p-1},  // 80
    {0x1.4060b67a85377p-3, 0x1.f9b24942fe45cp-1},  // 81
    {0x1.1d06c968d9e22p-3, 0x1.fb046a9309479p-1},  // 82
    {0x1.f32d44c4f62d4p-4, 0x1.fc2f025a23e8bp-1},  // 83
    {0x1.ac2609b3c576bp-4, 0x1.fd31f94f867c6p-1},  // 84
    {0x1.64fd6b8c28100p-4, 0x1.fe0d3b41815a2p-1},  // 85
    {0x1.1db8f6d6a5133p-4, 0x1.fec0b7170fff6p-1},  // 86
    {0x1.acbc748efc921p-5, 0x1.ff4c5ed12e61dp-1},  // 87
    {0x1.1de58c9f7dc37p-5, 0x1.ffb0278bf0567p-1},  // 88
    {0x1.1df0b2b89dcf7p-6, 0x1.ffec097f5af8ap-1},  // 89
    {0x1.1a62633145c07p-54, 0x1.0000000000000p+0},  // 90
};

// The table row for a whole degree in [0, 90], or nullptr.
const CosSin* Row(double degrees) {
    // The test is written as a negated conjunction so that NaN is rejected too: both comparisons
    // are false for it. Values below 0 or above 90 are rejected as well. The range test comes
    // before the cast below because converting a double outside int's range to int is undefined.
    if (!(degrees >= 0 && degrees <= 90)) return nullptr;
    // The cast truncates toward zero, so 45.7 gives 45.
    const int whole = static_cast<int>(degrees);
    // Only an exact whole degree takes the table. 45.0 gives row 45, while 45.5 truncates to 45,
    // fails the comparison and yields nullptr. 90.0 passes and reaches the last row, the highest
    // index the array has.
    return whole == degrees ? &kWholeDegrees[whole] : nullptr;
}

}  // namespace

// Whole degrees in [0, 90] read the table. Everything else goes to std::cos: fractions, negatives,
// values beyond 90 and NaN. Only those inputs can still differ between C libraries in the last
// bit.
double CosDegrees(double degrees) {
    const CosSin* row = Row(degrees);
    // The fallback multiplies before it divides, as in degrees * PI / 180. Reordering the
    // expression can change its rounding and so the result.
    return row != nullptr ? row->cos : std::cos(degrees * PI / 180);
}

// The split is the same as in CosDegrees: 30.0 reads row 30 of the table, and 30.25 falls through
// to std::sin.
double SinDegrees(double degrees) {
    const CosSin* row = Row(degrees);
    return row != nullptr ? row->sin : std::sin(degrees * PI / 180);
}
