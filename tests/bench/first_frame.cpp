// SPDX-License-Identifier: MIT
// Time from exec to the first picture on the screen: starts PROGRAM, waits
// for its window to be mapped, then reads rows of that window from the X
// server until one pixel is not black, and prints the milliseconds since
// just before the fork. Run it on an X server of its own with a black root
// (Xvfb -br) and no window manager, so that only PROGRAM draws there.
//
//   first_frame [--timeout SECONDS] PROGRAM [ARGS...]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// A window that goes away between two requests is not an error here.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// True when one of 16 rows across the window has a pixel that is not black.
// Only the part on the screen is read: X refuses to read a window's pixels
// past the screen's edge.
bool ShowsSomething(Display* display, Window window) {
    XWindowAttributes a{};
    if (XGetWindowAttributes(display, window, &a) == 0 || a.map_state != IsViewable || a.width <= 0) return false;
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, a.root, 0, 0, &rootX, &rootY, &child);
    const int screenW = WidthOfScreen(a.screen);
    const int screenH = HeightOfScreen(a.screen);
    const int left = rootX < 0 ? -rootX : 0;
    const int right = rootX + a.width > screenW ? screenW - rootX : a.width;
    const int top = rootY < 0 ? -rootY : 0;
    const int bottom = rootY + a.height > screenH ? screenH - rootY : a.height;
    if (right <= left || bottom <= top) return false;
    for (int row = 0; row < 16; row++) {
        const int y = top + (bottom - top) * (2 * row + 1) / 32;
        XImage* image = XGetImage(display, window, left, y, static_cast<unsigned>(right - left), 1, AllPlanes, ZPixmap);
        if (image == nullptr) return false;
        bool lit = false;
        for (int x = 0; x < right - left && !lit; x++) lit = (XGetPixel(image, x, 0) & 0xFFFFFF) != 0;
        XDestroyImage(image);
        if (lit) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    double timeout = 20;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--timeout") == 0) {
        timeout = std::atof(argv[2]);
        first = 3;
    }
    if (first >= argc || timeout <= 0) {
        std::fprintf(stderr, "usage: first_frame [--timeout SECONDS] PROGRAM [ARGS...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "first_frame: cannot open the display (DISPLAY=%s)\n", std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const double start = Now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[first], argv + first);
        std::perror(argv[first]);
        _exit(127);
    }
    Window window = 0;
    int code = 1;
    while (Now() - start < timeout * 1e3) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect) window = event.xmap.window;
        }
        if (window != 0 && ShowsSomething(display, window)) {
            std::printf("%.1f\n", Now() - start);
            code = 0;
            break;
        }
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "first_frame: %s exited before showing anything\n", argv[first]);
            return 1;
        }
        const timespec pause{0, 500000};
        nanosleep(&pause, nullptr);
    }
    if (code != 0) std::fprintf(stderr, "first_frame: nothing shown within %g s\n", timeout);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    return code;
}
