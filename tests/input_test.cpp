// SPDX-License-Identifier: MIT
// The one responder: where each key press and release goes (the comforts,
// the notice, pause, the controls), what a recording hears of it, and what
// losing the focus lets go of. Played in-process through platform.h, as a
// window's backend plays it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drive.h"
#include "platform.h"
#include "state_fields.h"

namespace {

// What reached the controls and the notice, as a recording hears it.
std::vector<std::string> heard;

const GameObserver kEar = [] {
    GameObserver o;
    o.controlKey = [](void*, int key, bool down) { heard.push_back((down ? "down " : "up ") + std::to_string(key)); };
    o.noticeDismissed = [](void*) { heard.push_back("dismiss"); };
    return o;
}();

enum class Where { Playing, Paused, Notice, Watching };

void Down(int key, bool repeat = false, bool alt = false) {
    GameKey(0, KeyEvent{key, true, repeat, alt});
}

void Up(int key) {
    GameKey(0, KeyEvent{key, false});
}

void Start(Where where) {
    GameConfig config;
    config.observer = &kEar;
    GameCreate(config);
    Down(KEY_ENTER);
    Up(KEY_ENTER);
    if (where == Where::Paused) {
        Down(KEY_P);
        Up(KEY_P);
    } else if (where == Where::Notice) {
        // The last life, and a vehicle about to get across.
        WritableGame().life = 1;
        WritableEnemies()[0] = Enemy{ENEMY_EXIT_RIGHT, ENEMY_BASE_Y, 1, 1, true, true};
        GameAdvance(GAME_PERIOD_US);
    } else if (where == Where::Watching) {
        SetWatching(true);
    }
    heard.clear();
}

uint32_t Asked(const PlayerRequests& r) {
    return r.fullScreen + r.music + r.effects + r.volumeUp + r.volumeDown;
}

TEST(Responder, WhereAPressGoes) {
    enum class Goes { Controls, Notice, Nowhere, Resume, FullScreen, Music, Effects, VolumeDown, VolumeUp };
    const struct {
        int key;
        bool alt, repeat;
        Where where;
        Goes goes;
    } cases[] = {
        {KEY_RIGHT, false, false, Where::Playing, Goes::Controls},
        {65, false, false, Where::Playing, Goes::Controls},  // the game ignores it, a recording keeps it
        {KEY_SPACE, false, true, Where::Playing, Goes::Controls},  // holding Space keeps firing
        {KEY_RIGHT, false, false, Where::Paused, Goes::Nowhere},
        {KEY_ENTER, false, false, Where::Paused, Goes::Nowhere},
        {KEY_SPACE, false, false, Where::Paused, Goes::Nowhere},
        {KEY_P, false, false, Where::Paused, Goes::Resume},
        {KEY_PAUSE, false, false, Where::Paused, Goes::Resume},
        {KEY_P, false, true, Where::Paused, Goes::Nowhere},  // held, P must not flicker
        {KEY_ENTER, false, false, Where::Notice, Goes::Notice},
        {KEY_ESCAPE, false, false, Where::Notice, Goes::Notice},
        {KEY_SPACE, false, false, Where::Notice, Goes::Notice},
        {KEY_SPACE, false, true, Where::Notice, Goes::Nowhere},  // held from before the game over
        {KEY_RIGHT, false, false, Where::Notice, Goes::Nowhere},
        {KEY_P, false, false, Where::Notice, Goes::Nowhere},  // the notice holds the game already
        {KEY_ENTER, true, false, Where::Notice, Goes::FullScreen},  // and stays open
        {KEY_ENTER, true, false, Where::Playing, Goes::FullScreen},
        {KEY_F11, false, false, Where::Paused, Goes::FullScreen},
        {KEY_F11, false, true, Where::Playing, Goes::Nowhere},
        {KEY_M, false, false, Where::Paused, Goes::Music},
        {KEY_M, false, true, Where::Playing, Goes::Nowhere},
        {KEY_N, false, false, Where::Notice, Goes::Effects},
        {KEY_MINUS, false, false, Where::Notice, Goes::VolumeDown},
        {KEY_KEYPAD_MINUS, false, true, Where::Playing, Goes::VolumeDown},  // the volume steps on, held
        {KEY_EQUALS, false, false, Where::Playing, Goes::VolumeUp},
        {KEY_KEYPAD_PLUS, false, true, Where::Paused, Goes::VolumeUp},
        // A recording being watched drives the game; the player has the comforts.
        {KEY_RIGHT, false, false, Where::Watching, Goes::Nowhere},
        {KEY_P, false, false, Where::Watching, Goes::Nowhere},
        {KEY_F11, false, false, Where::Watching, Goes::FullScreen},
        {KEY_M, false, false, Where::Watching, Goes::Music},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("key " + std::to_string(c.key) + (c.alt ? " with Alt" : "") + (c.repeat ? ", repeated" : "") +
                     " in state " + std::to_string(static_cast<int>(c.where)));
        Start(c.where);
        const GameView before = GameViewNow();
        Down(c.key, c.repeat, c.alt);
        const GameView& v = GameViewNow();
        const PlayerRequests& r = v.requests;
        EXPECT_EQ(heard, c.goes == Goes::Controls ? std::vector<std::string>{"down " + std::to_string(c.key)}
                                                  : std::vector<std::string>{});
        EXPECT_EQ(v.paused, c.where == Where::Paused && c.goes != Goes::Resume);
        EXPECT_EQ(v.noticeOpen, c.where == Where::Notice);
        EXPECT_EQ(Asked(r) - Asked(before.requests), c.goes >= Goes::FullScreen ? 1u : 0u);
        EXPECT_EQ(r.fullScreen, c.goes == Goes::FullScreen ? 1u : 0u);
        EXPECT_EQ(r.music, c.goes == Goes::Music ? 1u : 0u);
        EXPECT_EQ(r.effects, c.goes == Goes::Effects ? 1u : 0u);
        EXPECT_EQ(r.volumeDown, c.goes == Goes::VolumeDown ? 1u : 0u);
        EXPECT_EQ(r.volumeUp, c.goes == Goes::VolumeUp ? 1u : 0u);
        // The notice took it: its release closes the notice, after reaching the controls.
        if (c.where == Where::Notice) {
            heard.clear();
            Up(c.key);
            const bool closes = c.goes == Goes::Notice;
            EXPECT_EQ(GameViewNow().noticeOpen, !closes);
            if (!c.alt && c.goes != Goes::Effects && c.goes != Goes::VolumeDown && c.key != KEY_P) {
                std::vector<std::string> want{"up " + std::to_string(c.key)};
                if (closes) want.push_back("dismiss");
                EXPECT_EQ(heard, want);
            }
        }
    }
}

// A key held when the notice opened (firing at the game over) does not close
// it; its release still reaches the controls, and a fresh press closes it.
TEST(Responder, OnlyAKeyPressedInsideTheNoticeClosesIt) {
    Start(Where::Notice);
    Down(KEY_SPACE, true);
    Down(KEY_SPACE, true);
    Up(KEY_SPACE);
    Up(KEY_ENTER);  // let go of from before
    EXPECT_TRUE(GameViewNow().noticeOpen);
    EXPECT_EQ(heard, (std::vector<std::string>{"up 32", "up 13"}));
    // Enter held from before is let go of while Space is pressed: Space's release counts.
    Down(KEY_SPACE);
    Up(KEY_ENTER);
    EXPECT_TRUE(GameViewNow().noticeOpen);
    EXPECT_TRUE(GameKey(0, KeyEvent{KEY_SPACE, false})) << "the finished frame is not asked for";
    EXPECT_FALSE(GameViewNow().noticeOpen);
    // Closed by its button instead: the same, heard once.
    Start(Where::Notice);
    EXPECT_TRUE(GameNoticeDismissed());
    EXPECT_FALSE(GameNoticeDismissed());
    EXPECT_EQ(heard, std::vector<std::string>{"dismiss"});
}

// Keys held when the window loses the focus are never let go of there: the
// game lets go of them, and a running game pauses.
TEST(Responder, LosingTheFocusLetsGoAndPauses) {
    Start(Where::Playing);
    Down(KEY_RIGHT);
    Down(KEY_LEFT);
    Down(KEY_M);  // a comfort: neither held nor let go
    Up(KEY_LEFT);
    heard.clear();
    EXPECT_TRUE(GameFocus(0, false)) << "the band is not asked for";
    EXPECT_EQ(heard, std::vector<std::string>{"up 39"});
    EXPECT_TRUE(GameViewNow().paused);
    GameStateView s;
    GameReadState(&s);
    EXPECT_FALSE(s.game->holdRight);
    EXPECT_FALSE(GameFocus(0, true)) << "the focus back does not resume";
    EXPECT_TRUE(GameViewNow().paused);

    // Under the notice nothing pauses, and Enter let go of there closes nothing.
    Start(Where::Notice);
    Down(KEY_ENTER);
    GameFocus(0, false);
    EXPECT_FALSE(GameViewNow().paused);
    EXPECT_TRUE(GameViewNow().noticeOpen);
    Up(KEY_ENTER);
    EXPECT_TRUE(GameViewNow().noticeOpen);

    // On the start screen nothing pauses either; watching, nothing is let go.
    GameCreate(GameConfig{});
    GameFocus(0, false);
    EXPECT_FALSE(GameViewNow().paused);
    Start(Where::Watching);
    GameFocus(0, false);
    EXPECT_FALSE(GameViewNow().paused);
    EXPECT_TRUE(heard.empty());
}

// While paused a release still reaches the controls, so that no arrow stays held.
TEST(Responder, ReleasesReachTheControlsWhilePaused) {
    Start(Where::Playing);
    Down(KEY_UP);
    Down(KEY_P);
    heard.clear();
    Up(KEY_UP);
    Up(KEY_P);
    EXPECT_EQ(heard, std::vector<std::string>{"up 38"});
    EXPECT_TRUE(GameViewNow().paused);
}

// F1's help is a pause with the keys shown: it holds the clock, takes no
// control key, and closing it goes back to where the player was.
TEST(Responder, HelpShowsPausesAndGoesBack) {
    struct Press {
        int key;
        bool repeat = false;
    };
    const struct {
        const char* what;
        Where where;
        std::vector<Press> keys;
        bool help, paused;
    } cases[] = {
        {"F1 shows it", Where::Playing, {{KEY_F1}}, true, true},
        {"F1 again hides it", Where::Playing, {{KEY_F1}, {KEY_F1}}, false, false},
        {"held, F1 does not flicker", Where::Playing, {{KEY_F1}, {KEY_F1, true}}, true, true},
        {"Escape hides it", Where::Playing, {{KEY_F1}, {KEY_ESCAPE}}, false, false},
        {"P hides it and carries on", Where::Playing, {{KEY_F1}, {KEY_P}}, false, false},
        {"no control key under it", Where::Playing, {{KEY_F1}, {KEY_RIGHT}, {KEY_SPACE}, {KEY_ENTER}}, true, true},
        {"paused before, paused after", Where::Paused, {{KEY_F1}, {KEY_F1}}, false, true},
        {"paused before, P carries on", Where::Paused, {{KEY_F1}, {KEY_PAUSE}}, false, false},
        {"Escape alone pauses nothing", Where::Playing, {{KEY_ESCAPE}}, false, false},
        {"the notice keeps its keys", Where::Notice, {{KEY_F1}}, false, false},
        {"watching, the recording plays on", Where::Watching, {{KEY_F1}}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.where);
        const int64_t period = GameViewNow().period;
        for (const Press& p : c.keys) GameKey(0, KeyEvent{p.key, true, p.repeat});
        const GameView& v = GameViewNow();
        EXPECT_EQ(v.helpShown, c.help);
        EXPECT_EQ(v.paused, c.paused);
        EXPECT_EQ(v.noticeOpen, c.where == Where::Notice);
        const bool escapeOnly = c.keys.size() == 1 && c.keys[0].key == KEY_ESCAPE;
        if (!escapeOnly) {
            EXPECT_TRUE(heard.empty()) << heard.front();
        }
        if (c.paused) {
            GameAdvance(60 * GAME_PERIOD_US);
            EXPECT_EQ(GameViewNow().period, period) << "the clock ran under it";
        }
    }
    // Showing and hiding it ask for the picture; F1's release reaches nothing.
    Start(Where::Playing);
    EXPECT_TRUE(GameKey(0, KeyEvent{KEY_F1, true}));
    EXPECT_FALSE(GameKey(0, KeyEvent{KEY_F1, false}));
    EXPECT_TRUE(GameKey(0, KeyEvent{KEY_F1, true}));
    EXPECT_TRUE(heard.empty());
    // Losing the focus under it keeps it; F1 then carries on.
    Down(KEY_F1);
    GameFocus(0, false);
    EXPECT_TRUE(GameViewNow().helpShown);
    Down(KEY_F1);
    EXPECT_FALSE(GameViewNow().paused);
    // A new game starts without it.
    Down(KEY_F1);
    GameCreate(GameConfig{});
    EXPECT_FALSE(GameViewNow().helpShown);
    EXPECT_FALSE(GameViewNow().paused);
}

}  // namespace
