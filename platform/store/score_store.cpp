// SPDX-License-Identifier: MIT
#include "score_store.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "ini.h"
#include "store_file.h"
#include "system.h"

namespace {

// As Windows' profile functions take the file: "[name" without its "]"
// opens no section, and a missing key goes right under its section's header.
// A longer line still opens a section (the name is then too long to be ours).
constexpr IniKey kScoreKey[] = {{"HighScore", "Score"}};
constexpr IniLayout kLayout{kScoreKey, 1, 4096, false, true, nullptr};

// Leading blanks, an optional sign, then digits up to the first other
// character; no digits reads as 0. Values beyond 32 bits are clamped.
int ParseNumber(const std::string& v, bool* valid) {
    size_t i = 0;
    while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) i++;
    bool negative = false;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) negative = v[i++] == '-';
    long long n = 0;
    size_t digits = 0;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9') {
        if (n <= INT_MAX) n = n * 10 + (v[i] - '0');
        i++;
        digits++;
    }
    *valid = digits > 0;
    if (negative) n = -n;
    if (n > INT_MAX) n = INT_MAX;
    if (n < INT_MIN) n = INT_MIN;
    return static_cast<int>(n);
}

// The first Score= line of a [HighScore] section counts; later ones stay as
// they are.
struct Stored {
    bool seen = false;   // there is such a line
    std::string raw;     // its value as written
    bool valid = false;  // it holds a number
    int value = 0;       // that number, or 0
};

bool Read(TextSource& src, Stored* st) {
    return ScanIni(src, kLayout, [st](const IniEntry& e) {
        if (e.key != 0 || e.occurrence > 0) return;
        st->seen = true;
        st->raw = e.line.value;
        st->value = ParseNumber(st->raw, &st->valid);
    });
}

// A save: the first Score= line becomes "Score=" and the larger of `value`
// and what it held (`*best`); a text without one gets `value` added.
struct Keeping {
    int value;
    int* best;
    std::string added[1] = {std::to_string(value)};

    IniChange operator()(const IniEntry& e) const {
        if (e.occurrence > 0) return {};
        bool valid = false;
        const int stored = ParseNumber(e.line.value, &valid);
        *best = valid && stored > value ? stored : value;
        return {IniChange::Replace, "Score=" + std::to_string(*best)};
    }
};

std::string Shortened(const std::string& s) {
    return s.size() <= 40 ? s : s.substr(0, 40) + "...";
}

}  // namespace

int ParseScoreText(const std::string& text, bool* found) {
    TextSource src;
    src.memory = &text;
    Stored st;
    Read(src, &st);
    if (found != nullptr) *found = st.valid;
    return st.value;
}

std::string ScoreTextWith(const std::string& text, int value, int* written) {
    int best = value;
    const Keeping keeping{value, &best};
    std::string out = RewriteIniText(text, false, kLayout, keeping, keeping.added, NativeLineEnding());
    if (written != nullptr) *written = best;
    return out;
}

int ReadScoreFile(const std::string& path, std::string* note) {
    bool missing = false;
    std::string error;
    FILE* f = OpenForReading(path, &missing, &error);
    if (f == nullptr) {
        if (note != nullptr) *note = error;
        return 0;
    }
    TextSource src;
    src.file = f;
    Stored st;
    const bool ok = Read(src, &st);
    std::fclose(f);
    if (!ok) {
        if (note != nullptr) *note = "cannot read " + path + ": " + std::strerror(src.error);
        return 0;
    }
    // A file without the key is normal; a key whose value is not a number is not.
    if (st.seen && !st.valid && note != nullptr) {
        *note = path + " holds no valid score (\"" + Shortened(st.raw) + "\"); it counts as 0";
    }
    return st.value;
}

SaveResult WriteScoreFile(const std::string& dir, int value) {
    SaveResult result{false, false, value, ""};
    if (!MakeFolders(dir, &result.error)) return result;
    int best = value;
    const Keeping keeping{value, &best};
    auto write = [&](const std::string& target, FILE* file, std::string* error) {
        // Replacing a file we cannot read could throw away what it holds.
        bool missing = false;
        FILE* in = OpenForReading(target, &missing, error);
        if (in == nullptr && !missing) return false;
        TextSource src;  // no file: an empty text
        src.file = in;
        TextSink sink;
        sink.file = file;
        const bool ok = RewriteIni(src, sink, kLayout, keeping, keeping.added, NativeLineEnding());
        if (in != nullptr) std::fclose(in);
        // The system's own words: a full disk, a file-size limit, a bad sector.
        if (src.failed) {
            *error = "cannot read " + target + ": " + std::strerror(src.error);
        } else if (!ok) {
            *error = "cannot write " + target + ": " + std::strerror(sink.error);
        }
        return ok;
    };
    const std::string path = StorePath(dir, SCORE_FILE_NAME);
    result.ok = ReplaceStoreFile(path, SCORE_LOCK_WAIT_MS, &result.busy, &result.error, write);
    if (result.ok) result.written = best;
    return result;
}

int LoadScoreTelling(const std::string& dir) {
    std::string note;
    const int score = ReadScoreFile(StorePath(dir, SCORE_FILE_NAME), &note);
    if (!note.empty()) std::fprintf(stderr, "tolvenar: %s\n", note.c_str());
    return score;
}

SaveResult SaveScoreTelling(const std::string& dir, int value) {
    // Saves may come from more than one thread; each kind of failure is told once.
    static std::mutex telling;
    static bool toldBusy = false;
    static bool toldFailed = false;
    SaveResult r = WriteScoreFile(dir, value);
    if (!r.ok) {
        const std::lock_guard<std::mutex> hold(telling);
        bool& told = r.busy ? toldBusy : toldFailed;
        if (!told) {
            std::fprintf(stderr, r.busy ? "tolvenar: %s; this save is skipped, the next one tries again\n"
                                        : "tolvenar: %s; the high score is kept only while the game runs\n",
                         r.error.c_str());
            told = true;
        }
    }
    return r;
}
