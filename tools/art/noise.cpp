// SPDX-License-Identifier: MIT
#include "noise.h"

#include <cmath>

namespace art {

// Mixes the three inputs into one 32-bit value with multiply and xorshift rounds. Unsigned
// wraparound is well defined, so the result is the same on every run.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B1u ^ x * 0x85EBCA77u ^ y * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

float Random01(int x, int y, uint32_t seed) {
    // Keeps the top 24 bits, which a float holds exactly. Dividing by 2^24 gives at most (2^24 −
    // 1)/2^24, so the result never reaches 1.
    return float(Hash(uint32_t(x), uint32_t(y), seed) >> 8) / float(1u << 24);
}

float Noise(float x, float y, float scale, uint32_t seed) {
    const float fx = x / scale;
    const float fy = y / scale;
    const float gx = std::floor(fx);
    const float gy = std::floor(fy);
    const int ix = int(gx);
    const int iy = int(gy);
    float tx = fx - gx;
    float ty = fy - gy;
    // Smoothstep eases the fraction so the slope is zero at each lattice point, which avoids
    // creases along cell borders.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    // The four corners of the cell are blended bilinearly: first along x, then between the two
    // rows along y.
    const float a = Random01(ix, iy, seed);
    const float b = Random01(ix + 1, iy, seed);
    const float c = Random01(ix, iy + 1, seed);
    const float d = Random01(ix + 1, iy + 1, seed);
    const float top = a + (b - a) * tx;
    const float bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

float Fbm(float x, float y, float scale, uint32_t seed, int octaves) {
    float sum = 0;
    float weight = 0.5f;
    float total = 0;
    // Each octave halves both weight and scale and gets its own seed. Dividing by the summed
    // weights keeps the result in Noise's range: four octaves give total 0.9375. octaves must be
    // at least 1, or total stays zero.
    for (int i = 0; i < octaves; i++) {
        sum += weight * Noise(x, y, scale, seed + uint32_t(i) * 7919u);
        total += weight;
        weight *= 0.5f;
        scale *= 0.5f;
    }
    return sum / total;
}

}  // namespace art
