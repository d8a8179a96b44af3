// SPDX-License-Identifier: MIT
// Files for the tests: a scratch folder removed at the end, whole files read
// and written, a folder's listing, UTF-16 text as Windows writes it.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

struct TempDir {
    std::string path;
    TempDir() {
        char pattern[] = "/tmp/tolvenar-test-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The names in `dir` (ls -A), one a line.
inline std::string Listing(const std::string& dir) {
    std::string names;
    FILE* p = popen(("ls -A '" + dir + "'").c_str(), "r");
    char buf[256];
    while (std::fgets(buf, sizeof buf, p) != nullptr) names += buf;
    pclose(p);
    return names;
}

// UTF-16 bytes of `text`, with its byte-order mark.
inline std::string Utf16(const std::u16string& text, bool little) {
    std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t u : text) {
        const char lo = static_cast<char>(u & 0xFF);
        const char hi = static_cast<char>(u >> 8);
        out += little ? lo : hi;
        out += little ? hi : lo;
    }
    return out;
}
