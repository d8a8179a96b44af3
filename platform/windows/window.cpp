// SPDX-License-Identifier: MIT
// The window "Tolvenar": a resizable frame whose client area shows the
// game's frame at the largest whole-number scale that fits, centred on
// black, every pixel a crisp square (StretchDIBits at a whole multiple, no
// filtering). The program is aware of each monitor's DPI, so the sizes here
// are the screen's own pixels. F11 and Alt+Enter cover the monitor with a
// borderless window; the screen's mode never changes.
//
// The game's clock is the performance counter. The message loop advances it
// and sleeps until the next base period is due; a window timer advances it
// too, because only timer messages get through while a move or a resize of
// the window runs a modal loop of its own. How often that timer fires does
// not matter (about 100 times a second under Wine, 64 on Windows): the
// counter alone says which steps are due.
//
// The pause and help bands and the game-over notice are drawn into the
// picture by the shared overlays (draw/overlays.h), with the font the
// game's text uses, so the notice reads the same on every system; its keys
// are the game's and its OK button takes a click.
#include <windows.h>
#include <mmsystem.h>

#include <ctime>

#include "backend.h"
#include "canvas.h"
#include "challenge.h"
#include "loop_stats.h"
#include "overlays.h"
#include "platform.h"
#include "playback_clock.h"
#include "replay.h"
#include "scaling.h"
#include "score_keeper.h"
#include "score_store.h"
#include "settings_keeper.h"
#include "system.h"
#include "wide.h"

static_assert(SETTINGS_MAX_SCALE == MAX_SCALE && SETTINGS_MAX_WINDOW_SIDE == MAX_WINDOW_SIDE,
              "the settings hold what the window can take");

HWND gameWindow = nullptr;

namespace {

constexpr wchar_t kClassName[] = L"Tolvenar";
constexpr DWORD kWindowedStyle = WS_OVERLAPPEDWINDOW;
constexpr DWORD kFullScreenStyle = WS_POPUP;
constexpr UINT_PTR kClockTimer = 1;
constexpr int kIconId = 1;
#ifndef WM_DPICHANGED
constexpr UINT WM_DPICHANGED = 0x02E0;
#endif

WindowOptions options;
LARGE_INTEGER frequency;
LARGE_INTEGER origin;
bool framed = false;  // the game's frame is worth showing
bool closing = false;
bool active = true;   // the program has the keyboard
LoopStats stats;
bool presenting = false;  // the paint under way shows a picture the game asked for
PlayerRequests applied;
bool musicOn = true;    // this run's, which --no-music may have turned off
bool effectsOn = true;

// The window.
bool fullScreen = false;
WINDOWPLACEMENT windowed = {};
int knownW = 0, knownH = 0;  // the client size last kept in the settings
bool sizing = false;         // our own size changes, not the player's
FramePlace place = {1, 0, 0, CANVAS_WIDTH, CANVAS_HEIGHT};

// The notice's OK button: pressed on it, and let go on it, dismisses.
NoticeLayout notice{};
bool noticeShown = false;
bool okPressed = false;

// Watching a recording.
Replay replay;
bool watching = false;
bool watchEnded = false;
int watchExitCode = 0;
PlaybackClock playback;

int64_t NowUs() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const int64_t ticks = now.QuadPart - origin.QuadPart;
    const int64_t f = frequency.QuadPart;
    return ticks / f * 1000000 + ticks % f * 1000000 / f;
}

// ---- the system's DPI functions, where it has them (Windows 10 1607 on) ----

using AdjustForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
using DpiForWindowFn = UINT(WINAPI*)(HWND);
AdjustForDpiFn adjustForDpi = nullptr;
DpiForWindowFn dpiForWindow = nullptr;

void FindDpiFunctions() {
    HMODULE user = GetModuleHandleW(L"user32.dll");
    if (user == nullptr) return;
    adjustForDpi = reinterpret_cast<AdjustForDpiFn>(
        reinterpret_cast<void*>(GetProcAddress(user, "AdjustWindowRectExForDpi")));
    dpiForWindow = reinterpret_cast<DpiForWindowFn>(reinterpret_cast<void*>(GetProcAddress(user, "GetDpiForWindow")));
}

// The outer size of a window whose client area is w x h.
SIZE OuterSize(HWND window, int w, int h) {
    RECT r = {0, 0, w, h};
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    if (adjustForDpi != nullptr && dpiForWindow != nullptr) {
        adjustForDpi(&r, style, FALSE, 0, dpiForWindow(window));
    } else {
        AdjustWindowRectEx(&r, style, FALSE, 0);
    }
    return SIZE{r.right - r.left, r.bottom - r.top};
}

RECT MonitorArea(HWND window, bool work) {
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
    return work ? info.rcWork : info.rcMonitor;
}

// ---- the picture ----

void Present() {
    framed = true;
    presenting = true;
    InvalidateRect(gameWindow, nullptr, FALSE);
    UpdateWindow(gameWindow);
    presenting = false;
}

void Paint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT client;
    GetClientRect(window, &client);
    place = Letterbox(client.right, client.bottom);
    if (framed) {
        const GameView& v = GameViewNow();
        const Canvas* frame = GameFrame();
        if (v.noticeOpen && !noticeShown) okPressed = false;  // a new box: no click on it yet
        noticeShown = v.noticeOpen;
        // The game over's notice carries the board's answer (--board).
        GameView shown = v;
        shown.noticeText = WindowsNoticeText(v.noticeText);
        const Canvas* c = ComposeView(frame, shown, true, &notice);
        if (presenting && c == frame) LoopStatsFrame(&stats, NowUs());
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = c->width;
        info.bmiHeader.biHeight = -c->height;  // rows top to bottom, as the canvas has them
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        // Whole multiples with rows and columns repeated, never blended.
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchDIBits(dc, place.x, place.y, place.w, place.h, 0, 0, c->width, c->height, c->pixels, &info,
                      DIB_RGB_COLORS, SRCCOPY);
        ExcludeClipRect(dc, place.x, place.y, place.x + place.w, place.y + place.h);
    }
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EndPaint(window, &ps);
}

// ---- full screen and the window's size ----

void SetFullScreen(bool on) {
    if (on == fullScreen) return;
    HWND w = gameWindow;
    sizing = true;
    if (on) {
        windowed.length = sizeof windowed;
        GetWindowPlacement(w, &windowed);
        const RECT m = MonitorArea(w, false);
        SetWindowLongPtrW(w, GWL_STYLE, kFullScreenStyle | WS_VISIBLE);
        SetWindowPos(w, HWND_TOP, m.left, m.top, m.right - m.left, m.bottom - m.top,
                     SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
    } else {
        SetWindowLongPtrW(w, GWL_STYLE, kWindowedStyle | WS_VISIBLE);
        SetWindowPlacement(w, &windowed);
        SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    }
    sizing = false;
    fullScreen = on;
    InvalidateRect(w, nullptr, FALSE);
}

// The player gave the window a new size: kept for the next run.
void Resized(HWND window, WPARAM how) {
    if (sizing || fullScreen || how != SIZE_RESTORED) return;
    RECT client;
    GetClientRect(window, &client);
    if (client.right == knownW && client.bottom == knownH) return;
    knownW = client.right;
    knownH = client.bottom;
    Settings& s = KeptSettings();
    s.windowW = knownW;
    s.windowH = knownH;
    KeptSettingsChanged(NowUs());
}

// ---- what the player asked for ----

void ApplyRequests() {
    const PlayerRequests& r = GameViewNow().requests;
    Settings& s = KeptSettings();
    const int64_t now = NowUs();
    for (; applied.fullScreen != r.fullScreen; applied.fullScreen++) {
        SetFullScreen(!fullScreen);
        s.fullScreen = fullScreen;
        KeptSettingsChanged(now);
    }
    // The choices are kept even without a device, as the next run may have one.
    for (; applied.music != r.music; applied.music++) {
        s.music = musicOn = !musicOn;
        SoundSetMusic(s.music);
        KeptSettingsChanged(now);
    }
    for (; applied.effects != r.effects; applied.effects++) {
        s.effects = effectsOn = !effectsOn;
        SoundSetEffects(s.effects);
        KeptSettingsChanged(now);
    }
    for (; applied.volumeDown != r.volumeDown; applied.volumeDown++) {
        if (s.volume <= 0) continue;
        SoundSetVolume(--s.volume);
        KeptSettingsChanged(now);
    }
    for (; applied.volumeUp != r.volumeUp; applied.volumeUp++) {
        if (s.volume >= VOLUME_STEPS) continue;
        SoundSetVolume(++s.volume);
        KeptSettingsChanged(now);
    }
}

// ---- watching a recording ----

void ShowWatchStatus() {
    const wchar_t* title = watchEnded         ? L"Tolvenar: replay ended"
                           : playback.paused   ? L"Tolvenar: replay, paused"
                           : playback.speed > 1 ? L"Tolvenar: replay, 4x"
                                                : L"Tolvenar: replay";
    SetWindowTextW(gameWindow, title);
}

bool WatchStep(int64_t now) {
    const int64_t before = GameViewNow().period;
    if (!ReplayPlayTo(PlaybackPeriodAt(playback, now)) && !watchEnded) {
        watchEnded = true;
        const ReplayResult r = ReplayFinish();
        Say("tolvenar: " + r.message);
        watchExitCode = ReplayExitCode(r.verdict);
        ShowWatchStatus();
    }
    return GameViewNow().period != before;
}

// ---- input and the clock ----

void Shown(bool show) {
    if (GameViewNow().paused) LoopStatsPaused(&stats);
    ApplyRequests();
    if (show) Present();
}

void GameKeyNow(int key, bool down, bool repeat, bool alt = false) {
    if (closing) return;
    const int64_t now = NowUs();
    if (watching && down) {
        const ViewerKey viewer = ViewerKeyFor(key);
        if (viewer != ViewerKey::Other) {
            if (repeat || watchEnded) return;
            PlaybackViewerKey(playback, viewer, now);
            ShowWatchStatus();
            return;
        }
    }
    Shown(ChallengeKey(now, KeyEvent{key, down, repeat, alt}));
}

void PadKey(int key, bool down, bool repeat) {
    GameKeyNow(key, down, repeat);
}

void Step() {
    if (closing) return;
    const int64_t now = NowUs();
    KeptSettingsSaveIfDue(now);
    if (WindowsBoardPoll()) Present();
    if (watching) {
        if (WatchStep(now)) Present();
        if (active) PadPoll(GameViewNow().period, PadKey);
        return;
    }
    const int64_t before = GameViewNow().period;
    const bool show = GameAdvance(now);
    if (GameViewNow().period != before) {
        ScoreKeeperAfterStep(GameViewNow().bestScore, now);
        LoopStatsTick(&stats, now, GameViewNow().period, GameViewNow().mergedPeriods);
    }
    if (show) Present();
    if (active) PadPoll(GameViewNow().period, PadKey);
}

// Bit 30 of a key message: the key was down before (an auto-repeat).
void Key(WPARAM vk, LPARAM flags, bool down, bool alt) {
    GameKeyNow(static_cast<int>(vk), down, down && (flags & (1 << 30)) != 0, alt);
}

// A click on the notice's OK button, in the scaled window's pixels.
void Click(LPARAM where, bool down) {
    if (!GameViewNow().noticeOpen) {
        okPressed = false;
        return;
    }
    int x = 0, y = 0;
    AreaToCanvas(place, static_cast<short>(LOWORD(where)), static_cast<short>(HIWORD(where)), &x, &y);
    const bool onOk = Inside(notice.button, x, y);
    if (down) {
        okPressed = onOk;
        if (onOk) SetCapture(gameWindow);
        return;
    }
    if (GetCapture() == gameWindow) ReleaseCapture();
    const bool dismiss = okPressed && onOk;
    okPressed = false;
    if (dismiss) Shown(GameNoticeDismissed());
}

void Close(HWND window) {
    if (closing) return;
    closing = true;
    KillTimer(window, kClockTimer);
    ScoreKeeperStop();  // the save below covers one still waiting
    WindowsBoardStop();
    RecordFinish();
    GameDestroy();  // saves the high score
    KeptSettingsSaveNow();
    SoundClose();
}

// --lang for this run, else the settings' Language= (which only ever holds
// a language the game has); a code the game lacks is told and passed over.
GameLanguage ChooseLanguage(const std::string& asked, const std::string& kept) {
    GameLanguage language = GameLanguage::Korean;
    GameLanguageFromCode(kept.c_str(), &language);
    if (!asked.empty() && !GameLanguageFromCode(asked.c_str(), &language)) {
        Say("tolvenar: --lang takes ko or en, not '" + asked + "'; the texts stay in " + GameLanguageCode(language));
    }
    return language;
}

// A best score reached in play is on disk within about a second, on the
// keeper's thread, so that a crash or a killed process loses none of it.
void SaveInTheBackground(int value) {
    SaveScoreTelling(UserDataFolder(), value);
}

bool CreateGame() {
    GameConfig config;
    config.nowUs = NowUs();
    const bool watch = !options.options.replayPath.empty();
    // A recording being watched brings its own seed and best score.
    config.seed = watch ? replay.seed : static_cast<uint32_t>(std::time(nullptr));
    // %APPDATA%\Tolvenar\HighScore.ini: a bare "HighScore.ini" would land in
    // the Windows folder, which a player cannot write to.
    config.storedBest = watch ? replay.highScore : LoadScoreTelling(UserDataFolder());
    config.outputs.playEffect = EffectSound;
    config.outputs.saveBest = watch ? nullptr : KeepBest;
    config.startLives = options.options.debugLives;
    config.language = ChooseLanguage(options.options.language, KeptSettings().language);
    GameCreate(config);
    if (watch) {
        ReplayPlayStart(replay);
        watching = true;
    } else if (!options.options.recordPath.empty()) {
        std::string error;
        if (!RecordStart(options.options.recordPath.c_str(), "tolvenar", &error)) Say("tolvenar: " + error);
    } else {
        WindowsBoardStart(options.options, config, NowUs);
    }
    const GameView& v = GameViewNow();
    PrepareOverlays(*v.texts);
    if (!watch) ScoreKeeperStart(v.bestScore, SaveInTheBackground);
    return true;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        gameWindow = window;
        if (!options.options.noSound) StartMidiMusic(window);
        CreateGame();
        SetTimer(window, kClockTimer, USER_TIMER_MINIMUM, nullptr);
        return 0;
    case WM_TIMER:
        if (wParam == kClockTimer) Step();
        return 0;
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_ERASEBKGND:
        return 1;  // the paint covers the whole client area
    case WM_SIZE:
        Resized(window, wParam);
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_GETMINMAXINFO: {
        // Never smaller than the game at 1x, nor larger than a picture can be drawn.
        MINMAXINFO* m = reinterpret_cast<MINMAXINFO*>(lParam);
        if (!fullScreen) {
            const SIZE least = OuterSize(window, CANVAS_WIDTH, CANVAS_HEIGHT);
            m->ptMinTrackSize.x = least.cx;
            m->ptMinTrackSize.y = least.cy;
        }
        m->ptMaxTrackSize.x = MAX_WINDOW_SIDE;
        m->ptMaxTrackSize.y = MAX_WINDOW_SIDE;
        return 0;
    }
    case WM_DPICHANGED: {
        // Moved to a monitor of another density: the system's suggestion
        // keeps the window's size in the new monitor's pixels.
        if (fullScreen) {
            const RECT m = MonitorArea(window, false);
            SetWindowPos(window, nullptr, m.left, m.top, m.right - m.left, m.bottom - m.top, SWP_NOZORDER | SWP_NOACTIVATE);
        } else {
            const RECT* r = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(window, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return 0;
    }
    case WM_KEYDOWN:
        Key(wParam, lParam, true, false);  // auto-repeats too: holding Space keeps firing
        return 0;
    case WM_KEYUP:
        Key(wParam, lParam, false, false);
        return 0;
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        // Alt+Enter is the game's (full screen); Alt+F4 and the rest the system's.
        if (wParam == VK_RETURN) {
            Key(wParam, lParam, message == WM_SYSKEYDOWN, (lParam & (1 << 29)) != 0);
            return 0;
        }
        if (wParam == VK_F10 || wParam == VK_MENU) break;
        Key(wParam, lParam, message == WM_SYSKEYDOWN, (lParam & (1 << 29)) != 0);
        break;
    case WM_SYSCHAR:
        if (wParam == L'\r') return 0;  // no beep for Alt+Enter
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        Click(lParam, message == WM_LBUTTONDOWN);
        return 0;
    case WM_ACTIVATEAPP:
        // Another program has the keyboard: the game lets go of its keys and pauses.
        active = wParam != FALSE;
        if (!active) PadLetGo(PadKey);
        Shown(GameFocus(NowUs(), active));
        return 0;
    case MM_MCINOTIFY:
        OnMusicNotify(wParam, lParam);
        return 0;
    case WM_ENDSESSION:
        if (wParam) Close(window);  // the system ends the process after this
        return 0;
    case WM_DESTROY:
        Close(window);
        PostQuitMessage(watchExitCode);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int OpenGameWindow(const WindowOptions& o, int showCommand) {
    options = o;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&origin);
    FindDpiFunctions();

    // A bad recording is refused before any window opens.
    std::string error;
    if (!options.options.replayPath.empty() && !ReplayLoad(options.options.replayPath.c_str(), &replay, &error)) {
        Say("tolvenar: " + error);
        return 2;
    }

    KeptSettingsLoad([](const std::string& line) { Say("tolvenar: " + line); });
    Settings& s = KeptSettings();
    const Options& command = options.options;
    if (command.scale >= 0 && (command.scale != s.scale || s.windowW != 0)) {
        s.scale = command.scale;
        s.windowW = s.windowH = 0;
        KeptSettingsChanged(NowUs());
    }
    if (!command.noSound) SoundInit();
    effectsOn = s.effects && !command.noSound;
    musicOn = s.music && !command.noMusic && !command.noSound;
    SoundSetEffects(effectsOn);
    SoundSetMusic(musicOn);
    SoundSetVolume(s.volume);
    PadInit();

    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = appInstance;
    wc.hIcon = LoadIconW(appInstance, MAKEINTRESOURCEW(kIconId));
    if (wc.hIcon == nullptr) wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    wc.hIconSm = static_cast<HICON>(LoadImageW(appInstance, MAKEINTRESOURCEW(kIconId), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = nullptr;
    wc.lpszClassName = kClassName;
    if (RegisterClassExW(&wc) == 0) {
        Say("tolvenar: cannot register the window class: " + SystemMessage(GetLastError()));
        return 1;
    }

    sizing = true;
    HWND window = CreateWindowExW(0, kClassName, L"Tolvenar", kWindowedStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CANVAS_WIDTH, CANVAS_HEIGHT, nullptr, nullptr, appInstance, nullptr);
    if (window == nullptr) {
        Say("tolvenar: cannot open the window: " + SystemMessage(GetLastError()));
        return 1;
    }
    // The opening size, from the monitor the window landed on, in its pixels.
    const RECT work = MonitorArea(window, true);
    const int usableW = work.right - work.left, usableH = work.bottom - work.top;
    const WindowSize size = s.windowW > 0 ? RememberedOrOpeningSize(s.windowW, s.windowH, usableW, usableH, 1.0)
                                          : OpeningSize(usableW, usableH, 1.0, s.scale);
    SIZE outer = OuterSize(window, size.w, size.h);
    SetWindowPos(window, nullptr, work.left + (usableW - outer.cx) / 2, work.top + (usableH - outer.cy) / 2, outer.cx,
                 outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    // A theme may draw a frame of another size than the system reports:
    // correct by what the client area really got.
    RECT client;
    GetClientRect(window, &client);
    if (client.right != size.w || client.bottom != size.h) {
        outer.cx += size.w - client.right;
        outer.cy += size.h - client.bottom;
        SetWindowPos(window, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    knownW = size.w;
    knownH = size.h;
    ShowWindow(window, showCommand);
    // --fullscreen is for this run; the setting is the player's last choice.
    if (s.fullScreen || command.fullScreen) SetFullScreen(true);
    sizing = false;
    if (watching) ShowWatchStatus();
    UpdateWindow(window);
    return 0;
}

int RunMessageLoop() {
    timeBeginPeriod(1);  // sleeps end within a millisecond of the base period
    MSG msg;
    int code = 0;
    for (;;) {
        // First the periods slept through (quiet ones, passed over at once),
        // so that an input that woke the loop comes after them.
        Step();
        bool quit = false;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quit = true;
                code = static_cast<int>(msg.wParam);
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (quit) break;
        Step();
        const int64_t now = NowUs();
        // GAME_IDLE (paused) is INFINITE: until a message comes. A pad is
        // still looked at while the game waits, and a save made when due.
        DWORD wait = watching ? (watchEnded ? 250 : PlaybackWaitMs(playback, now)) : GameSleepMs(now);
        const uint32_t save = KeptSettingsWaitMs(now);
        if (save < wait) wait = save;
        if (wait > 250) wait = 250;
        if (active && PadConnected() && wait > 16) wait = 16;
        if (wait > 0) MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    timeEndPeriod(1);
    if (options.stats) Say(LoopStatsLine(stats));
    return code;
}

bool WindowClosing() {
    return closing;
}
