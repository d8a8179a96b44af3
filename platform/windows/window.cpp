// SPDX-License-Identifier: MIT
// The window "Tolvenar": a fixed frame around a 953 x 390 client area that
// shows the game's frame. The game's clock is the performance counter. The
// message loop advances it and sleeps until the next base period is due; a
// window timer advances it too, because only timer messages get through while
// the notice box or a move of the window runs a modal loop of its own. How
// often that timer fires does not matter (about 100 times a second under
// Wine, 64 on Windows): the counter alone says which steps are due.
#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <ctime>

#include "backend.h"
#include "canvas.h"
#include "overlays.h"
#include "platform.h"
#include "replay.h"
#include "score_store.h"
#include "system.h"
#include "wide.h"

HWND gameWindow = nullptr;

namespace {

constexpr wchar_t kClassName[] = L"Tolvenar";
constexpr DWORD kStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr UINT_PTR kClockTimer = 1;
constexpr UINT WM_OPEN_NOTICE = WM_APP + 1;
constexpr int kIconId = 1;

WindowOptions options;
LARGE_INTEGER frequency;
LARGE_INTEGER origin;
bool framed = false;  // the game's frame is worth showing
bool closing = false;
bool boxUp = false;     // the notice's box is open (or about to be)
HWND box = nullptr;     // its window, once a key has come through it
HHOOK noticeHook = nullptr;
int64_t steps = 0;
int64_t firstStepUs = -1;

int64_t NowUs() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const int64_t ticks = now.QuadPart - origin.QuadPart;
    const int64_t f = frequency.QuadPart;
    return ticks / f * 1000000 + ticks % f * 1000000 / f;
}

void Present() {
    framed = true;
    InvalidateRect(gameWindow, nullptr, FALSE);
    UpdateWindow(gameWindow);
}

// The picture the game asks for: its frame (with the pause band, Paint()),
// and the notice's box, which opens from the message loop after the step
// that ended the game, over the game-over frame with its restart prompt.
void Show() {
    const GameView& v = GameViewNow();
    if (v.noticeOpen && !boxUp) {
        boxUp = true;
        framed = true;
        InvalidateRect(gameWindow, nullptr, FALSE);
        PostMessageW(gameWindow, WM_OPEN_NOTICE, 0, 0);
        return;
    }
    // The game closed its notice itself (a key that slipped in before the
    // box took the keyboard): the box goes too.
    if (!v.noticeOpen && boxUp && box != nullptr) PostMessageW(box, WM_COMMAND, IDOK, 0);
    Present();
}

void Step() {
    if (closing) return;
    const int64_t now = NowUs();
    const int64_t before = GameViewNow().period;
    const bool show = GameAdvance(now);
    if (GameViewNow().period == before) return;
    steps++;
    if (firstStepUs < 0) firstStepUs = now;
    if (show) Show();
}

void Paint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (framed) {
        const GameView& v = GameViewNow();
        const Canvas* frame = GameFrame();
        const Canvas* c = v.paused ? Overlaid(frame, v.pauseTitle, v.pauseHint, nullptr, nullptr, nullptr) : frame;
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = c->width;
        info.bmiHeader.biHeight = -c->height;  // rows top to bottom, as the canvas has them
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        StretchDIBits(dc, 0, 0, c->width, c->height, 0, 0, c->width, c->height, c->pixels, &info, DIB_RGB_COLORS,
                      SRCCOPY);
    } else {
        FillRect(dc, &ps.rcPaint, GetSysColorBrush(COLOR_WINDOW));
    }
    EndPaint(window, &ps);
}

// Every key, with the system's auto-repeat flag (bit 30: it was down before).
void Key(WPARAM vk, LPARAM flags, bool down) {
    if (GameKey(NowUs(), KeyEvent{static_cast<int>(vk), down, down && (flags & (1 << 30)) != 0})) Show();
}

// The box has the keyboard focus, so releases go to it; the game gets them
// too, or an arrow held when the game ended would stay held.
LRESULT CALLBACK ReleasesToGame(int code, WPARAM wParam, LPARAM lParam) {
    if (code == MSGF_DIALOGBOX) {
        const MSG* m = reinterpret_cast<const MSG*>(lParam);
        box = GetAncestor(m->hwnd, GA_ROOT);
        if (m->message == WM_KEYUP) Key(m->wParam, m->lParam, false);
    }
    return CallNextHookEx(noticeHook, code, wParam, lParam);
}

void RunNotice() {
    const GameView& v = GameViewNow();
    noticeHook = SetWindowsHookExW(WH_MSGFILTER, ReleasesToGame, nullptr, GetCurrentThreadId());
    MessageBoxW(gameWindow, Widen(v.noticeText).c_str(), Widen(v.noticeCaption).c_str(), MB_OK);
    if (noticeHook != nullptr) UnhookWindowsHookEx(noticeHook);
    noticeHook = nullptr;
    boxUp = false;
    box = nullptr;
    if (closing) return;  // the window went while the box was up
    if (GameNoticeDismissed()) Present();
}

void Close(HWND window) {
    if (closing) return;
    closing = true;
    KillTimer(window, kClockTimer);
    RecordFinish();
    GameDestroy();  // saves the high score
}

void CreateGame() {
    GameConfig config;
    config.nowUs = NowUs();
    config.seed = static_cast<uint32_t>(std::time(nullptr));
    // %APPDATA%\Tolvenar\HighScore.ini: a bare "HighScore.ini" would land in
    // the Windows folder, which a player cannot write to.
    config.storedBest = LoadScoreTelling(UserDataFolder());
    config.outputs.playEffect = EffectSound;
    config.outputs.saveBest = KeepBest;
    config.startLives = options.debugLives;
    GameCreate(config);
    const GameView& v = GameViewNow();
    PrepareOverlayTexts(v.pauseTitle, v.pauseHint, nullptr, nullptr);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        gameWindow = window;
        StartMidiMusic(window);
        CreateGame();
        if (!options.recordPath.empty()) {
            std::string error;
            if (!RecordStart(options.recordPath.c_str(), "tolvenar", &error)) Say("tolvenar: " + error);
        }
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
    case WM_KEYDOWN:
        Key(wParam, lParam, true);  // auto-repeats too: holding Space keeps firing
        return 0;
    case WM_KEYUP:
        Key(wParam, lParam, false);
        return 0;
    case WM_ACTIVATEAPP:
        // Another program has the keyboard: the game lets go of its keys and pauses.
        if (GameFocus(NowUs(), wParam != FALSE)) Show();
        return 0;
    case WM_OPEN_NOTICE:
        RunNotice();
        return 0;
    case MM_MCINOTIFY:
        OnMusicNotify(wParam, lParam);
        return 0;
    case WM_ENDSESSION:
        if (wParam) Close(window);  // the system ends the process after this
        return 0;
    case WM_DESTROY:
        Close(window);
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

bool OpenGameWindow(const WindowOptions& o, int showCommand) {
    options = o;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&origin);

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
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kClassName;
    if (RegisterClassExW(&wc) == 0) {
        Say("tolvenar: cannot register the window class: " + SystemMessage(GetLastError()));
        return false;
    }

    RECT outer = {0, 0, CANVAS_WIDTH, CANVAS_HEIGHT};
    AdjustWindowRectEx(&outer, kStyle, FALSE, 0);
    int width = outer.right - outer.left;
    int height = outer.bottom - outer.top;
    HWND window = CreateWindowExW(0, kClassName, L"Tolvenar", kStyle, CW_USEDEFAULT, CW_USEDEFAULT, width, height,
                                  nullptr, nullptr, appInstance, nullptr);
    if (window == nullptr) {
        Say("tolvenar: cannot open the window: " + SystemMessage(GetLastError()));
        return false;
    }
    // A theme may draw a frame of another size than the system reports:
    // correct by what the client area really got.
    RECT client;
    GetClientRect(window, &client);
    if (client.right != CANVAS_WIDTH || client.bottom != CANVAS_HEIGHT) {
        width += CANVAS_WIDTH - client.right;
        height += CANVAS_HEIGHT - client.bottom;
        SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    return true;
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
        const DWORD wait = GameSleepMs(NowUs());  // GAME_IDLE (paused) is INFINITE: until a message comes
        if (wait > 0) MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    timeEndPeriod(1);
    if (options.stats) {
        const double running = firstStepUs < 0 ? 0.0 : static_cast<double>(NowUs() - firstStepUs) / 1e6;
        char line[160];
        std::snprintf(line, sizeof line, "tolvenar: %lld ticks in %.2f s since the first tick (%.2f ticks/s)",
                      static_cast<long long>(steps), running,
                      running > 0 ? static_cast<double>(steps - 1) / running : 0.0);
        Say(line);
    }
    return code;
}

bool WindowClosing() {
    return closing;
}
