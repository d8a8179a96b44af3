// SPDX-License-Identifier: MIT
// The one responder (input.h): GameKey(), GameFocus() and
// GameNoticeDismissed() of platform.h.
#include "input.h"

#include "game.h"
#include "notice_pause.h"
#include "observers.h"

namespace {

constexpr int KEY_CODES = 256;

bool held[KEY_CODES];  // pressed and not let go (that the controls may hear of)
int noticeKey = 0;     // a key that closes the notice, pressed while it was open
bool closeOnPress = false;
bool watching = false;
PlayerRequests requests;
// The help band shows; `helpPaused`: showing it paused the game, so hiding
// it carries on (a game paused before stays paused under it).
bool help = false;
bool helpPaused = false;

enum class Comfort { None, FullScreen, Music, Effects, VolumeDown, VolumeUp };

// The front end's own keys: they never reach the notice or the controls.
Comfort ComfortOf(int key, bool alt) {
    switch (key) {
    case KEY_F11: return Comfort::FullScreen;
    case KEY_ENTER: return alt ? Comfort::FullScreen : Comfort::None;
    case KEY_M: return Comfort::Music;
    case KEY_N: return Comfort::Effects;
    case KEY_MINUS:
    case KEY_KEYPAD_MINUS: return Comfort::VolumeDown;
    case KEY_EQUALS:
    case KEY_KEYPAD_PLUS: return Comfort::VolumeUp;
    default: return Comfort::None;
    }
}

bool PauseKey(int key) {
    return key == KEY_P || key == KEY_PAUSE;
}

// Keys whose presses never reach the controls: their releases do not either.
bool KeptKey(int key) {
    return PauseKey(key) || key == KEY_F1 || ComfortOf(key, false) != Comfort::None;
}

bool ClosesNotice(int key) {
    return key == KEY_ENTER || key == KEY_SPACE || key == KEY_ESCAPE;
}

// Held, the volume keys step on with the auto-repeat; the others act once per press.
void Ask(Comfort c, bool repeat) {
    const bool repeats = c == Comfort::VolumeDown || c == Comfort::VolumeUp;
    if (repeat && !repeats) return;
    switch (c) {
    case Comfort::FullScreen: requests.fullScreen++; break;
    case Comfort::Music: requests.music++; break;
    case Comfort::Effects: requests.effects++; break;
    case Comfort::VolumeDown: requests.volumeDown++; break;
    case Comfort::VolumeUp: requests.volumeUp++; break;
    case Comfort::None: break;
    }
}

void Release(int key) {
    NotifyControlKey(key, false);
    OnKeyUp(key);
}

// The player closed the notice (its button, or a key): observers are told.
void DismissByPlayer() {
    if (watching || !NoticeOpen()) return;
    NotifyNoticeDismissed();
    DismissNotice();
}

// Help is a pause with the keys shown: most players open it mid-game and
// expect to come back to the game where they left it.
void ShowHelp(int64_t nowUs) {
    helpPaused = !GamePaused();
    help = PauseGame(nowUs);
    if (help) AskToShow();
}

void HideHelp(int64_t nowUs, bool carryOn) {
    help = false;
    if (helpPaused || carryOn) ResumeGame(nowUs);
    helpPaused = false;
    AskToShow();
}

void Press(int64_t nowUs, const KeyEvent& e) {
    const Comfort comfort = ComfortOf(e.key, e.alt);
    if (comfort != Comfort::None) {
        Ask(comfort, e.repeat);
        return;
    }
    if (watching) return;
    if (!PauseKey(e.key) && e.key != KEY_F1) held[e.key] = true;
    if (NoticeOpen()) {
        // A key already held (auto-repeating) when the notice opened does not
        // close it, so a player firing at the game over still sees it.
        if (!ClosesNotice(e.key)) return;
        if (closeOnPress) {
            DismissByPlayer();
        } else if (!e.repeat) {
            noticeKey = e.key;
        }
        return;
    }
    if (e.key == KEY_F1 || (help && (e.key == KEY_ESCAPE || PauseKey(e.key)))) {
        if (e.repeat) return;
        if (help) {
            HideHelp(nowUs, PauseKey(e.key));
        } else {
            ShowHelp(nowUs);
        }
        return;
    }
    if (PauseKey(e.key)) {
        if (e.repeat) return;
        if (GamePaused()) {
            ResumeGame(nowUs);
        } else {
            PauseGame(nowUs);
        }
        return;
    }
    // While paused only the pause and comfort keys work.
    if (GamePaused()) return;
    NotifyControlKey(e.key, true);
    OnKeyDown(e.key);  // auto-repeats too: holding Space keeps firing
}

// Releases reach the controls even under the notice or a pause, so that no
// key stays held.
void Let(const KeyEvent& e) {
    if (KeptKey(e.key) || watching) return;
    held[e.key] = false;
    Release(e.key);
    if (NoticeOpen() && e.key == noticeKey) {
        noticeKey = 0;
        DismissByPlayer();
    }
}

}  // namespace

void ResetInput(bool noticeClosesOnPress) {
    for (bool& h : held) h = false;
    noticeKey = 0;
    closeOnPress = noticeClosesOnPress;
    watching = false;
    requests = PlayerRequests{};
    help = false;
    helpPaused = false;
}

bool HelpShown() {
    return help;
}

bool GameKey(int64_t nowUs, const KeyEvent& e) {
    if (!GameCreated()) return false;
    if (e.key >= 0 && e.key < KEY_CODES) {
        if (e.down) {
            Press(nowUs, e);
        } else {
            Let(e);
        }
    }
    return CallDone();
}

bool GameFocus(int64_t nowUs, bool focused) {
    if (!GameCreated()) return false;
    if (!focused && !watching) {
        // Keys held now are never let go here: the game lets go of them.
        noticeKey = 0;
        for (int key = 0; key < KEY_CODES; key++) {
            if (!held[key]) continue;
            held[key] = false;
            Release(key);
        }
        if (game.running) PauseGame(nowUs);
    }
    return CallDone();
}

bool GameNoticeDismissed() {
    if (!GameCreated()) return false;
    DismissByPlayer();
    return CallDone();
}

const PlayerRequests& Requests() {
    return requests;
}

void SetWatching(bool on) {
    watching = on;
}

void ApplyControlKey(int key, bool down) {
    if (down) {
        OnKeyDown(key);
    } else {
        OnKeyUp(key);
    }
}
