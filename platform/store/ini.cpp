// SPDX-License-Identifier: MIT
#include "ini.h"

#include <algorithm>
#include <cstring>

namespace {

// The layout's sections, in the order of their first keys.
struct Sections {
    const char* names[INI_MAX_KEYS] = {};
    int count = 0;
    int of[INI_MAX_KEYS] = {};  // each key's section

    explicit Sections(const IniLayout& layout) {
        for (int k = 0; k < layout.count; k++) {
            of[k] = Find(layout.keys[k].section);
            if (of[k] < 0) {
                of[k] = count;
                names[count++] = layout.keys[k].section;
            }
        }
    }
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
    bool empty = true;
    const char* ending = nullptr;  // the first line's
    int64_t insertAfter[INI_MAX_KEYS];  // each section's place for a missing key, -1: no such section
    bool present[INI_MAX_KEYS] = {};
};

bool Scan(TextSource& src, const IniLayout& layout, Survey* survey,
          const std::function<void(const IniEntry&)>& each) {
    const Sections sections(layout);
    for (int64_t& at : survey->insertAfter) at = -1;
    int occurrences[INI_MAX_KEYS] = {};
    int section = -1;
    int first = -1;  // the section whose first appearance this is, or -1
    std::string head;
    bool bracketLater = false;  // a ']' comes after the head
    IniEntry entry;
    auto endLine = [&]() {
        if (!head.empty() && head.back() == '\n') head.pop_back();
        entry.number = survey->lines + 1;
        entry.text.swap(head);
        entry.line = ReadIniLine(entry.text);
        entry.key = -1;
        entry.occurrence = 0;
        const IniKind kind = entry.line.kind;
        if (kind == IniKind::OpenSection && bracketLater) {
            entry.line.kind = IniKind::Section;  // a name too long to be anyone's
            entry.line.name.clear();
        }
        if (entry.line.kind == IniKind::Section || (kind == IniKind::OpenSection && layout.openSectionEnds)) {
            section = entry.line.kind == IniKind::Section ? sections.Find(entry.line.name) : -1;
            first = -1;
            if (section >= 0 && survey->insertAfter[section] < 0) {
                first = section;
                survey->insertAfter[section] = survey->lines;
            }
        } else if (kind == IniKind::Key && section >= 0) {
            for (int k = 0; k < layout.count; k++) {
                if (sections.of[k] == section && SameName(entry.line.name, layout.keys[k].name)) {
                    entry.key = k;
                    entry.occurrence = occurrences[k]++;
                    survey->present[k] = true;
                    break;
                }
            }
            if (first == section && !layout.newKeysFirst) survey->insertAfter[section] = survey->lines;
        }
        entry.section = section;
        each(entry);
        head.clear();
        bracketLater = false;
        survey->lines++;
    };
    std::string chunk;
    char prev = '\0';
    while (NextChunk(src, chunk)) {
        for (size_t i = 0; i < chunk.size();) {
            const size_t nl = chunk.find('\n', i);
            const size_t end = nl == std::string::npos ? chunk.size() : nl + 1;
            const size_t room = layout.headBytes - head.size();
            const size_t take = end - i < room ? end - i : room;
            head.append(chunk, i, take);
            if (take < end - i && std::memchr(chunk.data() + i + take, ']', end - i - take) != nullptr) {
                bracketLater = true;
            }
            if (nl != std::string::npos && survey->ending == nullptr) {
                survey->ending = (nl > i ? chunk[nl - 1] : prev) == '\r' ? "\r\n" : "\n";
            }
            prev = chunk[end - 1];
            survey->empty = false;
            if (nl != std::string::npos) endLine();
            i = end;
        }
    }
    if (!survey->empty && prev != '\n') endLine();
    return !src.failed;
}

// `lines` with each '\n' made `nl`.
std::string WithEndings(const char* lines, const std::string& nl) {
    std::string out;
    for (const char* c = lines; *c != '\0'; c++) {
        if (*c == '\n') {
            out += nl;
        } else {
            out += *c;
        }
    }
    return out;
}

// Text put into a sink, remembering whether its last line is ended.
struct Output {
    TextSink& sink;
    bool ended = true;
    void Put(const char* text, size_t n) {
        if (n == 0) return;
        ::Put(sink, text, n);
        ended = text[n - 1] == '\n';
    }
    void Put(const std::string& text) { Put(text.data(), text.size()); }
    // A line of its own: after the last one's ending.
    void PutLines(const std::string& text, const std::string& nl) {
        if (text.empty()) return;
        if (!ended) Put(nl);
        Put(text);
    }
};

}  // namespace

IniLine ReadIniLine(const std::string& line) {
    IniLine info;
    const std::string t = TrimLine(line);
    if (t.empty()) return info;
    if (t[0] == '#' || t[0] == ';') {
        info.kind = IniKind::Comment;
        return info;
    }
    if (t[0] == '[') {
        const size_t close = t.find(']');
        info.kind = close == std::string::npos ? IniKind::OpenSection : IniKind::Section;
        if (close != std::string::npos) info.name = TrimLine(t.substr(1, close - 1));
        return info;
    }
    const size_t eq = line.find('=');
    if (eq == std::string::npos) {
        info.kind = IniKind::Other;
        return info;
    }
    info.kind = IniKind::Key;
    info.name = TrimLine(line.substr(0, eq));
    info.value = TrimLine(line.substr(eq + 1));
    info.valueAt = eq + 1;
    while (info.valueAt < line.size() && (line[info.valueAt] == ' ' || line[info.valueAt] == '\t')) info.valueAt++;
    return info;
}

bool ScanIni(TextSource& src, const IniLayout& layout, const std::function<void(const IniEntry&)>& each) {
    Survey survey;
    return Scan(src, layout, &survey, each);
}

IniPlan PlanIni(TextSource& src, const IniLayout& layout, const std::function<IniChange(const IniEntry&)>& change,
                const std::string* added, const char* newLine) {
    IniPlan plan;
    Survey survey;
    plan.failed = !Scan(src, layout, &survey, [&](const IniEntry& e) {
        if (e.key < 0) return;
        IniChange c = change(e);
        if (c.what == IniChange::Keep) return;
        plan.edits.push_back({e.number - 1, c.what == IniChange::Drop, std::move(c.line)});
    });
    plan.encoding = src.encoding;
    const std::string nl = survey.ending != nullptr ? survey.ending : newLine;
    const Sections sections(layout);
    for (int s = 0; s < sections.count; s++) {
        std::string lines;
        for (int k = 0; k < layout.count; k++) {
            if (sections.of[k] == s && !survey.present[k] && !added[k].empty()) {
                lines += std::string(layout.keys[k].name) + "=" + added[k] + nl;
            }
        }
        if (lines.empty()) continue;
        if (survey.insertAfter[s] >= 0) {
            plan.inserts.emplace_back(survey.insertAfter[s], lines);
        } else {
            plan.end.append("[").append(sections.names[s]).append("]").append(nl).append(lines);
        }
    }
    // Sections appear in the order of their headers, not of the layout.
    std::sort(plan.inserts.begin(), plan.inserts.end());
    if (survey.empty && layout.freshHeader != nullptr) plan.start = WithEndings(layout.freshHeader, nl);
    plan.newLine = nl;
    return plan;
}

bool WriteIni(TextSource& src, const IniPlan& plan, TextSink& sink) {
    sink.encoding = plan.encoding;
    StartSink(sink);
    Output out{sink};
    out.Put(plan.start);
    size_t edit = 0;
    size_t insert = 0;
    int64_t line = 0;
    size_t crRun = 0;   // carriage returns at the end of an edited line so far
    bool open = false;  // a line begun and not yet ended
    // Where an edited line ends: its new text, with its own carriage returns.
    auto finishEdit = [&](bool ended) {
        const IniPlan::Edit& e = plan.edits[edit];
        if (!e.drop) out.Put(e.text + std::string(crRun, '\r') + (ended ? "\n" : ""));
        crRun = 0;
        edit++;
    };
    auto afterLine = [&]() {
        if (insert < plan.inserts.size() && plan.inserts[insert].first == line) {
            out.PutLines(plan.inserts[insert++].second, plan.newLine);
        }
        line++;
        open = false;
    };
    std::string chunk;
    while (NextChunk(src, chunk)) {
        for (size_t i = 0; i < chunk.size();) {
            const size_t nl = chunk.find('\n', i);
            const size_t end = nl == std::string::npos ? chunk.size() : nl + 1;
            const bool edited = edit < plan.edits.size() && plan.edits[edit].line == line;
            if (edited) {
                for (size_t k = i; k < end && chunk[k] != '\n'; k++) crRun = chunk[k] == '\r' ? crRun + 1 : 0;
                if (nl != std::string::npos) finishEdit(true);
            } else {
                out.Put(chunk.data() + i, end - i);
            }
            open = nl == std::string::npos;
            if (!open) afterLine();
            i = end;
        }
    }
    if (open) {
        if (edit < plan.edits.size() && plan.edits[edit].line == line) finishEdit(false);
        afterLine();
    }
    out.PutLines(plan.end, plan.newLine);
    EndSink(sink, src);
    return !src.failed && !sink.failed;
}

std::string RewriteIniText(const std::string& text, bool decoded, const IniLayout& layout,
                           const std::function<IniChange(const IniEntry&)>& change, const std::string* added,
                           const char* newLine) {
    TextSource first;
    first.memory = &text;
    first.started = decoded;
    const IniPlan plan = PlanIni(first, layout, change, added, newLine);
    TextSource second;
    second.memory = &text;
    second.started = decoded;
    std::string out;
    TextSink sink;
    sink.memory = &out;
    WriteIni(second, plan, sink);
    return out;
}

std::string WithValue(const IniEntry& entry, const std::string& value) {
    return entry.text.substr(0, entry.line.valueAt) + value;
}

std::string TrimLine(const std::string& s) {
    size_t b = 0;
    size_t e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) b++;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) e--;
    return s.substr(b, e - b);
}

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

std::string LowerAscii(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}
