// SPDX-License-Identifier: MIT
// The operating system's part on Windows. Paths are UTF-8 in the shared code
// and UTF-16 here, so folders with any name work on any system locale.
#include "system.h"

#include <windows.h>
#include <bcrypt.h>
#include <fcntl.h>
#include <io.h>
#include <shlobj.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "wide.h"

namespace {

constexpr int kTempTries = 8;

std::string Describe(const std::string& what, const std::string& path, DWORD err) {
    return what + " " + path + ": " + SystemMessage(err);
}

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

size_t LastSeparator(const std::string& path) {
    return path.find_last_of("\\/");
}

std::string FolderOf(const std::string& path) {
    const size_t at = LastSeparator(path);
    return at == std::string::npos ? "." : path.substr(0, at);
}

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Where a path's own folders begin: past "C:\", "\\server\share\" or "\\?\C:\".
size_t RootLength(const std::wstring& p) {
    if (p.size() >= 4 && p.compare(0, 4, L"\\\\?\\") == 0) {
        const std::wstring rest = p.substr(4);
        return 4 + RootLength(rest);
    }
    if (p.size() >= 2 && p[1] == L':') return p.size() >= 3 && IsSeparator(p[2]) ? 3 : 2;
    if (p.size() >= 2 && IsSeparator(p[0]) && IsSeparator(p[1])) {
        // \\server\share\ is one root.
        size_t at = 2;
        for (int part = 0; part < 2 && at < p.size(); part++) {
            while (at < p.size() && !IsSeparator(p[at])) at++;
            if (at < p.size()) at++;
        }
        return at;
    }
    return !p.empty() && IsSeparator(p[0]) ? 1 : 0;
}

// Wraps a Windows file handle in a C stream; closes the handle on failure.
FILE* StreamFor(HANDLE h, bool write) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), write ? _O_WRONLY | _O_BINARY : _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return nullptr;
    }
    FILE* f = _fdopen(fd, write ? "wb" : "rb");
    if (f == nullptr) _close(fd);
    return f;
}

// A name nobody can guess, so that no other program can put a file or a link
// in the temporary's place before it is created.
std::string RandomSuffix() {
    unsigned char bytes[8] = {};
    if (BCryptGenRandom(nullptr, bytes, sizeof bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        const unsigned long long mix = static_cast<unsigned long long>(now.QuadPart) ^
                                       (static_cast<unsigned long long>(GetCurrentProcessId()) << 40);
        for (int i = 0; i < 8; i++) bytes[i] = static_cast<unsigned char>(mix >> (8 * i));
    }
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

// Why a C stream's write failed, in the system's words: the C library keeps
// the system's code, or only errno when the disk took fewer bytes than sent.
DWORD StreamWriteError() {
    if (_doserrno != 0) return static_cast<DWORD>(_doserrno);
    return errno == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT;
}

// Temporary files left by a save that never reached its rename (a crash, a
// power cut) go with the next save, which holds the lock.
void RemoveStaleTemps(const std::string& path) {
    const std::wstring pattern = Widen(path + ".tmp.*");
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    const std::wstring folder = Widen(FolderOf(path)) + L"\\";
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) DeleteFileW((folder + found.cFileName).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

}  // namespace

std::string UserDataFolder() {
    // %APPDATA% as the player sees it, else where the shell keeps it.
    wchar_t buf[MAX_PATH * 2];
    const DWORD n = GetEnvironmentVariableW(L"APPDATA", buf, static_cast<DWORD>(std::size(buf)));
    std::wstring base;
    if (n > 0 && n < std::size(buf)) {
        base.assign(buf, n);
    } else if (SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buf) == S_OK) {
        base = buf;
    }
    if (base.empty()) return std::string();
    while (!base.empty() && IsSeparator(base.back())) base.pop_back();
    return Narrow(base) + "\\Tolvenar";
}

// Windows keeps a program's settings with its other roaming files.
std::string UserConfigFolder() {
    return UserDataFolder();
}

std::string ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return std::string();
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);  // cut short: try a longer buffer
    }
    const size_t at = path.find_last_of(L"\\/");
    return at == std::wstring::npos ? std::string() : Narrow(path.substr(0, at));
}

char PathSeparator() {
    return '\\';
}

const char* NativeLineEnding() {
    return "\r\n";
}

// Links on Windows need rights a player seldom has; the store works on the path.
bool FileBehind(const std::string& path, std::string* target, std::string*) {
    *target = path;
    return true;
}

bool MakeFolders(const std::string& dir, std::string* error) {
    const std::wstring wide = Widen(dir);
    size_t at = RootLength(wide);
    while (at <= wide.size()) {
        size_t end = at;
        while (end < wide.size() && !IsSeparator(wide[end])) end++;
        const std::wstring path = wide.substr(0, end);
        at = end + 1;
        if (end == 0 || IsSeparator(path.back()) || IsFolder(path)) continue;
        if (!CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            *error = Describe("cannot create the folder", Narrow(path), GetLastError());
            return false;
        }
    }
    if (!IsFolder(wide)) {
        *error = Describe("cannot create the folder", dir, ERROR_DIRECTORY);
        return false;
    }
    return true;
}

FILE* OpenForReading(const std::string& path, bool* missing, std::string* error) {
    *missing = false;
    // Shared for deleting too, so that another game's save can rename over it.
    HANDLE h = CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = GetLastError();
        if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) {
            *missing = true;
        } else {
            *error = Describe("cannot read", path, err);
        }
        return nullptr;
    }
    FILE* f = StreamFor(h, false);
    if (f == nullptr) *error = "cannot read " + path;
    return f;
}

bool LockStore(const std::string& path, int timeoutMs, StoreLock* lock, std::string* error) {
    const std::string lockPath = path + ".lock";
    HANDLE h = CreateFileW(Widen(lockPath).c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        *error = Describe("cannot open the lock", lockPath, GetLastError());
        return false;
    }
    // Another game saving at the same moment finishes within milliseconds;
    // one that hangs must not hang this one.
    const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        OVERLAPPED at = {};
        if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) break;
        const DWORD err = GetLastError();
        if (err != ERROR_LOCK_VIOLATION && err != ERROR_IO_PENDING) {
            CloseHandle(h);
            *error = Describe("cannot lock", lockPath, err);
            return false;
        }
        if (GetTickCount64() >= until) {
            CloseHandle(h);
            lock->busy = true;
            *error = "another game is still saving to " + path + " (gave up waiting for " + lockPath + ")";
            return false;
        }
        Sleep(10);
    }
    lock->handle = static_cast<long long>(reinterpret_cast<intptr_t>(h));
    return true;
}

void UnlockStore(StoreLock* lock) {
    if (lock->handle == -1) return;
    HANDLE h = reinterpret_cast<HANDLE>(static_cast<intptr_t>(lock->handle));
    OVERLAPPED at = {};
    UnlockFileEx(h, 0, 1, 0, &at);
    CloseHandle(h);
    lock->handle = -1;
}

bool BeginReplacement(const std::string& path, Replacement* r, std::string* error) {
    r->target = path;
    r->temp.clear();
    r->file = nullptr;
    // A file the player made read-only stays as it is; the rename would
    // otherwise fail only after the work, or not at all on some systems.
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        *error = path + " is read-only, so it is left as it is";
        return false;
    }
    // Only a plain file is ever replaced: a folder in its place stays.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        *error = "cannot replace " + path + ": not a plain file";
        return false;
    }
    RemoveStaleTemps(path);
    HANDLE h = INVALID_HANDLE_VALUE;
    DWORD err = ERROR_FILE_EXISTS;
    for (int i = 0; i < kTempTries && h == INVALID_HANDLE_VALUE && err == ERROR_FILE_EXISTS; i++) {
        r->temp = path + ".tmp." + RandomSuffix();
        h = CreateFileW(Widen(r->temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) err = GetLastError();
    }
    if (h == INVALID_HANDLE_VALUE) {
        r->temp.clear();
        *error = Describe("cannot make a new file in", FolderOf(path), err);
        return false;
    }
    r->file = StreamFor(h, true);
    if (r->file == nullptr) {
        DeleteFileW(Widen(r->temp).c_str());
        r->temp.clear();
        *error = "cannot make a new file in " + FolderOf(path);
        return false;
    }
    return true;
}

bool CommitReplacement(Replacement* r, std::string* error) {
    DWORD err = 0;
    _doserrno = 0;
    if (std::fflush(r->file) != 0) err = StreamWriteError();
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(r->file)));
    if (err == 0 && !FlushFileBuffers(h)) err = GetLastError();
    if (std::fclose(r->file) != 0 && err == 0) err = StreamWriteError();
    r->file = nullptr;
    const bool written = err == 0;
    const std::wstring temp = Widen(r->temp);
    if (written &&
        !MoveFileExW(temp.c_str(), Widen(r->target).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        err = GetLastError();
    }
    if (err != 0) {
        DeleteFileW(temp.c_str());
        *error = Describe(written ? "cannot replace" : "cannot write", r->target, err);
        return false;
    }
    return true;
}

void AbandonReplacement(Replacement* r) {
    if (r->file != nullptr) std::fclose(r->file);
    r->file = nullptr;
    if (!r->temp.empty()) DeleteFileW(Widen(r->temp).c_str());
}
