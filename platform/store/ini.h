// SPDX-License-Identifier: MIT
// INI text as the game keeps it (HighScore.ini, settings.ini, the browser's
// stored copies): read leniently, and written back with only the values a
// store owns changed. Every other byte stays as it was: comments, keys and
// sections of other programs or later versions, line endings, the encoding
// (ini_text.h). Text in, text out: the files are the stores' own business.
//
// Section and key names match without regard to case; blank lines and
// comments (# or ;) are nothing; a key before any section is nobody's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "ini_text.h"

enum class IniKind { Blank, Comment, Section, OpenSection, Key, Other };

struct IniLine {
    IniKind kind = IniKind::Blank;
    std::string name;    // a section's or a key's name, trimmed, as written
    std::string value;   // a key's value, trimmed
    size_t valueAt = 0;  // where the value starts in the line
};

// One line, without its '\n'. "[name" without its "]" is an OpenSection.
IniLine ReadIniLine(const std::string& line);

// The keys a store owns, in the order it writes them; its sections come in
// the order of their first keys.
struct IniKey {
    const char* section;
    const char* name;
};
constexpr int INI_MAX_KEYS = 16;

struct IniLayout {
    const IniKey* keys;
    int count;
    // A line's first bytes decide what it is; the rest is only copied.
    size_t headBytes;
    // "[name" without its "]" ends the section; else it is a line like any
    // other, as Windows' profile functions take it.
    bool openSectionEnds;
    // A missing key goes right under its section's first header; else after
    // the last key of that section's first appearance.
    bool newKeysFirst;
    // What a new (empty) text starts with: lines ending in '\n', or nullptr.
    const char* freshHeader;
};

// A line as a scan hands it on.
struct IniEntry {
    int64_t number = 0;  // from 1
    std::string text;    // the line (its first headBytes), without its '\n'
    IniLine line;        // an OpenSection past the head is a Section named ""
    int section = -1;    // the owned section it is in or opens, or -1
    int key = -1;        // the owned key it sets (into the layout's keys), or -1
    int occurrence = 0;  // how many lines set that key before this one
};
using IniEach = std::function<void(const IniEntry&)>;

// Calls `each` for every line of `src`; false when reading failed (src.error).
bool ScanIni(TextSource& src, const IniLayout& layout, const IniEach& each);

// What a save does to a line that sets an owned key: keep it as written,
// drop it, or write `line` in its place (its own line ending kept whole).
struct IniChange {
    enum What { Keep, Drop, Replace } what = Keep;
    std::string line;
};
using IniDecide = std::function<IniChange(const IniEntry&)>;

// `src` with the changes, into `out` in the text's own encoding. `decide`
// is asked about each line that sets an owned key; `added[k]` is the value
// written for key k when no line sets it ("" for none). New lines end as
// the text's first line does, else with `newLine`. The text is read twice,
// never held: a file of any size takes the same memory. False when reading
// (src.error) or writing (out.error) failed.
bool RewriteIni(TextSource& src, TextSink& out, const IniLayout& layout, const IniDecide& decide,
                const std::string* added, const char* newLine);

// The same for text in memory: raw bytes in any encoding (`decoded` false),
// or UTF-8 already decoded (true), coming back the same way.
std::string RewriteIniText(const std::string& text, bool decoded, const IniLayout& layout, const IniDecide& decide,
                           const std::string* added, const char* newLine);

// The entry's line with `value` in place of its own; what stands before it
// (the key as written, blanks) stays.
std::string WithValue(const IniEntry& entry, const std::string& value);

// Blanks (space, tab) off both ends, and carriage returns off the end.
std::string TrimLine(const std::string& s);
// ASCII letters match without regard to case, as the profile functions do.
bool SameName(const std::string& a, const char* b);
