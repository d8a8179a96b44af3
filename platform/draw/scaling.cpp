// SPDX-License-Identifier: MIT
#include "scaling.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "canvas.h"

namespace {

int Max(int a, int b) {
    return a > b ? a : b;
}

int Min(int a, int b) {
    return a < b ? a : b;
}

// The smallest multiple that is not smaller than the game in window units:
// on a display scaled by 2 a 1x frame would be half the size of everything else.
int SmallestScale(double pixelsPerUnit) {
    return Max(1, static_cast<int>(std::ceil(pixelsPerUnit - 1e-6)));
}

WindowSize SizeAt(int scale, double pixelsPerUnit) {
    return WindowSize{scale, static_cast<int>(std::lround(CANVAS_WIDTH * scale / pixelsPerUnit)),
                      static_cast<int>(std::lround(CANVAS_HEIGHT * scale / pixelsPerUnit))};
}

// Each pixel twice: the common 2x, worth four pixels at a time where the
// machine has SSE2 (every x86-64).
void DoubleRow(const uint32_t* s, uint32_t* d, int n) {
    int x = 0;
#if defined(__SSE2__)
    for (; x + 4 <= n; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * x), _mm_unpacklo_epi32(v, v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * x + 4), _mm_unpackhi_epi32(v, v));
    }
#endif
    for (; x < n; x++) d[2 * x] = d[2 * x + 1] = s[x];
}

// Each pixel k times, k of 3 or more (screens of 4K and up). With SSE2,
// four copies a store; a pixel's last store may overlap the one before,
// and at 3x it reaches into the next pixel's place, written next.
void WidenRow(const uint32_t* s, uint32_t* d, int n, int k) {
#if defined(__SSE2__)
    for (int x = 0; x < n - 1; x++, d += k) {
        const __m128i v = _mm_set1_epi32(static_cast<int>(s[x]));
        for (int j = 0; j + 4 < k; j += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + (k < 4 ? 0 : k - 4)), v);
    }
    for (int j = 0; j < k; j++) d[j] = s[n - 1];  // the last stays within the row
#else
    for (int x = 0; x < n; x++) {
        for (int j = 0; j < k; j++) *d++ = s[x];
    }
#endif
}

}  // namespace

FramePlace Letterbox(int areaW, int areaH) {
    const int scale = Max(1, Min(areaW / CANVAS_WIDTH, areaH / CANVAS_HEIGHT));
    const int w = CANVAS_WIDTH * scale;
    const int h = CANVAS_HEIGHT * scale;
    return FramePlace{scale, (areaW - w) / 2, (areaH - h) / 2, w, h};
}

void AreaToCanvas(const FramePlace& place, int areaX, int areaY, int* canvasX, int* canvasY) {
    // Rounded down, so the band just left of the frame is -1, not 0.
    auto down = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    *canvasX = down(areaX - place.x, place.scale);
    *canvasY = down(areaY - place.y, place.scale);
}

WindowSize OpeningSize(int usableW, int usableH, double pixelsPerUnit, int wantedScale) {
    if (!(pixelsPerUnit > 0)) pixelsPerUnit = 1;
    if (wantedScale >= 1) return SizeAt(Min(wantedScale, MAX_SCALE), pixelsPerUnit);
    const double w = usableW * pixelsPerUnit * OPENING_SHARE;
    const double h = usableH * pixelsPerUnit * OPENING_SHARE;
    int scale = Min(static_cast<int>(w / CANVAS_WIDTH), static_cast<int>(h / CANVAS_HEIGHT));
    scale = Min(Max(scale, SmallestScale(pixelsPerUnit)), MAX_SCALE);
    return SizeAt(scale, pixelsPerUnit);
}

WindowSize RememberedOrOpeningSize(int savedW, int savedH, int usableW, int usableH, double pixelsPerUnit) {
    if (!(pixelsPerUnit > 0)) pixelsPerUnit = 1;
    const WindowSize smallest = SizeAt(1, pixelsPerUnit);
    if (savedW >= smallest.w && savedH >= smallest.h && savedW <= usableW && savedH <= usableH) {
        const double pixelsW = savedW * pixelsPerUnit, pixelsH = savedH * pixelsPerUnit;
        if (pixelsW <= MAX_WINDOW_SIDE && pixelsH <= MAX_WINDOW_SIDE) {
            const FramePlace place =
                Letterbox(static_cast<int>(std::lround(pixelsW)), static_cast<int>(std::lround(pixelsH)));
            return WindowSize{place.scale, savedW, savedH};
        }
    }
    return OpeningSize(usableW, usableH, pixelsPerUnit, 0);
}

void ScaleCopy(const Canvas& src, const FramePlace& place, uint32_t* dst, int dstW, int dstH, int pitch) {
    ScaleCopyArea(src, 0, 0, src.width, src.height, place, dst, dstW, dstH, pitch);
}

void ScaleCopyArea(const Canvas& src, int ax, int ay, int aw, int ah, const FramePlace& place, uint32_t* dst, int dstW,
                   int dstH, int pitch) {
    const int k = place.scale;
    auto row = [&](int y) {
        return reinterpret_cast<uint32_t*>(reinterpret_cast<unsigned char*>(dst) + static_cast<ptrdiff_t>(y) * pitch);
    };
    // The area's rectangle on the destination.
    const int left = place.x + ax * k, top = place.y + ay * k;
    const bool inside = left >= 0 && top >= 0 && left + aw * k <= dstW && top + ah * k <= dstH;
    if (!inside) {
        // Only a screen smaller than the game gets here: a plain clipped copy.
        const int x0 = Max(0, left), x1 = Min(dstW, left + aw * k);
        const int y0 = Max(0, top), y1 = Min(dstH, top + ah * k);
        for (int y = y0; y < y1; y++) {
            const uint32_t* s = src.pixels + static_cast<size_t>((y - place.y) / k) * static_cast<size_t>(src.width);
            uint32_t* d = row(y);
            for (int x = x0; x < x1; x++) d[x] = s[(x - place.x) / k];
        }
        return;
    }
    if (aw <= 0) return;
    const size_t rowBytes = static_cast<size_t>(aw) * static_cast<size_t>(k) * 4;
    for (int sy = ay; sy < ay + ah; sy++) {
        const uint32_t* s = src.pixels + static_cast<size_t>(sy) * static_cast<size_t>(src.width) + ax;
        uint32_t* first = row(place.y + sy * k) + left;
        if (k == 1) {
            std::memcpy(first, s, rowBytes);
            continue;
        }
        if (k == 2) {
            DoubleRow(s, first, aw);
        } else {
            WidenRow(s, first, aw, k);
        }
        // The other rows of this one are the same pixels.
        for (int r = 1; r < k; r++) std::memcpy(row(place.y + sy * k + r) + left, first, rowBytes);
    }
}
