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
#include <vector>

#include "backend.h"
#include "wide.h"

HINSTANCE appInstance = nullptr;

namespace {

// The options and keys from the desktop's table (one table for both
// programs), then where this program keeps its files.
std::string Usage() {
    return UsageText() +
           "\nFiles:\n"
           "  The best score: %APPDATA%\\Tolvenar\\HighScore.ini\n"
           "  The settings: %APPDATA%\\Tolvenar\\settings.ini\n"
           "  The music, BGM.mid, is looked for in the current folder, then beside the program.\n";
}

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

// 0 to run the game, otherwise the exit code.
int ReadArguments(WindowOptions* options) {
    int argc = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::string> args;
    for (int i = 0; wide != nullptr && i < argc; i++) args.push_back(Narrow(wide[i]));
    if (wide != nullptr) LocalFree(wide);
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    Options& o = options->options;
    std::string error;
    if (!ParseOptions(static_cast<int>(argv.size()), argv.data(), &o, &error)) {
        Tell("tolvenar: " + error + "\n" + Usage(), true);
        return 2;
    }
    if (o.help) {
        Tell(Usage(), false);
        return 0;
    }
    if (o.version) {
        Tell("tolvenar " TOLVENAR_VERSION "\n", false);
        return 0;
    }
    if (!o.recordPath.empty()) {
        // Said before the window opens, while the player can still read it.
        FILE* f = std::fopen(o.recordPath.c_str(), "wb");
        if (f == nullptr) {
            Tell("tolvenar: cannot write the recording " + o.recordPath + ": " + std::strerror(errno) + "\n", true);
            return 2;
        }
        std::fclose(f);
    }
    return -1;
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

    const int failed = OpenGameWindow(options, showCommand);
    if (failed != 0) return failed;
    return RunMessageLoop();
}
