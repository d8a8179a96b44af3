// SPDX-License-Identifier: MIT
// The floors tolvenar.exe is held against under Wine: a bare Win32 window
// with a 953 x 390 client area that wakes 64 times a second from the
// performance counter, as the game does, and either paints a whole frame
// each time (SetDIBitsToDevice of one of two patterned frames) or, with
// --once, paints only when the system asks (WM_PAINT) and otherwise just
// wakes.
//
//   win_floor.exe [--once]
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The client area's size in pixels: the window is sized from it, each frame holds this many
// pixels, and the bitmap header describes the same size.
constexpr int kWidth = 953;
constexpr int kHeight = 390;
// Both frames are filled once in WinMain before the window exists; `shown` picks which one a paint
// uses, so each timed paint shows the other frame, while with --once `shown` stays 0 and only
// frame 0 is ever painted.
std::vector<uint32_t> frames[2];
long shown = 0;

LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof info.bmiHeader;
            info.bmiHeader.biWidth = kWidth;
            // A negative height makes the bitmap top-down, so element 0 of the vector is the
            // top-left pixel.
            info.bmiHeader.biHeight = -kHeight;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            SetDIBitsToDevice(dc, 0, 0, kWidth, kHeight, 0, 0, 0, kHeight, frames[shown % 2].data(), &info,
                              DIB_RGB_COLORS);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, w, l);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    const bool once = std::strstr(commandLine, "--once") != nullptr;
    for (int f = 0; f < 2; f++) {
        frames[f].resize(static_cast<size_t>(kWidth) * kHeight);
        for (int y = 0; y < kHeight; y++) {
            for (int x = 0; x < kWidth; x++) {
                // Frame 1's pattern is shifted 40 columns, so consecutive paints differ; for
                // example x=1, y=0, f=0 gives 1 * 0x010203 = 0x010203.
                frames[f][static_cast<size_t>(y) * kWidth + x] = static_cast<uint32_t>((x + f * 40) ^ y) * 0x010203u & 0xFFFFFF;
            }
        }
    }
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = L"floor";
    RegisterClassW(&wc);
    RECT r{0, 0, kWidth, kHeight};
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    // The style has no sizing border, so the client area stays at kWidth x kHeight;
    // AdjustWindowRect grows r to the outer size that gives that client area.
    AdjustWindowRect(&r, style, FALSE);
    HWND window = CreateWindowW(L"floor", once ? L"win floor, paints once" : L"win floor, paints 64 a second", style,
                                CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                                instance, nullptr);
    ShowWindow(window, SW_SHOW);
    LARGE_INTEGER frequency;
    LARGE_INTEGER start;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    int64_t last = 0;
    for (;;) {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        // Multiplying before dividing keeps the microseconds exact; a period is 15625 µs, a 64th
        // of a second.
        const int64_t us = (now.QuadPart - start.QuadPart) * 1000000 / frequency.QuadPart;
        const int64_t period = us / 15625;
        // A late wake that skipped periods still paints once, and `last` jumps to the current
        // period.
        if (period > last) {
            last = period;
            if (!once) {
                shown++;
                // Invalidating without erasing, then UpdateWindow, sends WM_PAINT straight away
                // instead of leaving it queued.
                InvalidateRect(window, nullptr, FALSE);
                UpdateWindow(window);
            }
        }
        // Rounds up to whole milliseconds so the wait ends at or after the next period boundary,
        // never before it; with us=20000 and last=1 this is (31250 - 20000 + 999) / 1000 = 12 ms.
        const DWORD wait = static_cast<DWORD>(((last + 1) * 15625 - us + 999) / 1000);
        // With no handles this only sleeps until the timeout or until input arrives.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, wait, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // WM_DESTROY posts this, so closing the window ends the program.
            if (message.message == WM_QUIT) return 0;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}
