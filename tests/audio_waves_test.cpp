// SPDX-License-Identifier: MIT
// The two effect sounds as the game carries them: exact wave layout, and
// levels that neither clip, sit off centre, nor click at the end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>

#include "resources.h"

namespace {

// Little-endian reads: U16 puts the first byte low, and U32 joins two such halves, so the bytes 28
// 00 00 00 give 40.
uint32_t U16(const unsigned char* p) { return p[0] | p[1] << 8; }
uint32_t U32(const unsigned char* p) { return U16(p) | U16(p + 2) << 16; }
int32_t S24(const unsigned char* p) {
    // Three little-endian bytes are joined and then sign-extended from bit 23, so FF FF FF gives
    // 0xFFFFFF - 0x1000000 = -1.
    const int32_t v = p[0] | p[1] << 8 | p[2] << 16;
    return v & 0x800000 ? v - 0x1000000 : v;
}

// Each case is one built-in wave: dataBytes is the size of its data chunk and frames its frame
// count, tied together by frames * 6 == dataBytes.
struct WaveCase {
    int id;
    uint32_t dataBytes;
    uint32_t frames;
};
void PrintTo(const WaveCase& c, std::ostream* os) { *os << "wave " << c.id; }

class EffectWave : public testing::TestWithParam<WaveCase> {
protected:
    void SetUp() override {
        // These are assertions, so a missing resource or a size other than 80 header bytes plus
        // the data ends the test before any sample is read.
        ASSERT_TRUE(ResourceBytes(GetParam().id, res)) << "wave " << GetParam().id << " is not built in";
        ASSERT_EQ(res.size, 80u + GetParam().dataBytes);
    }
    // The 80 header bytes are RIFF 12, fmt chunk 8 + 40, fact chunk 12 and the data chunk header
    // 8.
    const unsigned char* Samples() const { return res.data + 80; }
    // A frame is 6 bytes, one 3-byte sample per channel, so frame 2 of channel 1 starts at byte 2
    // * 6 + 3 = 15.
    int32_t Sample(uint32_t frame, int ch) const { return S24(Samples() + frame * 6 + ch * 3); }
    ResourceData res{};
};

TEST_P(EffectWave, ChunksAndFormatFieldsAreExact) {
    const unsigned char* p = res.data;
    const WaveCase c = GetParam();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), 4), "RIFF");
    // The RIFF size counts every byte after its own 8-byte header.
    EXPECT_EQ(U32(p + 4), res.size - 8);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 8), 4), "WAVE");

    const unsigned char* fmt = p + 12;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(fmt), 4), "fmt ");
    EXPECT_EQ(U32(fmt + 4), 40u);
    EXPECT_EQ(U16(fmt + 8), 0xFFFEu);     // WAVE_FORMAT_EXTENSIBLE
    EXPECT_EQ(U16(fmt + 10), 2u);         // channels
    EXPECT_EQ(U32(fmt + 12), 44100u);     // frames per second
    // 44100 frames a second times a 6-byte block gives 264600.
    EXPECT_EQ(U32(fmt + 16), 264600u);    // bytes per second
    EXPECT_EQ(U16(fmt + 20), 6u);         // block align
    EXPECT_EQ(U16(fmt + 22), 24u);        // bits per sample
    EXPECT_EQ(U16(fmt + 24), 22u);        // extension size
    EXPECT_EQ(U16(fmt + 26), 24u);        // valid bits
    EXPECT_EQ(U32(fmt + 28), 3u);         // front left | front right
    const unsigned char pcm[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                   0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    EXPECT_EQ(std::memcmp(fmt + 32, pcm, 16), 0) << "sub-format is not KSDATAFORMAT_SUBTYPE_PCM";

    // The fact chunk follows the 8-byte fmt header and its 40-byte body.
    const unsigned char* fact = fmt + 48;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(fact), 4), "fact");
    EXPECT_EQ(U32(fact + 4), 4u);
    EXPECT_EQ(U32(fact + 8), c.frames);

    const unsigned char* data = fact + 12;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), 4), "data");
    EXPECT_EQ(U32(data + 4), c.dataBytes);
    // For the fire case, 42779 frames * 6 bytes = 256674.
    EXPECT_EQ(c.frames * 6, c.dataBytes);
}

TEST_P(EffectWave, LevelsAreCleanAndTheEndIsSilent) {
    const uint32_t frames = GetParam().frames;
    const double fullScale = 8388607.0;
    // The ceiling is about 0.891 of full scale, near 7474000.
    const double ceiling = fullScale * std::pow(10.0, -1.0 / 20.0);  // -1 dBFS
    for (int ch = 0; ch < 2; ++ch) {
        double peak = 0, sum = 0, energy = 0, early = 0, late = 0;
        // The early window is the first 8820 frames (0.2 s); the late window is the second half of
        // the wave.
        const uint32_t earlyEnd = 44100 / 5, lateStart = frames / 2;
        for (uint32_t f = 0; f < frames; ++f) {
            const double v = Sample(f, ch);
            peak = std::fmax(peak, std::fabs(v));
            sum += v;
            energy += v * v;
            if (f < earlyEnd) early += v * v;
            if (f >= lateStart) late += v * v;
        }
        const double rms = std::sqrt(energy / frames);
        // This compares the mean power of the early window with that of the late one, in dB;
        // passing 12 dB means the late mean square is under about 1/16 of the early one.
        const double decayDb = 10 * std::log10((early / earlyEnd) / (late / (frames - lateStart)));
        SCOPED_TRACE("channel " + std::to_string(ch));
        EXPECT_LE(peak, ceiling) << "clips above -1 dBFS";
        EXPECT_GT(peak, fullScale * 0.5) << "far too quiet";
        EXPECT_GT(20 * std::log10(rms / fullScale), -25.0) << "little more than a click";
        EXPECT_GT(decayDb, 12.0) << "an impact is loudest at its start and dies away";
        EXPECT_LT(std::fabs(sum / frames), fullScale * 1e-4) << "DC offset";
        // The fade leaves exact silence at the end and nothing audible just before.
        EXPECT_EQ(Sample(frames - 1, ch), 0);
        // The last 441 frames are 10 ms at 44100 frames a second.
        for (uint32_t f = frames - 441; f < frames; ++f)
            ASSERT_LT(std::abs(Sample(f, ch)), fullScale * 1e-3) << "frame " << f;
    }
}

TEST_P(EffectWave, HasSomeStereoWidth) {
    uint32_t differing = 0;
    // A frame counts once when its two channels differ; more than half the frames must.
    for (uint32_t f = 0; f < GetParam().frames; ++f) differing += Sample(f, 0) != Sample(f, 1);
    EXPECT_GT(differing, GetParam().frames / 2);
}

INSTANTIATE_TEST_SUITE_P(Waves, EffectWave,
                         testing::Values(WaveCase{WAVE_FIRE, 256674, 42779}, WaveCase{WAVE_LAND, 245514, 40919}),
                         [](const testing::TestParamInfo<WaveCase>& i) {
                             // Any id other than the fire wave is named Land.
                             return std::string(i.param.id == WAVE_FIRE ? "Fire" : "Land");
                         });

}  // namespace
