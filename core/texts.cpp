// SPDX-License-Identifier: MIT
#include "texts.h"

namespace {

// The Korean texts are the game's first ones: every frame and picture kept
// for tests was drawn with them, byte for byte as they are here.
constexpr GameTexts kKorean = {
    "엔터를 누르시면 게임을 시작합니다.",
    "엔터를 누르시면 게임을 다시 시작합니다.",
    "패배했습니다.",
    "알림",
    "OK",
    "일시 정지",
    "P를 누르시면 게임을 계속합니다.",
    "조작 방법",
    "F1을 누르시면 게임으로 돌아갑니다.",
    {
        {"←  →", "대포를 좌우로 이동"},
        {"↑  ↓", "포신 올리기, 내리기"},
        {"Space", "발사 (누르고 있으면 연속 발사)"},
        {"Enter", "게임 시작, 알림 닫기"},
        {"P", "일시 정지"},
        {"M  N", "음악, 효과음 끄고 켜기"},
        {"-  =", "음량 줄이기, 키우기"},
        {"F11", "전체 화면"},
    },
};

// Laid out field for field as kKorean, so each prompt and help row sits in the same place in both
// tables.
constexpr GameTexts kEnglish = {
    "Press Enter to start the game",
    "Press Enter to restart the game",
    "You have been defeated.",
    "Notice",
    "OK",
    "Paused",
    "Press P to carry on with the game",
    "Keys",
    "Press F1 to go back to the game",
    {
        {"←  →", "move the cannon"},
        {"↑  ↓", "raise and lower the barrel"},
        {"Space", "fire (hold it to keep firing)"},
        {"Enter", "start a game, close the notice"},
        {"P", "pause"},
        {"M  N", "music, sound effects off and on"},
        {"-  =", "volume down, up"},
        {"F11", "full screen"},
    },
};

// Indexed by the language's value: GameLanguageFromCode() casts the matching index back to a
// GameLanguage, so this order must follow the enum's.
constexpr const char* kCodes[GAME_LANGUAGES] = {"ko", "en"};

GameLanguage current = GameLanguage::Korean;

}  // namespace

const GameTexts& GameTextsOf(GameLanguage language) {
    // Any language other than English reads the Korean table, so an out-of-range value still
    // yields texts.
    return language == GameLanguage::English ? kEnglish : kKorean;
}

const char* GameLanguageCode(GameLanguage language) {
    return kCodes[static_cast<int>(language) == 1 ? 1 : 0];
}

namespace {

// "EN" as "en": the codes are ASCII letters.
bool SameCode(const char* a, const char* b) {
    // Only a is lowered, so b must already be lower case: "EN" against "en" matches, but "en"
    // against "EN" does not.
    for (; *a != '\0' && *b != '\0'; a++, b++) {
        const char lower = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a - 'A' + 'a') : *a;
        if (lower != *b) return false;
    }
    // The loop stops at the shorter string's end; equal lengths leave both at '\0', while "eng"
    // against "en" leaves 'g' against '\0' and fails.
    return *a == *b;
}

}  // namespace

// A null code, or one matching no entry, returns false and leaves *out unwritten.
bool GameLanguageFromCode(const char* code, GameLanguage* out) {
    if (code == nullptr) return false;
    for (int i = 0; i < GAME_LANGUAGES; i++) {
        if (SameCode(code, kCodes[i])) {
            *out = static_cast<GameLanguage>(i);
            return true;
        }
    }
    return false;
}

int GameTextList(const char** out, int capacity) {
    int n = 0;
    // Counts every text but stores only the first capacity of them, so the return value can exceed
    // capacity, and a call with capacity 0 gives the number needed.
    auto add = [&](const char* text) {
        if (n < capacity) out[n] = text;
        n++;
    };
    for (int l = 0; l < GAME_LANGUAGES; l++) {
        const GameTexts& t = GameTextsOf(static_cast<GameLanguage>(l));
        const char* const lines[] = {t.startPrompt, t.restartPrompt, t.defeat,    t.noticeCaption, t.okLabel,
                                     t.paused,      t.pauseHint,     t.helpTitle, t.helpHint};
        static_assert(GAME_TEXT_COUNT == GAME_LANGUAGES * (sizeof lines / sizeof lines[0] + 2 * HELP_ROWS));
        for (const char* text : lines) add(text);
        for (const HelpRow& row : t.helpRows) {
            add(row.keys);
            add(row.action);
        }
    }
    return n;
}

const GameTexts& CurrentTexts() {
    return GameTextsOf(current);
}

void SetCurrentLanguage(GameLanguage language) {
    current = language;
}

GameLanguage CurrentLanguage() {
    return current;
}
