// SPDX-License-Identifier: MIT
#include "wave_file.h"

#include <cstddef>

namespace {
// Copies exactly four bytes and adds no terminator, so every tag given here is four characters
// long.
void Tag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}
// Writes the low 16 bits least significant byte first; U32 is built from two of these calls, so
// every header field comes out little-endian.
void U16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}
void U32(std::vector<uint8_t>& out, uint32_t v) {
    U16(out, v & 0xFFFF);
    U16(out, v >> 16);
}
// KSDATAFORMAT_SUBTYPE_PCM as stored in the file.
const uint8_t PCM_SUBTYPE[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
}  // namespace

std::vector<uint8_t> EncodeWave(const std::vector<int32_t>& interleaved) {
    // A trailing sample without a partner is dropped: 5 samples give 2 frames, and the loop below
    // writes only those 4 samples.
    const uint32_t frames = static_cast<uint32_t>(interleaved.size() / WAVE_CHANNELS);
    const uint32_t dataBytes = frames * WAVE_BLOCK;
    // RIFF chunk bodies must have even length; the pad byte counts in the RIFF size but not in the
    // data chunk's size.
    const uint32_t pad = dataBytes & 1;
    std::vector<uint8_t> out;
    // The 80 bytes are the 12-byte RIFF header, 48 for "fmt ", 12 for "fact" and the 8-byte "data"
    // header.
    out.reserve(80 + dataBytes + pad);
    Tag(out, "RIFF");
    // Covers "WAVE" plus each chunk's 8-byte header and body: 100 frames give 600 data bytes and 4
    // + 48 + 12 + 608 = 672.
    U32(out, 4 + (8 + 40) + (8 + 4) + (8 + dataBytes + pad));
    Tag(out, "WAVE");

    Tag(out, "fmt ");
    U32(out, 40);
    U16(out, 0xFFFE);  // WAVE_FORMAT_EXTENSIBLE
    U16(out, WAVE_CHANNELS);
    U32(out, WAVE_RATE);
    U32(out, WAVE_RATE * WAVE_BLOCK);
    U16(out, WAVE_BLOCK);
    U16(out, 24);
    U16(out, 22);  // size of the extension
    U16(out, 24);  // valid bits
    U32(out, 3);   // front left | front right
    for (uint8_t b : PCM_SUBTYPE) out.push_back(b);

    Tag(out, "fact");
    U32(out, 4);
    U32(out, frames);

    Tag(out, "data");
    U32(out, dataBytes);
    // Each sample is stored as its low three bytes, least significant byte first, so negative
    // values keep their two's-complement form in 24 bits.
    for (size_t i = 0; i < static_cast<size_t>(frames) * WAVE_CHANNELS; ++i) {
        const uint32_t v = static_cast<uint32_t>(interleaved[i]);
        out.push_back(v & 0xFF);
        out.push_back((v >> 8) & 0xFF);
        out.push_back((v >> 16) & 0xFF);
    }
    if (pad) out.push_back(0);
    return out;
}
