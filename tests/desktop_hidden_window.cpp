// SPDX-License-Identifier: MIT
// Preloaded into the desktop program by its test of the ways out: SDL tells
// nothing of the window's X handle, so the game cannot watch for the window
// being destroyed and learns of it only from the error its next request
// brings, which is then the way out under test.
extern "C" int SDL_GetWindowWMInfo(void*, void*) {
    return 0;
}
