// SPDX-License-Identifier: MIT
// tolvenar: the game in a window of its own, with sound and music.
#include <SDL.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "canvas.h"
#include "desktop_board.h"
#include "desktop.h"
#include "draw.h"
#include "music_files.h"
#include "options.h"
#include "overlays.h"
#include "platform.h"
#include "replay.h"
#include "score_keeper.h"
#include "score_store.h"
#include "settings.h"
#include "resources.h"
#include "system.h"
#include "text.h"

namespace {

// The options and keys from their table, then where the files are; the
// folders are those of this copy of the program, wherever it was installed.
void PrintUsage(FILE* out) {
    std::fputs(UsageText().c_str(), out);
    std::fputs("\nFiles:\n"
               "  The best score: $XDG_DATA_HOME/tolvenar/HighScore.ini\n"
               "    (~/.local/share/tolvenar when XDG_DATA_HOME is not set).\n"
               "  The settings: $XDG_CONFIG_HOME/tolvenar/settings.ini\n"
               "    (~/.config/tolvenar when XDG_CONFIG_HOME is not set).\n"
               "  The music, BGM.mid, is looked for in these folders, in this order:\n",
               out);
    for (const std::string& folder : MusicFolders()) {
        std::fprintf(out, "    %s%s\n", folder.c_str(), folder == "." ? " (the current folder)" : "");
    }
    std::fputs("See tolvenar(6) for more.\n", out);
}

const char* const kNoDisplay = "tolvenar: no display to open the window on; set DISPLAY, or run under xvfb-run\n";

const char* Value(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

// SDL quietly falls back to a window nobody can see when there is no
// display. Unless a video driver was asked for on purpose, try only the
// display systems the environment names, and refuse when there is none.
bool ChooseVideoDriver() {
    if (Set("SDL_VIDEODRIVER")) return true;
    const bool x11 = Set("DISPLAY");
    const bool wayland = Set("WAYLAND_DISPLAY");
    if (!x11 && !wayland) {
        std::fputs(kNoDisplay, stderr);
        return false;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 && wayland ? "x11,wayland" : x11 ? "x11" : "wayland");
    return true;
}

bool OnRealDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (Set("SDL_VIDEODRIVER") || (driver != nullptr && std::strcmp(driver, "offscreen") != 0 &&
                                   std::strcmp(driver, "dummy") != 0)) {
        return true;
    }
    std::fputs(kNoDisplay, stderr);
    return false;
}

void SaveInTheBackground(int value) {
    SaveScoreTelling(UserDataFolder(), value);
}

// What the loop's end saves, for a way out that skips it (the display gone).
void ClosingSaves() {
    ScoreKeeperStop();
    DesktopBoardStop();
    GameDestroy();
    RecordFinish();
    SaveSettingsNow();
}

// The recording is started with the game, once the window and the sound are
// up; a file that cannot be written is said before any of that. The check
// leaves a file that is there as it was, and makes none.
bool CheckRecordingPath(const char* path, std::string* error) {
    struct stat st {};
    int fd = -1;
    if (stat(path, &st) == 0) {
        if (S_ISFIFO(st.st_mode)) return true;  // opening it would wait for a reader
        fd = open(path, O_WRONLY | O_CLOEXEC);
    } else if (lstat(path, &st) == 0) {
        return true;  // a link to nothing yet: the recording makes its target
    } else {
        fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) unlink(path);
    }
    if (fd < 0) {
        *error = std::string("cannot write the recording ") + path + ": " + std::strerror(errno);
        return false;
    }
    close(fd);
    return true;
}

// --lang for this run, else the settings' Language= (which only ever holds
// a language the game has); a code the game lacks is told and passed over.
GameLanguage ChooseLanguage(const std::string& asked, const std::string& kept) {
    GameLanguage language = GameLanguage::Korean;
    GameLanguageFromCode(kept.c_str(), &language);
    if (!asked.empty() && !GameLanguageFromCode(asked.c_str(), &language)) {
        std::fprintf(stderr, "tolvenar: --lang takes ko or en, not '%s'; the texts stay in %s\n", asked.c_str(),
                     GameLanguageCode(language));
    }
    return language;
}

// The pictures decoded and the font opened on a thread of their own while
// the display starts up, which mostly waits on the X server; the game is
// created once it is done, and nothing else touches them meanwhile.
// The built-in bitmaps and waves are read once, when decoded: their pages
// then go back to the system (a private mapping of the program's file,
// read from it again if ever touched).
void ReleaseResourcePages(int id) {
    ResourceData res;
    if (!ResourceBytes(id, res)) return;
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pageSize <= 0) return;
    const uintptr_t page = static_cast<uintptr_t>(pageSize);
    const uintptr_t from = (reinterpret_cast<uintptr_t>(res.data) + page - 1) & ~(page - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(res.data) + res.size) & ~(page - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

int ReadyThePictures(void*) {
    for (int i = 0; i < SPRITE_COUNT; i++) LoadSprite(FIRST_BITMAP_ID + i);
    DecodeLoadedPictures();
    for (int i = 0; i < SPRITE_COUNT; i++) ReleaseResourcePages(FIRST_BITMAP_ID + i);
    TextFontAvailable();
    return 0;
}

struct ReadyingPictures {
    SDL_Thread* thread = SDL_CreateThread(ReadyThePictures, "pictures", nullptr);
    void Wait() {
        if (thread != nullptr) SDL_WaitThread(thread, nullptr);
        thread = nullptr;
    }
    ~ReadyingPictures() { Wait(); }
};

Options soundOptions;

void StartSound() {
    const Settings& settings = CurrentSettings();
    if (!soundOptions.noSound) SoundInit();
    SoundSetMusic(settings.music && !soundOptions.noMusic);
    SoundSetEffects(settings.effects);
    SoundSetVolume(settings.volume);
    SoundStartMusic();
    for (int id : {static_cast<int>(WAVE_FIRE), static_cast<int>(WAVE_LAND)}) ReleaseResourcePages(id);
}

}  // namespace

int main(int argc, char** argv) {
    HandleSignals();
    ClockStart();
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "tolvenar: %s\n", error.c_str());
        PrintUsage(stderr);
        return 2;
    }
    if (options.help) {
        PrintUsage(stdout);
        return 0;
    }
    if (options.version) {
        std::puts("tolvenar " TOLVENAR_VERSION);
        return 0;
    }
    if (!options.submitPath.empty()) return DesktopSubmit(options);
    // A bad recording is refused before any window opens.
    Replay replay;
    const char* replayPath = options.replayPath.empty() ? nullptr : options.replayPath.c_str();
    const char* recordPath = options.recordPath.empty() ? nullptr : options.recordPath.c_str();
    if (replayPath != nullptr && !ReplayLoad(replayPath, &replay, &error)) {
        std::fprintf(stderr, "tolvenar: %s\n", error.c_str());
        return 2;
    }
    if (recordPath != nullptr && !CheckRecordingPath(recordPath, &error)) {
        std::fprintf(stderr, "tolvenar: %s\n", error.c_str());
        return 2;
    }

    ReadyingPictures pictures;
    if (!ChooseVideoDriver()) return 1;
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Present through the X server's shared-memory image rather than SDL's
    // OpenGL-backed window surface: under software GL the latter costs about
    // a fifth of a core and 90 MB more. The environment may still override.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "tolvenar: cannot open the display (DISPLAY='%s', WAYLAND_DISPLAY='%s'): %s; "
                     "check that it is running, or run under xvfb-run\n",
                     Value("DISPLAY"), Value("WAYLAND_DISPLAY"), SDL_GetError());
        SDL_Quit();
        return 1;
    }
    if (!OnRealDisplay()) {
        SDL_Quit();
        return 1;
    }
    LoadSettings();
    SDL_Window* window = OpenWindow(options);
    if (window == nullptr || !PresentInit(window)) {
        SDL_Quit();
        return 1;
    }
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "tolvenar: no gamepads: %s\n", SDL_GetError());
    }
    soundOptions = options;

    // A recording being watched brings its own seed and best score.
    GameConfig game;
    game.nowUs = ClockNowUs();
    game.seed = replayPath != nullptr ? replay.seed : static_cast<uint32_t>(std::time(nullptr));
    game.storedBest = replayPath != nullptr ? replay.highScore : LoadScoreTelling(UserDataFolder());
    game.outputs.playEffect = EffectSound;
    game.outputs.saveBest = KeepBest;
    game.startLives = options.debugLives;
    game.language = ChooseLanguage(options.language, CurrentSettings().language);
    if (replayPath != nullptr) PlaybackStart(window);
    pictures.Wait();
    GameCreate(game);
    if (replayPath != nullptr) {
        ReplayPlayStart(replay);
    } else if ((recordPath != nullptr && !RecordStart(recordPath, "tolvenar", &error)) ||
               !DesktopBoardStart(options, game, window, &error)) {
        std::fprintf(stderr, "tolvenar: %s\n", error.c_str());
        SoundShutdown();
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 2;
    }
    const GameView& view = GameViewNow();
    PrepareOverlays(*view.texts);
    WatchTheDisplay(window, ClosingSaves);
    if (replayPath == nullptr) ScoreKeeperStart(view.bestScore, SaveInTheBackground);
    SDL_ShowWindow(window);

    // The sound device and the music (whose whole file is checked first)
    // are opened once the first picture is up: nothing is heard before then.
    RunGameLoop(StartSound);

    ScoreKeeperStop();
    DesktopBoardStop();
    RecordFinish();
    GameDestroy();
    SaveSettingsNow();
    if (std::getenv("TOLVENAR_STATS") != nullptr) std::fprintf(stderr, "%s\n", LoopStatsLine(GetLoopStats()).c_str());
    SoundShutdown();
    SDL_DestroyWindow(window);
    SDL_Quit();
    return PlaybackExitCode();
}
