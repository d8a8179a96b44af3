// SPDX-License-Identifier: MIT
// tolvenar.exe: the game in a window of its own, with sound and music.
#include <windows.h>
#include <io.h>
#include <shellapi.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "backend.h"
#include "wide.h"

HINSTANCE appInstance = nullptr;

namespace {

const char* const kUsage =
    "usage: tolvenar [--help] [--version] [--debug-lives N] [--record FILE]\n"
    "Tolvenar: hold off the war machines with your cannon.\n"
    "  Left/Right move the cannon, Up/Down aim it, Space fires, Enter starts a game.\n"
    "  The best score is kept in %APPDATA%\\Tolvenar\\HighScore.ini.\n"
    "  The music, BGM.mid, is looked for in the current folder and beside the program.\n"
    "  --debug-lives N starts every game with N lives instead of 20 (for trying the end of a game).\n"
    "  --record FILE records the game into FILE as it is played; tolvenar-headless --replay FILE\n"
    "  plays it back.\n";

bool haveStderr = false;

bool Usable(int fd) {
    const intptr_t h = _get_osfhandle(fd);
    return h != -1 && h != -2;
}

// A program built for the window has no console of its own. Output that was
// redirected is used as it is; otherwise the console it was started from, if
// any, gets the messages.
void SetUpOutput() {
    if (!Usable(_fileno(stderr)) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stderr);
        std::freopen("CONOUT$", "w", stdout);
        SetConsoleOutputCP(CP_UTF8);
    }
    haveStderr = Usable(_fileno(stderr));
}

// Help and errors in the command line: on the console, or in a box when
// there is none to print on.
void Tell(const std::string& text, bool error) {
    if (haveStderr) {
        std::fputs(text.c_str(), error ? stderr : stdout);
        std::fflush(error ? stderr : stdout);
    } else {
        MessageBoxW(nullptr, Widen(text).c_str(), L"Tolvenar", MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION));
    }
}

bool ParseLives(const std::wstring& text, int* lives) {
    if (text.empty() || text.size() > 4) return false;
    int n = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return false;
        n = n * 10 + (c - L'0');
    }
    *lives = n;
    return n >= 1;
}

// 0 to run the game, otherwise the exit code.
int ReadArguments(WindowOptions* options) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    int result = -1;
    for (int i = 1; argv != nullptr && i < argc && result < 0; i++) {
        const std::wstring arg = argv[i];
        if (arg == L"--help" || arg == L"-h" || arg == L"/?") {
            Tell(kUsage, false);
            result = 0;
        } else if (arg == L"--version") {
            Tell("tolvenar " TOLVENAR_VERSION "\n", false);
            result = 0;
        } else if (arg == L"--debug-lives" && i + 1 < argc) {
            if (!ParseLives(argv[++i], &options->debugLives)) {
                Tell("tolvenar: --debug-lives needs a number from 1 to 9999, not '" + Narrow(argv[i]) + "'\n", true);
                result = 2;
            }
        } else if (arg == L"--record" && i + 1 < argc && options->recordPath.empty()) {
            options->recordPath = Narrow(argv[++i]);
        } else {
            Tell("tolvenar: unknown argument '" + Narrow(arg) + "'\n" + kUsage, true);
            result = 2;
        }
    }
    if (argv != nullptr) LocalFree(argv);
    if (result < 0 && !options->recordPath.empty()) {
        // Lives set by hand are not an input a recording can hold.
        if (options->debugLives > 0) {
            Tell("tolvenar: a game with --debug-lives cannot be recorded\n", true);
            return 2;
        }
        // Said before the window opens, while the player can still read it.
        FILE* f = std::fopen(options->recordPath.c_str(), "wb");
        if (f == nullptr) {
            Tell("tolvenar: cannot write the recording " + options->recordPath + ": " + std::strerror(errno) + "\n", true);
            return 2;
        }
        std::fclose(f);
    }
    return result;
}

}  // namespace

void Say(const std::string& line) {
    if (haveStderr) {
        std::fputs((line + "\n").c_str(), stderr);
        std::fflush(stderr);
    } else {
        OutputDebugStringW(Widen(line + "\n").c_str());
    }
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    appInstance = instance;
    SetUpOutput();
    WindowOptions options;
    const int early = ReadArguments(&options);
    if (early >= 0) return early;
    const char* stats = std::getenv("TOLVENAR_STATS");
    options.stats = stats != nullptr && stats[0] != '\0';

    SoundInit();
    if (!OpenGameWindow(options, showCommand)) return 1;
    return RunMessageLoop();
}
