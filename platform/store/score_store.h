// SPDX-License-Identifier: MIT
// The best score on disk: "HighScore.ini", section "HighScore", key "Score",
// a plain decimal integer, in the user's data folder. The file may be plain
// bytes (ASCII, UTF-8) or UTF-16 with a byte-order mark, as Windows' profile
// functions write it; it is read and written back in its own encoding, in a
// stream, so a file of any size takes the same memory.
#pragma once

#include <string>

constexpr const char* SCORE_FILE_NAME = "HighScore.ini";
// How long a save waits for another game's save to finish.
constexpr int SCORE_LOCK_WAIT_MS = 2000;

// Reads like the classic profile functions: a missing file, section or key,
// or a value that is not a number, reads as 0; leading blanks and a sign are
// accepted and the digits end at the first other character. Section and key
// names match without regard to case. `note` gets a reason when the file
// exists but gave no score (unreadable, or the value is not a number).
int ParseScoreText(const std::string& text, bool* found);
int ReadScoreFile(const std::string& path, std::string* note);

// `text` with the score set to the larger of `value` and the score it holds,
// every other section, key and line kept as it was; `*written` gets the value
// now in it. The file store below and the browser's storage share it.
std::string ScoreTextWith(const std::string& text, int value, int* written);

struct SaveResult {
    bool ok;
    bool busy;          // another program held the lock too long; the file is untouched
    int written;        // the value now in the file
    std::string error;  // why the save failed
};

// Writes the larger of `value` and the value already stored, keeping every
// other section, key and line of the file as it was. The new file is written
// beside the old one, flushed to disk and renamed over it, under a lock, so a
// crash, a full disk or a second game running at once never loses a score.
// A link is saved through to its target; the file's mode is kept; a file its
// owner made read-only is left alone (the save fails, saying so).
SaveResult WriteScoreFile(const std::string& dir, int value);

// What the game uses: the same, telling standard error when the file cannot
// serve (once per run for a failed save, once for a lock held too long).
// Safe to call from more than one thread.
int LoadScoreTelling(const std::string& dir);
SaveResult SaveScoreTelling(const std::string& dir, int value);
