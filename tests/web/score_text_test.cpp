// SPDX-License-Identifier: MIT
// The store kept as text (the browser's localStorage): the rewrite that the
// file store also uses, on the cases a browser meets.
#include <gtest/gtest.h>

#include <string>

#include "score_store.h"

TEST(ScoreText, RewritesWithoutLoweringAndKeepsTheRest) {
    struct Case {
        const char* stored;
        int value;
        const char* text;
        int written;
    } cases[] = {
        {"", 700, "[HighScore]\nScore=700\n", 700},                                  // first save
        {"[HighScore]\nScore=900\n", 700, "[HighScore]\nScore=900\n", 900},          // never lowered
        {"[HighScore]\nScore=900\n", 1200, "[HighScore]\nScore=1200\n", 1200},
        {"[HighScore]\r\nScore=x\r\n", 5, "[HighScore]\r\nScore=5\r\n", 5},          // not a number
        {"[Other]\nA=1\n[highscore]\n", 3, "[Other]\nA=1\n[highscore]\nScore=3\n", 3},  // key added to its section
        {"junk", 3, "junk\n[HighScore]\nScore=3\n", 3},
    };
    for (const Case& c : cases) {
        int written = -1;
        EXPECT_EQ(ScoreTextWith(c.stored, c.value, &written), c.text) << c.stored;
        EXPECT_EQ(written, c.written) << c.stored;
        bool found = false;
        EXPECT_EQ(ParseScoreText(c.text, &found), c.written);
        EXPECT_TRUE(found);
    }
}
