// What the shared platform code asks of the operating system, and nothing
// more: where the player's files live, the program's own folder, and the
// files of the score store with their lock and atomic replacement. Each
// system implements it once (platform/unix, platform/windows, platform/web);
// the shared code itself makes no system call. Paths are UTF-8.
#pragma once

#include <cstdio>
#include <string>

// The folder for the player's files, the high score among them: on Linux
// $XDG_DATA_HOME/tolvenar or ~/.local/share/tolvenar, on Windows
// %APPDATA%\Tolvenar. Empty when the system has no such folder.
std::string UserDataFolder();

// The folder for the player's settings (settings.h): on Linux
// $XDG_CONFIG_HOME/tolvenar or ~/.config/tolvenar; on Windows the same
// folder as UserDataFolder() will do. Empty when the system has none.
std::string UserConfigFolder();

// The folder that holds the running program, or empty when it cannot be told.
std::string ProgramFolder();

// The separator between a folder and a name in a path.
char PathSeparator();

// Creates `dir` and any missing parents; false, with the reason, when it
// cannot be made or is not a folder.
bool MakeFolders(const std::string& dir, std::string* error);

// Opens a file for reading in binary. nullptr when it cannot be opened:
// `*missing` is then true when there is simply no such file, otherwise
// `error` says why.
FILE* OpenForReading(const std::string& path, bool* missing, std::string* error);

// The store's lock, taken beside the file it guards (path + ".lock"), so that
// games saving at once do not mix their writes. Waits at most `timeoutMs`.
struct StoreLock {
    long long handle = -1;
};
bool LockStore(const std::string& path, int timeoutMs, StoreLock* lock, std::string* error);
void UnlockStore(StoreLock* lock);

// Replacing a file atomically: the new contents are written to `file`, a new
// temporary file beside the target, then CommitReplacement flushes it to disk
// and renames it over the target, so a crash leaves either the old file or
// the new one, never a mix. AbandonReplacement throws the temporary away.
struct Replacement {
    FILE* file = nullptr;
    std::string target;  // the file to be replaced
    std::string temp;    // the temporary beside it
};
bool BeginReplacement(const std::string& path, Replacement* r, std::string* error);
bool CommitReplacement(Replacement* r, std::string* error);
void AbandonReplacement(Replacement* r);
