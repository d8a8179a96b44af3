// SPDX-License-Identifier: MIT
#include "store_file.h"

#include "system.h"

bool ReplaceStoreFile(const std::string& path, int lockWaitMs, bool* busy, std::string* error,
                      const std::function<bool(const std::string& target, FILE* out, std::string* error)>& write) {
    StoreLock lock;
    // `busy` is set only on this path, so callers start it false themselves.
    if (!LockStore(path, lockWaitMs, &lock, error)) {
        *busy = lock.busy;
        return false;
    }
    Replacement r;
    bool ok = BeginReplacement(path, &r, error);
    if (ok && !write(r.target, r.file, error)) {
        AbandonReplacement(&r);
        ok = false;
    }
    ok = ok && CommitReplacement(&r, error);
    // The lock is released only after the commit or the abandon, so the read, the write and the
    // rename all happen under it.
    UnlockStore(&lock);
    return ok;
}

std::string StorePath(const std::string& dir, const char* name) {
    return dir + PathSeparator() + name;
}
