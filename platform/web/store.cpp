// SPDX-License-Identifier: MIT
// The best score in the browser's localStorage, as the same INI text the
// desktop keeps in its file, never lowered.
#include <cstdio>
#include <string>

#include "score_store.h"
#include "web.h"

int32_t LoadStoredBest() {
    std::string text;
    if (!PageStoreRead(&text)) return 0;
    bool found = false;
    const int score = ParseScoreText(text, &found);
    if (!found && !text.empty()) {
        std::fprintf(stderr, "tolvenar: the stored high score holds no valid score; it counts as 0\n");
    }
    return score;
}

void KeepBest(int32_t value) {
    std::string text;
    PageStoreRead(&text);
    PageStoreWrite(ScoreTextWith(text, value, nullptr));
}
