// SPDX-License-Identifier: MIT
// The operating system's part in the browser. The player's files do not
// exist here (the high score lives in localStorage, see store.cpp), so there
// is no user data folder; what the shared score store is handed still works,
// on Emscripten's in-memory file system, for the headless driver's web build.
#include "system.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

std::string UserDataFolder() {
    return std::string();
}

std::string UserConfigFolder() {
    return std::string();
}

std::string ProgramFolder() {
    return std::string();
}

char PathSeparator() {
    return '/';
}

const char* NativeLineEnding() {
    return "\n";
}

bool FileBehind(const std::string& path, std::string* target, std::string*) {
    *target = path;
    return true;
}

bool MakeFolders(const std::string& dir, std::string* error) {
    for (size_t at = 1; at <= dir.size(); at++) {
        if (at < dir.size() && dir[at] != '/') continue;
        const std::string part = dir.substr(0, at);
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
            *error = "cannot make " + part + ": " + std::strerror(errno);
            return false;
        }
    }
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        *error = dir + " is not a folder";
        return false;
    }
    return true;
}

FILE* OpenForReading(const std::string& path, bool* missing, std::string* error) {
    FILE* f = std::fopen(path.c_str(), "rb");
    *missing = f == nullptr && errno == ENOENT;
    if (f == nullptr && !*missing) *error = "cannot open " + path + ": " + std::strerror(errno);
    return f;
}

// One page runs one game on one thread: nobody else saves at the same time.
bool LockStore(const std::string&, int, StoreLock* lock, std::string*) {
    lock->handle = 0;
    return true;
}

void UnlockStore(StoreLock* lock) {
    lock->handle = -1;
}

bool BeginReplacement(const std::string& path, Replacement* r, std::string* error) {
    r->target = path;
    r->temp = path + ".tmp.web";
    r->file = std::fopen(r->temp.c_str(), "wb");
    if (r->file == nullptr) {
        *error = "cannot write " + r->temp + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool CommitReplacement(Replacement* r, std::string* error) {
    const bool closed = std::fclose(r->file) == 0;
    r->file = nullptr;
    if (!closed || std::rename(r->temp.c_str(), r->target.c_str()) != 0) {
        *error = "cannot save " + r->target + ": " + std::strerror(errno);
        std::remove(r->temp.c_str());
        return false;
    }
    return true;
}

void AbandonReplacement(Replacement* r) {
    if (r->file != nullptr) std::fclose(r->file);
    r->file = nullptr;
    std::remove(r->temp.c_str());
}
