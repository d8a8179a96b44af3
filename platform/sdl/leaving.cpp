// SPDX-License-Identifier: MIT
// The ways out of the program that do not go through the loop's end: the
// signals it is sent, and the X display going away, refusing a request or
// destroying the window. Each of them either ends up in the loop's own
// ending (with every closing save) or makes the closing saves itself and
// leaves at once.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "desktop.h"

namespace {

void (*closingSaves)() = nullptr;
Window ourWindow = 0;
// Xlib is SDL's, loaded at run time: the program itself does not link it.
int (*getErrorText)(Display*, int, char*, int) = nullptr;

// The terminal that started the game was closed: SDL's SIGTERM handler asks
// the loop to end, with its saves, as for SIGTERM itself.
void OnHangUp(int) {
    raise(SIGTERM);
}

[[noreturn]] void SaveAndLeave(const char* why) {
    // Another error while saving (a second request failing) must not save twice.
    static bool leaving = false;
    if (!leaving) {
        leaving = true;
        std::fprintf(stderr, "tolvenar: %s; saving the high score and stopping\n", why);
        if (closingSaves != nullptr) closingSaves();
    }
    std::fflush(stderr);
    std::_Exit(1);
}

// Xlib calls this when the server goes away (it died, or the window was
// force-closed) and would then end the program itself.
int OnDisplayLost(Display*) {
    SaveAndLeave("lost the connection to the display");
}

// Xlib's own handler for an error reply ends the program through exit(), in
// the middle of whatever the loop was doing. They come when the window is
// destroyed from outside; nothing can be drawn after one, so it is the
// display lost, only said more precisely.
int OnDisplayError(Display* display, XErrorEvent* error) {
    char text[160] = "";
    if (getErrorText != nullptr) getErrorText(display, error->error_code, text, sizeof text);
    char why[256];
    std::snprintf(why, sizeof why, "the display refused a request (%s, request %d.%d)", text, error->request_code,
                  error->minor_code);
    SaveAndLeave(why);
}

}  // namespace

void HandleSignals() {
    // A write past a file-size limit, or into a pipe nobody reads (standard
    // error, once the terminal is gone), fails and is told like any other
    // failed write, instead of ending the game before its saves.
    signal(SIGXFSZ, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    // Left alone when ignored on purpose (nohup).
    struct sigaction old {};
    if (sigaction(SIGHUP, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) {
        struct sigaction hangUp {};
        hangUp.sa_handler = OnHangUp;
        sigemptyset(&hangUp.sa_mask);
        sigaction(SIGHUP, &hangUp, nullptr);
    }
}

// SDL loads Xlib itself; the handlers are set in that same library.
void WatchTheDisplay(SDL_Window* window, void (*saves)()) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr) return;
    const auto setIo = reinterpret_cast<XIOErrorHandler (*)(XIOErrorHandler)>(dlsym(xlib, "XSetIOErrorHandler"));
    const auto setError = reinterpret_cast<XErrorHandler (*)(XErrorHandler)>(dlsym(xlib, "XSetErrorHandler"));
    closingSaves = saves;
    getErrorText = reinterpret_cast<decltype(getErrorText)>(dlsym(xlib, "XGetErrorText"));
    if (setIo != nullptr) setIo(OnDisplayLost);
    if (setError != nullptr) setError(OnDisplayError);
    // A window destroyed while the game asks nothing of it (paused, say)
    // brings no error: its DestroyNotify is the only sign.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        ourWindow = info.info.x11.window;
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
}

void SystemWindowEvent(const SDL_SysWMmsg* message) {
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11 || ourWindow == 0) return;
    const XEvent& event = message->msg.x11.event;
    if (event.type == DestroyNotify && event.xdestroywindow.window == ourWindow) {
        SaveAndLeave("the window was destroyed from outside");
    }
}
