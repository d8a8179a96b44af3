#include "score_store.h"

#include <climits>
#include <cstdio>
#include <vector>

#include "system.h"

namespace {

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

// Splits the text into lines, keeping each line's own ending.
void SplitLines(const std::string& text, std::vector<std::string>& lines) {
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        size_t end = nl == std::string::npos ? text.size() : nl + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
}

std::string WithoutEnding(const std::string& line) {
    size_t e = line.size();
    while (e > 0 && (line[e - 1] == '\n' || line[e - 1] == '\r')) e--;
    return line.substr(0, e);
}

bool IsSection(const std::string& line, std::string* name) {
    std::string t = Trim(WithoutEnding(line));
    if (t.size() < 2 || t.front() != '[') return false;
    size_t close = t.find(']');
    if (close == std::string::npos) return false;
    *name = Trim(t.substr(1, close - 1));
    return true;
}

bool IsKey(const std::string& line, const char* key, std::string* value) {
    std::string t = WithoutEnding(line);
    size_t eq = t.find('=');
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

// Where the score stands in a file's lines, and what it says.
struct Stored {
    int sectionLine = -1;  // the [HighScore] header
    int keyLine = -1;      // the Score= line in that section
    std::string raw;       // its value as written
    bool valid = false;    // the value holds a number
    int value = 0;         // that number, or 0
};

Stored Inspect(const std::vector<std::string>& lines) {
    Stored st;
    bool inSection = false;
    for (size_t i = 0; i < lines.size(); i++) {
        std::string name;
        if (IsSection(lines[i], &name)) {
            inSection = SameName(name, "HighScore");
            if (inSection && st.sectionLine < 0) st.sectionLine = static_cast<int>(i);
            continue;
        }
        if (inSection && st.keyLine < 0 && IsKey(lines[i], "Score", &st.raw)) st.keyLine = static_cast<int>(i);
    }
    if (st.keyLine >= 0) st.value = ParseNumber(st.raw, &st.valid);
    if (!st.valid) st.value = 0;
    return st;
}

// The file's lines with the score set to `best`: the key replaced in place,
// added to its section, or a new section at the end; nothing else touched.
std::string WithScore(std::vector<std::string> lines, const Stored& st, int best, const std::string& nl) {
    const std::string line = "Score=" + std::to_string(best);
    if (st.keyLine >= 0) {
        const std::string& orig = lines[st.keyLine];
        lines[st.keyLine] = line + orig.substr(WithoutEnding(orig).size());
    } else {
        if (!lines.empty() && lines.back().back() != '\n') lines.back() += nl;
        if (st.sectionLine >= 0) {
            lines.insert(lines.begin() + st.sectionLine + 1, line + nl);
        } else {
            lines.push_back("[HighScore]" + nl);
            lines.push_back(line + nl);
        }
    }
    std::string out;
    for (const std::string& l : lines) out += l;
    return out;
}

// Reads the whole file; a missing file reads as empty.
bool ReadWhole(const std::string& path, std::string* text, bool* missing, std::string* error) {
    FILE* f = OpenForReading(path, missing, error);
    if (f == nullptr) return *missing;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text->append(buf, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) *error = "cannot read " + path;
    return ok;
}

std::string Join(const std::string& dir, const char* name) {
    return dir + PathSeparator() + name;
}

}  // namespace

int ParseScoreText(const std::string& text, bool* found) {
    std::vector<std::string> lines;
    SplitLines(text, lines);
    const Stored st = Inspect(lines);
    if (found != nullptr) *found = st.valid;
    return st.value;
}

std::string ScoreTextWith(const std::string& text, int value, int* written) {
    std::vector<std::string> lines;
    SplitLines(text, lines);
    const Stored st = Inspect(lines);
    const int best = st.valid && st.value > value ? st.value : value;
    if (written != nullptr) *written = best;
    return WithScore(lines, st, best, text.find("\r\n") != std::string::npos ? "\r\n" : "\n");
}

int ReadScoreFile(const std::string& path, std::string* note) {
    std::string text;
    bool missing = false;
    std::string error;
    if (!ReadWhole(path, &text, &missing, &error)) {
        if (note != nullptr) *note = error;
        return 0;
    }
    std::vector<std::string> lines;
    SplitLines(text, lines);
    const Stored st = Inspect(lines);
    // A file without the key is normal; a key whose value is not a number is not.
    if (st.keyLine >= 0 && !st.valid && note != nullptr) {
        *note = path + " holds no valid score (\"" + st.raw + "\"); it counts as 0";
    }
    return st.value;
}

SaveResult WriteScoreFile(const std::string& dir, int value) {
    SaveResult result{false, value, ""};
    if (!MakeFolders(dir, &result.error)) return result;
    const std::string path = Join(dir, SCORE_FILE_NAME);
    StoreLock lock;
    if (!LockStore(path, SCORE_LOCK_WAIT_MS, &lock, &result.error)) return result;

    std::string text;
    bool missing = false;
    // Replacing a file we cannot read could throw away what it holds.
    if (!ReadWhole(path, &text, &missing, &result.error)) {
        UnlockStore(&lock);
        return result;
    }
    const std::string out = ScoreTextWith(text, value, &result.written);

    Replacement r;
    if (!BeginReplacement(path, &r, &result.error)) {
        UnlockStore(&lock);
        return result;
    }
    if (std::fwrite(out.data(), 1, out.size(), r.file) != out.size()) {
        AbandonReplacement(&r);
        result.error = "cannot save the high score to " + path;
        UnlockStore(&lock);
        return result;
    }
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
    static bool told = false;
    SaveResult r = WriteScoreFile(dir, value);
    if (!r.ok && !told) {
        std::fprintf(stderr, "tolvenar: %s; the high score is kept only while the game runs\n", r.error.c_str());
        told = true;
    }
    return r;
}
