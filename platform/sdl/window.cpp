// SPDX-License-Identifier: MIT
// The window: its opening size, full screen, and the size the player gives
// it, which is kept for the next run.
#include <SDL.h>

#include <cmath>
#include <cstdio>

#include "canvas.h"
#include "desktop.h"
#include "options.h"
#include "scaling.h"
#include "settings.h"

namespace {

SDL_Window* window = nullptr;
// The window's size out of full screen as we last knew it, in window units:
// a size change to anything else came from the player.
int windowedW = 0;
int windowedH = 0;

}  // namespace

SDL_Window* OpenWindow(const Options& options) {
    Settings& s = CurrentSettings();
    if (options.scale >= 0 && (options.scale != s.scale || s.windowW != 0)) {
        s.scale = options.scale;
        s.windowW = s.windowH = 0;
        SettingsChanged();
    }
    window = SDL_CreateWindow("Tolvenar", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, CANVAS_WIDTH, CANVAS_HEIGHT,
                              SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window == nullptr) {
        std::fprintf(stderr, "tolvenar: cannot open the window: %s\n", SDL_GetError());
        return nullptr;
    }
    // Pixels per window unit: 1 on X11, 2 on a display scaled by 2 elsewhere.
    int unitsW = 0, unitsH = 0, pixelsW = 0, pixelsH = 0;
    SDL_GetWindowSize(window, &unitsW, &unitsH);
    SDL_GetWindowSizeInPixels(window, &pixelsW, &pixelsH);
    const double density = unitsW > 0 && pixelsW > 0 ? static_cast<double>(pixelsW) / unitsW : 1.0;

    const int display = SDL_GetWindowDisplayIndex(window);
    SDL_Rect usable{0, 0, CANVAS_WIDTH, CANVAS_HEIGHT};
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) usable = SDL_Rect{0, 0, CANVAS_WIDTH, CANVAS_HEIGHT};
    const WindowSize size = s.windowW > 0
                                ? RememberedOrOpeningSize(s.windowW, s.windowH, usable.w, usable.h, density)
                                : OpeningSize(usable.w, usable.h, density, s.scale);
    // Never smaller than the game at 1x.
    SDL_SetWindowMinimumSize(window, static_cast<int>(std::ceil(CANVAS_WIDTH / density)),
                             static_cast<int>(std::ceil(CANVAS_HEIGHT / density)));
    SDL_SetWindowSize(window, size.w, size.h);
    const int centred = SDL_WINDOWPOS_CENTERED_DISPLAY(display < 0 ? 0 : display);
    SDL_SetWindowPosition(window, centred, centred);
    windowedW = size.w;
    windowedH = size.h;
    SetWindowIcon(window);
    if (s.fullScreen || options.fullScreen) SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return window;
}

// A desktop full screen: the window covers the screen, the mode stays.
void ToggleFullScreen() {
    const bool on = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) == 0;
    if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        std::fprintf(stderr, "tolvenar: cannot change to %s: %s\n", on ? "full screen" : "a window", SDL_GetError());
        return;
    }
    // Without a window manager the window never left its size, but SDL
    // takes it for the screen's on the way back: say which it is, or the
    // picture and the remembered size would be the screen's.
    if (!on && (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) == 0) SDL_SetWindowSize(window, windowedW, windowedH);
    CurrentSettings().fullScreen = on;
    SettingsChanged();
}

void WindowSizeChanged() {
    if ((SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) != 0) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w == windowedW && h == windowedH) return;
    if (!WindowFitsBuffer()) {
        // Made larger from outside than a picture can be drawn: back to where it was.
        SDL_SetWindowSize(window, windowedW, windowedH);
        return;
    }
    windowedW = w;
    windowedH = h;
    Settings& s = CurrentSettings();
    s.windowW = w;
    s.windowH = h;
    SettingsChanged();
}

bool WindowFitsBuffer() {
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window, &w, &h);
    return w <= MAX_WINDOW_SIDE && h <= MAX_WINDOW_SIDE;
}
