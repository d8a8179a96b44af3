// SPDX-License-Identifier: MIT
#include "ini.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The layout's sections, in the order of their first keys.
struct Sections {
    // names[s] points at a section string held by the layout's keys, so the layout must outlive
    // this.
    const char* names[INI_MAX_KEYS] = {};
    int of[INI_MAX_KEYS] = {};  // each key's
    int count = 0;

    // Each key joins the section that already has its section name, compared without ASCII case,
    // or opens a new one: keys in "a", "b" and "A" give count 2 and of = {0, 1, 0}.
    explicit Sections(const IniLayout& layout) {
        for (int k = 0; k < layout.count; k++) {
            of[k] = Find(layout.keys[k].section);
            if (of[k] < 0) names[of[k] = count++] = layout.keys[k].section;
        }
    }
    // A linear search over the sections found so far, or -1; the constructor calls it while count
    // is still growing.
    int Find(const std::string& name) const {
        for (int s = 0; s < count; s++) {
            if (SameName(name, names[s])) return s;
        }
        return -1;
    }
};

// What a scan learns besides the lines it hands on.
struct Survey {
    int64_t lines = 0;
    const char* ending = nullptr;       // the first line's
    int64_t insertAfter[INI_MAX_KEYS];  // each section's line for a missing key; -1: no such section
    bool present[INI_MAX_KEYS] = {};
};

// Splits the source into lines, keeping at most layout.headBytes bytes of each as its head, and
// hands each line to `each` with its section and key resolved. The survey lets a second pass place
// missing keys; lines are counted from 0 here but numbered from 1 in entries.
bool Scan(TextSource& src, const IniLayout& layout, Survey* survey, const IniEach& each) {
    const Sections sections(layout);
    std::fill(std::begin(survey->insertAfter), std::end(survey->insertAfter), -1);
    int occurrences[INI_MAX_KEYS] = {};
    int section = -1;
    int first = -1;  // the section whose first appearance this is, or -1
    std::string head;
    bool bracketLater = false;  // a ']' comes after the head
    IniEntry e;
    // Runs once per line, after its bytes are in `head`; survey->lines is still the line's 0-based
    // index while it runs.
    auto endLine = [&]() {
        if (!head.empty() && head.back() == '\n') head.pop_back();
        e.number = survey->lines + 1;
        e.text.swap(head);
        e.line = ReadIniLine(e.text);
        e.key = -1;
        e.occurrence = 0;
        const IniKind kind = e.line.kind;
        // A '[' whose ']' fell past the kept head is a complete header with its name cut off, so
        // it is kept as a section with its name cleared.
        if (kind == IniKind::OpenSection && bracketLater) {
            e.line.kind = IniKind::Section;  // a name too long to be anyone's
            e.line.name.clear();
        }
        // An unclosed '[' line ends the current section only when the layout says so; the keys
        // after it then belong to none.
        if (e.line.kind == IniKind::Section || (kind == IniKind::OpenSection && layout.openSectionEnds)) {
            section = e.line.kind == IniKind::Section ? sections.Find(e.line.name) : -1;
            // Only a section's first header records where missing keys go, so keys are added to
            // its first block and later headers of it change nothing.
            first = section >= 0 && survey->insertAfter[section] < 0 ? section : -1;
            if (first >= 0) survey->insertAfter[first] = survey->lines;
        } else if (kind == IniKind::Key && section >= 0) {
            for (int k = 0; k < layout.count && e.key < 0; k++) {
                if (sections.of[k] == section && SameName(e.line.name, layout.keys[k].name)) {
                    e.key = k;
                    e.occurrence = occurrences[k]++;
                    survey->present[k] = true;
                }
            }
            // Unless new keys go first, the spot moves down to each key line of that first block,
            // so missing keys land after its last key line.
            if (first == section && !layout.newKeysFirst) survey->insertAfter[section] = survey->lines;
        }
        e.section = section;
        each(e);
        head.clear();
        bracketLater = false;
        survey->lines++;
    };
    std::string chunk;
    char prev = '\n';
    while (NextChunk(src, chunk)) {
        for (size_t i = 0; i < chunk.size();) {
            const size_t nl = chunk.find('\n', i);
            const size_t end = nl == std::string::npos ? chunk.size() : nl + 1;
            // The head never grows past headBytes; the rest of a long line is only searched for
            // ']'.
            const size_t take = std::min(end - i, layout.headBytes - head.size());
            head.append(chunk, i, take);
            bracketLater |= std::memchr(chunk.data() + i + take, ']', end - i - take) != nullptr;
            // The first line alone decides the ending: "a\r\nb" gives "\r\n". When the '\n' opens
            // the chunk, the byte before it is `prev`, the last of the previous chunk.
            if (nl != std::string::npos && survey->ending == nullptr) {
                survey->ending = (nl > i ? chunk[nl - 1] : prev) == '\r' ? "\r\n" : "\n";
            }
            prev = chunk[end - 1];
            if (nl != std::string::npos) endLine();
            i = end;
        }
    }
    // A final line without '\n' still counts; an empty source gives no lines, since prev keeps its
    // starting '\n'.
    if (prev != '\n') endLine();
    return !src.failed;
}

// What the second pass changes: lines edited, lines added after others, and
// what comes before and after the text, all in the order of the text.
struct Plan {
    struct Edit {
        int64_t line;
        bool drop;
        std::string text;
    };
    std::vector<Edit> edits;
    std::vector<std::pair<int64_t, std::string>> inserts;
    std::string start;
    std::string end;
    std::string nl;  // what new lines end with
};

// Copies the source a second time, replacing edited lines and putting each insert after its line.
// Edits and inserts must be in line order, since only the next one of each is checked.
void Write(TextSource& src, const Plan& plan, TextSink& sink) {
    bool ended = true;  // what is out so far ends a line
    auto put = [&](const char* text, size_t n) {
        if (n == 0) return;
        Put(sink, text, n);
        ended = text[n - 1] == '\n';
    };
    auto putLines = [&](const std::string& lines) {
        if (lines.empty()) return;
        if (!ended) put(plan.nl.data(), plan.nl.size());
        put(lines.data(), lines.size());
    };
    putLines(plan.start);
    size_t edit = 0;
    size_t insert = 0;
    int64_t line = 0;
    size_t crRun = 0;   // carriage returns at the end of an edited line so far
    bool open = false;  // a line begun and not yet ended
    auto editing = [&]() { return edit < plan.edits.size() && plan.edits[edit].line == line; };
    auto endLine = [&](bool withEnding) {
        if (editing()) {
            const Plan::Edit& e = plan.edits[edit++];
            // Carriage returns before the '\n' are kept, so "x=1\r\n" edited to "x=2" comes out as
            // "x=2\r\n"; a dropped line loses its ending too.
            const std::string text = e.drop ? "" : e.text + std::string(crRun, '\r') + (withEnding ? "\n" : "");
            put(text.data(), text.size());
            crRun = 0;
        }
        // Scan records each line for at most one section, so one insert per line is all that can
        // come.
        if (insert < plan.inserts.size() && plan.inserts[insert].first == line) putLines(plan.inserts[insert++].second);
        line++;
    };
    std::string chunk;
    while (NextChunk(src, chunk)) {
        for (size_t i = 0; i < chunk.size();) {
            const size_t nl = chunk.find('\n', i);
            const size_t end = nl == std::string::npos ? chunk.size() : nl + 1;
            if (editing()) {
                // An edited line's source bytes are not written; only its run of trailing '\r' is
                // counted, across chunks if the line spans them.
                for (size_t k = i; k < end && chunk[k] != '\n'; k++) crRun = chunk[k] == '\r' ? crRun + 1 : 0;
            } else {
                put(chunk.data() + i, end - i);
            }
            open = nl == std::string::npos;
            if (!open) endLine(true);
            i = end;
        }
    }
    if (open) endLine(false);
    putLines(plan.end);
}

}  // namespace

IniLine ReadIniLine(const std::string& line) {
    IniLine info;
    const std::string t = TrimLine(line);
    if (t.empty()) return info;
    if (t[0] == '#' || t[0] == ';') {
        info.kind = IniKind::Comment;
    } else if (t[0] == '[') {
        const size_t close = t.find(']');
        info.kind = close == std::string::npos ? IniKind::OpenSection : IniKind::Section;
        if (close != std::string::npos) info.name = TrimLine(t.substr(1, close - 1));
    } else if (const size_t eq = line.find('='); eq != std::string::npos) {
        info.kind = IniKind::Key;
        info.name = TrimLine(line.substr(0, eq));
        info.value = TrimLine(line.substr(eq + 1));
        info.valueAt = line.find_first_not_of(" \t", eq + 1);
        if (info.valueAt == std::string::npos) info.valueAt = line.size();
    } else {
        info.kind = IniKind::Other;
    }
    return info;
}

bool ScanIni(TextSource& src, const IniLayout& layout, const IniEach& each) {
    Survey survey;
    return Scan(src, layout, &survey, each);
}

bool RewriteIni(TextSource& src, TextSink& sink, const IniLayout& layout, const IniDecide& decide,
                const std::string* added, const char* newLine) {
    Plan plan;
    Survey survey;
    // First pass: only lines matched to a layout key reach decide, and each change is kept against
    // its 0-based line.
    const bool read = Scan(src, layout, &survey, [&](const IniEntry& e) {
        if (e.key < 0) return;
        IniChange c = decide(e);
        if (c.what == IniChange::Keep) return;
        plan.edits.push_back({e.number - 1, c.what == IniChange::Drop, std::move(c.line)});
    });
    if (!read) return false;
    // New lines copy the first line's ending, falling back to newLine when the source has no '\n'.
    plan.nl = survey.ending != nullptr ? survey.ending : newLine;
    const Sections sections(layout);
    for (int s = 0; s < sections.count; s++) {
        std::string lines;
        for (int k = 0; k < layout.count; k++) {
            // `added` is indexed by key and must hold layout.count strings; an empty one adds
            // nothing.
            if (sections.of[k] == s && !survey.present[k] && !added[k].empty()) {
                lines.append(layout.keys[k].name).append("=").append(added[k]).append(plan.nl);
            }
        }
        if (lines.empty()) continue;
        // Missing keys of a section seen in the text go inside it; otherwise a header and the keys
        // are appended after the text.
        if (survey.insertAfter[s] >= 0) {
            plan.inserts.emplace_back(survey.insertAfter[s], lines);
        } else {
            plan.end.append("[").append(sections.names[s]).append("]").append(plan.nl).append(lines);
        }
    }
    // Inserts were gathered in section order, but Write needs them in line order.
    std::sort(plan.inserts.begin(), plan.inserts.end());
    // The fresh header is written only into an empty source, each '\n' in it becoming the chosen
    // ending.
    for (const char* c = layout.freshHeader; survey.lines == 0 && c != nullptr && *c != '\0'; c++) {
        plan.start += *c == '\n' ? plan.nl : std::string(1, *c);
    }
    // The second pass reads the source again from its start, and the sink takes the source's
    // encoding before it starts.
    RestartText(src);
    sink.encoding = src.encoding;
    StartSink(sink);
    Write(src, plan, sink);
    EndSink(sink, src);
    return !src.failed && !sink.failed;
}

// Runs RewriteIni over a string; `decoded` marks the text as already started, and the result is
// whatever the sink wrote.
std::string RewriteIniText(const std::string& text, bool decoded, const IniLayout& layout, const IniDecide& decide,
                           const std::string* added, const char* newLine) {
    TextSource src;
    src.memory = &text;
    src.started = decoded;
    std::string out;
    TextSink sink;
    sink.memory = &out;
    RewriteIni(src, sink, layout, decide, added, newLine);
    return out;
}

// Keeps the key, '=' and the blanks after it, and replaces everything from valueAt on: "  a =
// old" with "new" gives "  a =  new".
std::string WithValue(const IniEntry& entry, const std::string& value) {
    return entry.text.substr(0, entry.line.valueAt) + value;
}

// Strips spaces and tabs in front, and spaces, tabs and '\r' behind, so a "\r\n"-ended line loses
// its '\r'.
std::string TrimLine(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t");
    const size_t e = s.find_last_not_of(" \t\r");
    if (b == std::string::npos || e == std::string::npos || e < b) return "";
    return s.substr(b, e + 1 - b);
}

// Compares ASCII letters without case and needs equal lengths: "Video" matches "video", "Vid" does
// not.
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
