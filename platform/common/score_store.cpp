// SPDX-License-Identifier: MIT
#include "score_store.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "system.h"

namespace {

// ---- reading a profile file's text, in whichever encoding it has -------------
// The file is read in chunks and handed on as UTF-8, so a file of any size
// takes the same memory. Windows' profile functions also write UTF-16 with a
// byte-order mark; such a file is read as text and written back as it was.

enum class Encoding { Bytes, Utf8Bom, Utf16LE, Utf16BE };

constexpr size_t kChunkBytes = 32 * 1024;

struct TextSource {
    FILE* file = nullptr;                  // the file, or
    const std::string* memory = nullptr;   // text already in memory
    size_t memoryAt = 0;
    bool started = false;
    bool failed = false;
    Encoding encoding = Encoding::Bytes;
    int carry = -1;          // the first byte of a UTF-16 unit split between reads
    uint32_t pendingHigh = 0;  // a high surrogate waiting for its partner
    int stray = -1;          // an odd last byte of a UTF-16 file, kept as it was
};

size_t ReadRaw(TextSource& s, unsigned char* buf, size_t n) {
    if (s.file != nullptr) {
        const size_t got = std::fread(buf, 1, n, s.file);
        if (got < n && std::ferror(s.file)) s.failed = true;
        return got;
    }
    const size_t left = s.memory->size() - s.memoryAt;
    const size_t got = left < n ? left : n;
    std::memcpy(buf, s.memory->data() + s.memoryAt, got);
    s.memoryAt += got;
    return got;
}

// UTF-8, with a lone surrogate written as its own three bytes so that UTF-16
// that is not well formed still comes back unchanged.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | cp >> 18);
        out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void AppendUnit(TextSource& s, std::string& out, uint32_t unit) {
    if (s.pendingHigh != 0) {
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((s.pendingHigh - 0xD800) << 10) + (unit - 0xDC00));
            s.pendingHigh = 0;
            return;
        }
        AppendUtf8(out, s.pendingHigh);
        s.pendingHigh = 0;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        s.pendingHigh = unit;
    } else {
        AppendUtf8(out, unit);
    }
}

// The next piece of the text, as UTF-8, whole characters only; false at the end.
bool NextChunk(TextSource& s, std::string& out) {
    out.clear();
    unsigned char buf[kChunkBytes];
    const size_t n = ReadRaw(s, buf, sizeof buf);
    size_t at = 0;
    if (!s.started) {
        s.started = true;
        if (n >= 2 && buf[0] == 0xFF && buf[1] == 0xFE) {
            s.encoding = Encoding::Utf16LE;
            at = 2;
        } else if (n >= 2 && buf[0] == 0xFE && buf[1] == 0xFF) {
            s.encoding = Encoding::Utf16BE;
            at = 2;
        } else if (n >= 3 && buf[0] == 0xEF && buf[1] == 0xBB && buf[2] == 0xBF) {
            s.encoding = Encoding::Utf8Bom;
            at = 3;
        }
    }
    if (s.encoding == Encoding::Bytes || s.encoding == Encoding::Utf8Bom) {
        out.append(reinterpret_cast<const char*>(buf) + at, n - at);
        return n > 0;
    }
    if (n == 0) {
        if (s.pendingHigh != 0) AppendUtf8(out, s.pendingHigh);
        s.pendingHigh = 0;
        s.stray = s.carry;
        s.carry = -1;
        return !out.empty();
    }
    const bool little = s.encoding == Encoding::Utf16LE;
    for (; at < n; at++) {
        if (s.carry < 0) {
            s.carry = buf[at];
            continue;
        }
        const uint32_t a = static_cast<uint32_t>(s.carry);
        const uint32_t b = buf[at];
        s.carry = -1;
        AppendUnit(s, out, little ? (a | b << 8) : (a << 8 | b));
    }
    return true;
}

// ---- writing text back in the file's encoding ----------------------------------

struct TextSink {
    FILE* file;              // the file, or
    std::string* memory;     // text kept in memory
    Encoding encoding;
    bool failed = false;
};

void PutRaw(TextSink& sink, const void* data, size_t n) {
    if (sink.file == nullptr) {
        sink.memory->append(static_cast<const char*>(data), n);
    } else if (n > 0 && std::fwrite(data, 1, n, sink.file) != n) {
        sink.failed = true;
    }
}

void StartSink(TextSink& sink) {
    static const unsigned char kUtf8Bom[] = {0xEF, 0xBB, 0xBF};
    static const unsigned char kLeBom[] = {0xFF, 0xFE};
    static const unsigned char kBeBom[] = {0xFE, 0xFF};
    switch (sink.encoding) {
    case Encoding::Bytes: break;
    case Encoding::Utf8Bom: PutRaw(sink, kUtf8Bom, 3); break;
    case Encoding::Utf16LE: PutRaw(sink, kLeBom, 2); break;
    case Encoding::Utf16BE: PutRaw(sink, kBeBom, 2); break;
    }
}

// `text` is UTF-8 made of whole characters (from NextChunk, or ASCII).
void Put(TextSink& sink, const char* text, size_t n) {
    if (sink.encoding == Encoding::Bytes || sink.encoding == Encoding::Utf8Bom) {
        PutRaw(sink, text, n);
        return;
    }
    const bool little = sink.encoding == Encoding::Utf16LE;
    std::string out;
    out.reserve(n * 2);
    auto unit = [&](uint32_t u) {
        const char lo = static_cast<char>(u & 0xFF);
        const char hi = static_cast<char>(u >> 8);
        out += little ? lo : hi;
        out += little ? hi : lo;
    };
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    for (size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (i + len > n) break;  // cannot happen with whole characters
        uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
        for (size_t k = 1; k < len; k++) cp = cp << 6 | (p[i + k] & 0x3F);
        if (cp >= 0x10000) {
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            unit(cp);
        }
        i += len;
    }
    PutRaw(sink, out.data(), out.size());
}

void Put(TextSink& sink, const std::string& text) {
    Put(sink, text.data(), text.size());
}

// ---- what a line holds ------------------------------------------------------------

std::string Trim(const std::string& s) {
    size_t b = 0;
    size_t e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) b++;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) e--;
    return s.substr(b, e - b);
}

// ASCII letters match without regard to case, as the profile functions do.
bool SameName(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; i++) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return i == a.size() && b[i] == '\0';
}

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
    const std::string t = Trim(WithoutEnding(line.head));
    if (t.empty() || t.front() != '[') return false;
    const size_t close = t.find(']');
    if (close == std::string::npos) {
        name->clear();
        return line.bracketLater;
    }
    *name = Trim(t.substr(1, close - 1));
    return true;
}

bool IsKey(const LineHead& line, const char* key, std::string* value) {
    const std::string t = WithoutEnding(line.head);
    const size_t eq = t.find('=');
    if (eq == std::string::npos) return false;
    if (!SameName(Trim(t.substr(0, eq)), key)) return false;
    *value = Trim(t.substr(eq + 1));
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
    bool crlf = false;         // some line ends with \r\n
    Encoding encoding = Encoding::Bytes;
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
            if (nl != std::string::npos && (nl > i ? chunk[nl - 1] : prev) == '\r') st->crlf = true;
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
    const std::string nl = st.crlf ? "\r\n" : "\n";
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
    if (src.stray >= 0) {
        const unsigned char b = static_cast<unsigned char>(src.stray);
        PutRaw(out, &b, 1);
    }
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
        if (note != nullptr) *note = "cannot read " + path;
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
    if (ok) {
        TextSource second;
        second.file = in;
        second.memory = &empty;
        if (in != nullptr) std::rewind(in);
        TextSink sink{r.file, nullptr, st.encoding};
        ok = Rewrite(second, st, best, sink);
    }
    if (in != nullptr) std::fclose(in);
    if (!ok) {
        AbandonReplacement(&r);
        result.error = "cannot save the high score to " + r.target;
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
