// SPDX-License-Identifier: MIT
// What the shared platform code asks of the operating system, and nothing
// more: where the player's files live, the program's own folder, and the
// files of the score and settings stores with their lock and atomic
// replacement. Each system implements it once (platform/unix,
// platform/windows, platform/web); the shared code itself makes no system
// call. Paths are UTF-8.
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

// How the system's own text files end their lines ("\r\n" on Windows), for
// a file that has no line ending of its own yet.
const char* NativeLineEnding();

// Creates `dir` and any missing parents; false, with the reason, when it
// cannot be made or is not a folder.
bool MakeFolders(const std::string& dir, std::string* error);

// Opens a plain file for reading in binary. nullptr when it cannot be opened
// (or is not a plain file): `*missing` is then true when there is simply no
// such file, otherwise `error` says why.
FILE* OpenForReading(const std::string& path, bool* missing, std::string* error);

// The file `path` leads to once its symbolic links are followed: `path`
// itself when it is no link, or on a system without links. False, with the
// reason, when a link cannot be followed (a loop, a name too long).
bool FileBehind(const std::string& path, std::string* target, std::string* error);

// The store's lock, taken beside the file it guards (the file a link at
// `path` leads to, + ".lock"), so that games saving at once do not mix their
// writes. Never opened through a link. Waits at most `timeoutMs`; when another
// program holds it longer, gives up with `busy` set.
struct StoreLock {
    long long handle = -1;
    bool busy = false;
};
bool LockStore(const std::string& path, int timeoutMs, StoreLock* lock, std::string* error);
void UnlockStore(StoreLock* lock);

// Replacing a file atomically: the new contents are written to `file`, a new
// temporary file beside the target, then CommitReplacement flushes it to disk
// and renames it over the target, so a crash leaves either the old file or
// the new one, never a mix. AbandonReplacement throws the temporary away.
// - `target` is the file `path` leads to: a link stays a link, and its
//   target is replaced in its own folder. Read the old contents from there.
// - The temporary has a name nobody can guess, is created exclusively and
//   never through a link. Temporaries left by a crashed save are removed, so
//   hold the store's lock (LockStore) around a replacement: the temporary of
//   another game's save in progress is then never among them.
// - The new file keeps the old one's mode (and owner, where allowed).
// - A target its owner made read-only is refused, and so is one that is not
//   a plain file.
struct Replacement {
    FILE* file = nullptr;
    std::string target;  // the file to be replaced
    std::string temp;    // the temporary beside it
};
bool BeginReplacement(const std::string& path, Replacement* r, std::string* error);
bool CommitReplacement(Replacement* r, std::string* error);
void AbandonReplacement(Replacement* r);
