// SPDX-License-Identifier: MIT
#include "score_store.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "ini_text.h"
#include "system.h"

namespace {

// ---- what a line holds ------------------------------------------------------------

std::string WithoutEnding(const std::string& line) {
    size_t e = line.size();
    while (e > 0 && (line[e - 1] == '\n' || line[e - 1] == '\r')) e--;
    return line.substr(0, e);
}

// A line's first bytes decide what it is; the rest is only copied. A longer
// line can still open a section (the name is then too long to be ours).
constexpr size_t kHeadBytes = 4096;

struct LineHead {
    std::string head;           // the first kHeadBytes bytes, ending included
    bool bracketLater = false;  // a ']' comes after the head
};

bool IsSection(const LineHead& line, std::string* name) {
    const std::string t = TrimLine(WithoutEnding(line.head));
    if (t.empty() || t.front() != '[') return false;
    const size_t close = t.find(']');
    if (close == std::string::npos) {
        name->clear();
        return line.bracketLater;
    }
    *name = TrimLine(t.substr(1, close - 1));
    return true;
}

bool IsKey(const LineHead& line, const char* key, std::string* value) {
    const std::string t = WithoutEnding(line.head);
    const size_t eq = t.find('=');
    if (eq == std::string::npos) return false;
    if (!SameName(TrimLine(t.substr(0, eq)), key)) return false;
    *value = TrimLine(t.substr(eq + 1));
    return true;
}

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

// ---- the first pass: where the score stands --------------------------------------

struct Stored {
    int64_t sectionLine = -1;  // the first [HighScore] header
    int64_t keyLine = -1;      // the first Score= line in a [HighScore] section
    std::string raw;           // its value as written
    bool valid = false;        // the value holds a number
    int value = 0;             // that number, or 0
    int64_t lines = 0;         // lines in the file, a last one without ending included
    bool empty = true;
    char lastChar = '\n';
    const char* ending = nullptr;  // the first line's ending, which new lines take
    TextEncoding encoding = TextEncoding::Bytes;
};

bool Inspect(TextSource& src, Stored* st) {
    std::string chunk;
    LineHead line;
    bool inSection = false;
    char prev = '\0';
    auto endLine = [&]() {
        std::string name;
        if (IsSection(line, &name)) {
            inSection = SameName(name, "HighScore");
            if (inSection && st->sectionLine < 0) st->sectionLine = st->lines;
        } else if (inSection && st->keyLine < 0 && IsKey(line, "Score", &st->raw)) {
            st->keyLine = st->lines;
        }
        line.head.clear();
        line.bracketLater = false;
        st->lines++;
    };
    while (NextChunk(src, chunk)) {
        for (size_t i = 0; i < chunk.size();) {
            const size_t nl = chunk.find('\n', i);
            const size_t end = nl == std::string::npos ? chunk.size() : nl + 1;
            const size_t room = kHeadBytes - line.head.size();
            const size_t take = end - i < room ? end - i : room;
            line.head.append(chunk, i, take);
            if (take < end - i && std::memchr(chunk.data() + i + take, ']', end - i - take) != nullptr) {
                line.bracketLater = true;
            }
            if (nl != std::string::npos && st->ending == nullptr) {
                st->ending = (nl > i ? chunk[nl - 1] : prev) == '\r' ? "\r\n" : "\n";
            }
            prev = chunk[end - 1];
            st->empty = false;
            if (nl != std::string::npos) endLine();
            i = end;
        }
    }
    if (!st->empty && prev != '\n') endLine();
    st->lastChar = prev;
    st->encoding = src.encoding;
    if (st->keyLine >= 0) st->value = ParseNumber(st->raw, &st->valid);
    if (!st->valid) st->value = 0;
    return !src.failed;
}

// ---- the second pass: the same text with the score set ---------------------------
// The key replaced in place, added to its section, or a new section at the
// end; every other byte as it was.

bool Rewrite(TextSource& src, const Stored& st, int best, TextSink& out) {
    // A file without a line ending yet (a new one) takes the system's.
    const std::string nl = st.ending != nullptr ? st.ending : NativeLineEnding();
    const std::string scoreLine = "Score=" + std::to_string(best);
    StartSink(out);
    std::string chunk;
    int64_t line = 0;
    size_t crRun = 0;  // carriage returns at the end of the key line so far
    while (NextChunk(src, chunk)) {
        for (size_t i = 0; i < chunk.size();) {
            const size_t nlAt = chunk.find('\n', i);
            const size_t end = nlAt == std::string::npos ? chunk.size() : nlAt + 1;
            if (line == st.keyLine) {
                for (size_t k = i; k < end && chunk[k] != '\n'; k++) crRun = chunk[k] == '\r' ? crRun + 1 : 0;
                if (nlAt != std::string::npos) {
                    Put(out, scoreLine + std::string(crRun, '\r') + "\n");
                    crRun = 0;
                }
            } else {
                Put(out, chunk.data() + i, end - i);
            }
            if (nlAt != std::string::npos) {
                if (line == st.sectionLine && st.keyLine < 0) Put(out, scoreLine + nl);
                line++;
            }
            i = end;
        }
    }
    if (line == st.keyLine && line < st.lines) Put(out, scoreLine + std::string(crRun, '\r'));
    if (st.keyLine < 0) {
        if (!st.empty && st.lastChar != '\n') Put(out, nl);
        if (st.sectionLine >= 0 && st.sectionLine == line) {
            Put(out, scoreLine + nl);  // the header was the last line, without ending
        } else if (st.sectionLine < 0) {
            Put(out, "[HighScore]" + nl + scoreLine + nl);
        }
    }
    EndSink(out, src);
    return !src.failed && !out.failed;
}

std::string Join(const std::string& dir, const char* name) {
    return dir + PathSeparator() + name;
}

std::string Shortened(const std::string& s) {
    return s.size() <= 40 ? s : s.substr(0, 40) + "...";
}

}  // namespace

int ParseScoreText(const std::string& text, bool* found) {
    TextSource src;
    src.memory = &text;
    Stored st;
    Inspect(src, &st);
    if (found != nullptr) *found = st.valid;
    return st.value;
}

std::string ScoreTextWith(const std::string& text, int value, int* written) {
    TextSource first;
    first.memory = &text;
    Stored st;
    Inspect(first, &st);
    const int best = st.valid && st.value > value ? st.value : value;
    if (written != nullptr) *written = best;
    TextSource second;
    second.memory = &text;
    std::string out;
    TextSink sink{nullptr, &out, st.encoding};
    Rewrite(second, st, best, sink);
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
    const bool ok = Inspect(src, &st);
    std::fclose(f);
    if (!ok) {
        if (note != nullptr) *note = "cannot read " + path + ": " + std::strerror(src.error);
        return 0;
    }
    // A file without the key is normal; a key whose value is not a number is not.
    if (st.keyLine >= 0 && !st.valid && note != nullptr) {
        *note = path + " holds no valid score (\"" + Shortened(st.raw) + "\"); it counts as 0";
    }
    return st.value;
}

SaveResult WriteScoreFile(const std::string& dir, int value) {
    SaveResult result{false, false, value, ""};
    if (!MakeFolders(dir, &result.error)) return result;
    const std::string path = Join(dir, SCORE_FILE_NAME);
    StoreLock lock;
    if (!LockStore(path, SCORE_LOCK_WAIT_MS, &lock, &result.error)) {
        result.busy = lock.busy;
        return result;
    }
    Replacement r;
    if (!BeginReplacement(path, &r, &result.error)) {
        UnlockStore(&lock);
        return result;
    }
    // Replacing a file we cannot read could throw away what it holds.
    bool missing = false;
    FILE* in = OpenForReading(r.target, &missing, &result.error);
    if (in == nullptr && !missing) {
        AbandonReplacement(&r);
        UnlockStore(&lock);
        return result;
    }
    const std::string empty;
    TextSource first;
    first.file = in;
    first.memory = &empty;
    Stored st;
    bool ok = Inspect(first, &st);
    const int best = st.valid && st.value > value ? st.value : value;
    TextSource second;
    TextSink sink{r.file, nullptr, st.encoding};
    if (ok) {
        second.file = in;
        second.memory = &empty;
        if (in != nullptr) std::rewind(in);
        ok = Rewrite(second, st, best, sink);
    }
    if (in != nullptr) std::fclose(in);
    if (!ok) {
        AbandonReplacement(&r);
        // The system's own words: a full disk, a file-size limit, a bad sector.
        if (first.failed || second.failed) {
            result.error = "cannot read " + r.target + ": " + std::strerror(first.failed ? first.error : second.error);
        } else {
            result.error = "cannot write " + r.target + ": " + std::strerror(sink.error);
        }
        UnlockStore(&lock);
        return result;
    }
    result.written = best;
    result.ok = CommitReplacement(&r, &result.error);
    UnlockStore(&lock);
    return result;
}

int LoadScoreTelling(const std::string& dir) {
    std::string note;
    const int score = ReadScoreFile(Join(dir, SCORE_FILE_NAME), &note);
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
