// SPDX-License-Identifier: MIT
// The game's texts in each language: Korean as it always was, English drawn
// where Korean was and nowhere else, the state the same in both; and the
// overlays a backend shows over a frame (the pause and help bands, the
// notice), composed from the view.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "canvas.h"
#include "draw.h"
#include "overlays.h"
#include "platform.h"
#include "state_digest.h"
#include "text.h"

namespace {

std::vector<uint32_t> Pixels(const Canvas* c) {
    return std::vector<uint32_t>(c->pixels, c->pixels + static_cast<size_t>(c->width) * c->height);
}

struct Box {
    int x0, y0, x1, y1;  // [x0, x1) x [y0, y1)
    bool Has(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// Pixels that differ, and whether all of them lie inside `box`.
int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const Box& box, bool* allInside) {
    int n = 0;
    *allInside = true;
    for (int y = 0; y < CANVAS_HEIGHT; y++) {
        for (int x = 0; x < CANVAS_WIDTH; x++) {
            const size_t i = static_cast<size_t>(y) * CANVAS_WIDTH + x;
            if (a[i] == b[i]) continue;
            n++;
            if (!box.Has(x, y)) *allInside = false;
        }
    }
    return n;
}

// A game in `language`: the start screen after a second, then Enter, and
// then steps up to its game over (one life); the frames and the digests of
// both moments.
struct Played {
    std::vector<uint32_t> start, over;
    uint64_t startDigest, overDigest;
    int64_t overPeriod;
};

Played Play(GameLanguage language) {
    GameConfig config;
    config.seed = 7;
    config.startLives = 1;
    config.language = language;
    GameCreate(config);
    Played p{};
    int64_t now = 64 * GAME_PERIOD_US;
    GameAdvance(now);
    p.start = Pixels(GameFrame());
    p.startDigest = StateDigest();
    GameKey(now, KeyEvent{KEY_ENTER, true});
    GameKey(now, KeyEvent{KEY_ENTER, false});
    while (!GameViewNow().noticeOpen && now < 64 * 600 * GAME_PERIOD_US) GameAdvance(now += GAME_PERIOD_US);
    p.over = Pixels(GameFrame());
    p.overDigest = StateDigest();
    p.overPeriod = GameViewNow().period;
    GameDestroy();
    return p;
}

// Where the game draws its prompts: at (250, 60), one cell high.
Box PromptArea() {
    int w = 0;
    for (GameLanguage l : {GameLanguage::Korean, GameLanguage::English}) {
        for (const char* t : {GameTextsOf(l).startPrompt, GameTextsOf(l).restartPrompt}) {
            if (TextWidth(t) > w) w = TextWidth(t);
        }
    }
    return Box{250, 60, 250 + w + 2, 60 + TEXT_CELL_HEIGHT};
}

class Language : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!TextDrawsHangul()) GTEST_SKIP() << "no font with Korean here";
    }
};

// Every frame and picture kept for tests was drawn with these, byte for byte.
TEST(Texts, KoreanIsAsItWasAndEveryTextIsThere) {
    const GameTexts& ko = GameTextsOf(GameLanguage::Korean);
    EXPECT_STREQ(ko.startPrompt, "엔터를 누르시면 게임을 시작합니다.");
    EXPECT_STREQ(ko.restartPrompt, "엔터를 누르시면 게임을 다시 시작합니다.");
    EXPECT_STREQ(ko.defeat, "패배했습니다.");
    EXPECT_STREQ(ko.noticeCaption, "알림");
    EXPECT_STREQ(ko.okLabel, "OK");
    EXPECT_STREQ(ko.paused, "일시 정지");
    EXPECT_STREQ(ko.pauseHint, "P를 누르시면 게임을 계속합니다.");
    const char* texts[GAME_TEXT_COUNT + 1];
    ASSERT_EQ(GameTextList(texts, GAME_TEXT_COUNT + 1), GAME_TEXT_COUNT);
    for (int i = 0; i < GAME_TEXT_COUNT; i++) {
        ASSERT_NE(texts[i], nullptr);
        EXPECT_GT(std::string(texts[i]).size(), 0u) << i;
    }
    EXPECT_EQ(GameTextList(texts, 2), GAME_TEXT_COUNT) << "a short list is told how long it must be";
}

TEST(Texts, LanguageCodes) {
    const struct {
        const char* code;
        bool ok;
        GameLanguage language;
    } cases[] = {
        {"ko", true, GameLanguage::Korean}, {"en", true, GameLanguage::English}, {"EN", true, GameLanguage::English},
        {"", false, {}},  {"fr", false, {}}, {"e", false, {}}, {"eng", false, {}}, {"en ", false, {}},
    };
    for (const auto& c : cases) {
        GameLanguage l = GameLanguage::Korean;
        EXPECT_EQ(GameLanguageFromCode(c.code, &l), c.ok) << c.code;
        if (c.ok) {
            EXPECT_EQ(l, c.language) << c.code;
        }
    }
    EXPECT_FALSE(GameLanguageFromCode(nullptr, nullptr));
    for (GameLanguage l : {GameLanguage::Korean, GameLanguage::English}) {
        GameLanguage back = l == GameLanguage::Korean ? GameLanguage::English : GameLanguage::Korean;
        EXPECT_TRUE(GameLanguageFromCode(GameLanguageCode(l), &back));
        EXPECT_EQ(back, l);
    }
}

// English changes the prompts' pixels and nothing else: not the rest of the
// frame, not the state, not when the game ends.
TEST_F(Language, EnglishDiffersFromKoreanOnlyInThePrompts) {
    const Played ko = Play(GameLanguage::Korean);
    const Played en = Play(GameLanguage::English);
    ASSERT_GT(ko.overPeriod, 64) << "no game over";
    EXPECT_EQ(en.overPeriod, ko.overPeriod);
    EXPECT_EQ(en.startDigest, ko.startDigest);
    EXPECT_EQ(en.overDigest, ko.overDigest);
    for (const auto& [k, e] : {std::pair{&ko.start, &en.start}, std::pair{&ko.over, &en.over}}) {
        bool inside = false;
        EXPECT_GT(Differing(*k, *e, PromptArea(), &inside), 200);
        EXPECT_TRUE(inside) << "English changed pixels outside the prompt";
    }
}

// Each letter of every text of every language has ink in the game's font
// (the browser's atlas is made from the same list).
TEST_F(Language, EveryCharacterOfEveryTextIsInked) {
    const char* texts[GAME_TEXT_COUNT];
    GameTextList(texts, GAME_TEXT_COUNT);
    OwnedCanvas c;
    MakeCanvas(c, 64, TEXT_CELL_HEIGHT);
    for (const char* text : texts) {
        for (const char* p = text; *p != '\0';) {
            int n = 1;
            while ((p[n] & 0xC0) == 0x80) n++;
            const std::string one(p, n);
            p += n;
            if (one == " ") continue;
            for (int i = 0; i < c.canvas.width * c.canvas.height; i++) c.canvas.pixels[i] = 0xFFFFFF;
            DrawTextAt(&c.canvas, 4, 0, one.c_str());
            bool inked = false;
            for (int i = 0; i < c.canvas.width * c.canvas.height; i++) inked |= c.canvas.pixels[i] != 0xFFFFFF;
            EXPECT_TRUE(inked) << "'" << one << "' of \"" << text << "\"";
        }
    }
}

// A view as the game gives it, for the overlays alone.
GameView ViewOf(GameLanguage language, bool paused, bool help, bool notice) {
    GameView v;
    v.texts = &GameTextsOf(language);
    v.paused = paused || help;
    v.helpShown = help;
    v.noticeOpen = notice;
    return v;
}

// Rows a band may change: [top, bottom).
bool OnlyRows(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int top, int bottom) {
    bool inside = false;
    Differing(a, b, Box{0, top, CANVAS_WIDTH, bottom}, &inside);
    return inside;
}

// A dark pixel (the text's ink) on rows [top, bottom).
bool Inked(const Canvas* c, int top, int bottom) {
    for (int y = top; y < bottom; y++) {
        for (int x = 0; x < c->width; x++) {
            if ((c->pixels[static_cast<size_t>(y) * c->width + x] & 0xFF) < 0x40) return true;
        }
    }
    return false;
}

TEST_F(Language, TheViewsOverlaysAreComposedOverACopy) {
    GameConfig config;
    config.seed = 3;
    GameCreate(config);
    GameAdvance(64 * GAME_PERIOD_US);
    const Canvas* frame = GameFrame();
    const std::vector<uint32_t> before = Pixels(frame);

    // Nothing to show over it: the frame itself.
    EXPECT_EQ(ComposeView(frame, ViewOf(GameLanguage::Korean, false, false, false), true, nullptr), frame);
    // A notice a backend shows in a box of its own is not drawn.
    EXPECT_EQ(ComposeView(frame, ViewOf(GameLanguage::Korean, false, false, true), false, nullptr), frame);

    const Canvas* paused = ComposeView(frame, ViewOf(GameLanguage::Korean, true, false, false), true, nullptr);
    ASSERT_NE(paused, frame);
    const std::vector<uint32_t> pauseBand = Pixels(paused);
    EXPECT_TRUE(OnlyRows(before, pauseBand, PAUSE_BAND_Y, PAUSE_BAND_Y + PAUSE_BAND_HEIGHT));

    for (GameLanguage l : {GameLanguage::Korean, GameLanguage::English}) {
        SCOPED_TRACE(GameLanguageCode(l));
        const Canvas* help = ComposeView(frame, ViewOf(l, true, true, false), true, nullptr);
        const std::vector<uint32_t> helpBand = Pixels(help);
        EXPECT_NE(helpBand, pauseBand) << "the help band replaces the pause band";
        // The title, each key's row and the hint have ink, one under another.
        for (int top : {HELP_TITLE_Y, HELP_HINT_Y}) {
            EXPECT_TRUE(Inked(help, top + 4, top + 26)) << "title or hint at " << top;
        }
        for (int k = 0; k < HELP_ROWS; k++) {
            const int top = HELP_ROW_Y + k * HELP_ROW_HEIGHT;
            EXPECT_TRUE(Inked(help, top + 4, top + 26)) << "key row " << k;
        }
    }
    NoticeLayout box{};
    const Canvas* notice = ComposeView(frame, ViewOf(GameLanguage::English, false, false, true), true, &box);
    const std::vector<uint32_t> withBox = Pixels(notice);
    bool inside = false;
    EXPECT_GT(Differing(before, withBox, Box{box.box.x, box.box.y, box.box.x + box.box.w + 5, box.box.y + box.box.h + 5},
                        &inside),
              1000);
    EXPECT_TRUE(inside);
    EXPECT_EQ(Pixels(frame), before) << "the game's own frame was drawn on";
    GameDestroy();
}

// Switched between games, the view's texts follow at once and the start
// prompt with the next frame; the state does not notice.
TEST_F(Language, SwitchingBetweenGames) {
    GameConfig config;
    config.seed = 5;
    GameCreate(config);
    // Period by period, as a window's loop steps: the start screen goes quiet
    // and the loop would sleep until an input.
    for (int64_t p = 1; p <= 64; p++) GameAdvance(p * GAME_PERIOD_US);
    ASSERT_EQ(GameSleepMs(64 * GAME_PERIOD_US), GAME_IDLE);
    const uint64_t digest = StateDigest();
    const std::vector<uint32_t> korean = Pixels(GameFrame());
    EXPECT_FALSE(GameSetLanguage(GameLanguage::Korean)) << "no change, no picture";
    EXPECT_TRUE(GameSetLanguage(GameLanguage::English));
    EXPECT_NE(GameSleepMs(64 * GAME_PERIOD_US), GAME_IDLE) << "the prompt would wait for an input to be drawn again";
    EXPECT_EQ(GameViewNow().language, GameLanguage::English);
    EXPECT_STREQ(GameViewNow().pauseTitle, GameTextsOf(GameLanguage::English).paused);
    EXPECT_EQ(StateDigest(), digest);
    GameAdvance(65 * GAME_PERIOD_US);
    bool inside = false;
    EXPECT_GT(Differing(korean, Pixels(GameFrame()), PromptArea(), &inside), 200);
    EXPECT_TRUE(inside);
    GameDestroy();
    EXPECT_FALSE(GameSetLanguage(GameLanguage::Korean)) << "no game, nothing to do";
}

}  // namespace
