// SPDX-License-Identifier: MIT
// The operating system's part on Linux and other Unix systems.
#include "system.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

std::string Describe(const std::string& what, const std::string& path, int err) {
    return what + " " + path + ": " + std::strerror(err);
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Temporary files left by a save that never reached its rename (a crash, a
// power cut) go with the next save, which holds the lock. unlink never
// follows a link, so a planted one only loses itself.
void RemoveStaleTemps(const std::string& path) {
    const std::string dir = FolderOf(path);
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return;
    const std::string prefix = NameOf(path) + ".tmp.";
    while (struct dirent* e = readdir(d)) {
        if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0) unlink((dir + "/" + e->d_name).c_str());
    }
    closedir(d);
}

// The file a path leads to once its symbolic links are followed, so that a
// save replaces the link's target and leaves the link in place. A link to a
// file not yet made leads to that file.
bool FollowLinks(const std::string& path, std::string* target, std::string* error) {
    std::string at = path;
    for (int hops = 0; hops < 40; hops++) {
        struct stat st;
        if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *target = at;
            return true;
        }
        char buf[PATH_MAX];
        const ssize_t n = readlink(at.c_str(), buf, sizeof buf);
        if (n < 0 || n >= static_cast<ssize_t>(sizeof buf)) {
            *error = Describe("cannot follow the link", at, n < 0 ? errno : ENAMETOOLONG);
            return false;
        }
        const std::string link(buf, static_cast<size_t>(n));
        at = link[0] == '/' ? link : FolderOf(at) + "/" + link;
    }
    *error = Describe("cannot follow the links from", path, ELOOP);
    return false;
}

// A suffix nobody can guess ahead of a save, so nobody can plant a file or
// a link under the temporary's name.
std::string RandomSuffix() {
    uint64_t bits = 0;
    if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
        struct timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        static uint64_t counter = 0;
        bits = (static_cast<uint64_t>(ts.tv_nsec) << 20) ^ static_cast<uint64_t>(ts.tv_sec) ^
               (static_cast<uint64_t>(getpid()) << 40) ^ (++counter * 0x9E3779B97F4A7C15ull);
    }
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string s;
    for (int i = 0; i < 11; i++) {
        s += kDigits[bits % 62];
        bits /= 62;
    }
    return s;
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        struct passwd* pw = getpwuid(getuid());
        home = pw != nullptr ? pw->pw_dir : "/tmp";
    }
    return home;
}

}  // namespace

std::string UserDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/tolvenar";
    return HomeFolder() + "/.local/share/tolvenar";
}

std::string UserConfigFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/tolvenar";
    return HomeFolder() + "/.config/tolvenar";
}

std::string ProgramFolder() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::string();
    const std::string path(buf, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

char PathSeparator() {
    return '/';
}

const char* NativeLineEnding() {
    return "\n";
}

bool FileBehind(const std::string& path, std::string* target, std::string* error) {
    return FollowLinks(path, target, error);
}

bool MakeFolders(const std::string& dir, std::string* error) {
    size_t pos = 0;
    while (pos <= dir.size()) {
        size_t slash = dir.find('/', pos);
        if (slash == std::string::npos) slash = dir.size();
        const std::string path = dir.substr(0, slash);
        pos = slash + 1;
        if (path.empty()) continue;
        if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
            *error = Describe("cannot create the folder", path, errno);
            return false;
        }
    }
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        *error = Describe("cannot create the folder", dir, ENOTDIR);
        return false;
    }
    return true;
}

FILE* OpenForReading(const std::string& path, bool* missing, std::string* error) {
    *missing = false;
    // Not blocking on open, so that a pipe in the file's place cannot hang us.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            *missing = true;
        } else {
            *error = Describe("cannot read", path, errno);
        }
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *error = "cannot read " + path + ": not a plain file";
        close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* f = fdopen(fd, "rb");
    if (f == nullptr) {
        *error = Describe("cannot read", path, errno);
        close(fd);
    }
    return f;
}

bool LockStore(const std::string& path, int timeoutMs, StoreLock* lock, std::string* error) {
    lock->busy = false;
    std::string target;
    if (!FollowLinks(path, &target, error)) return false;
    const std::string lockPath = target + ".lock";
    const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = Describe("cannot open the lock", lockPath, errno);
        return false;
    }
    // Another game saving takes milliseconds; a lock held longer belongs to a
    // program that is stuck, and waiting on it would stall this one's exit.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err != EWOULDBLOCK && err != EINTR) {
            *error = Describe("cannot take the lock", lockPath, err);
            close(fd);
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            *error = "another program has held " + lockPath + " for " + std::to_string(timeoutMs) + " ms";
            lock->busy = true;
            close(fd);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    lock->handle = fd;
    return true;
}

void UnlockStore(StoreLock* lock) {
    if (lock->handle >= 0) close(static_cast<int>(lock->handle));
    lock->handle = -1;
}

bool BeginReplacement(const std::string& path, Replacement* r, std::string* error) {
    if (!FollowLinks(path, &r->target, error)) return false;
    struct stat st;
    const bool exists = lstat(r->target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        *error = "cannot replace " + r->target + ": not a plain file";
        return false;
    }
    // The owner took away their own right to write it: leave it as it is.
    if (exists && (st.st_mode & S_IWUSR) == 0) {
        *error = r->target + " is read-only, so it is left as it is";
        return false;
    }
    RemoveStaleTemps(r->target);
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; attempt++) {
        r->temp = r->target + ".tmp." + RandomSuffix();
        // A new name of our own: never an existing file, never through a link.
        fd = open(r->temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, exists ? 0600 : 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        *error = Describe("cannot make a new file in", FolderOf(r->target), errno);
        r->temp.clear();
        return false;
    }
    // The new file takes the old one's owner (when we may give it) and mode.
    if (exists) {
        if (st.st_uid != geteuid() || st.st_gid != getegid()) {
            // Only the superuser may give a file away; otherwise it stays ours.
            const int given = fchown(fd, st.st_uid, st.st_gid);
            (void)given;
        }
        if (fchmod(fd, st.st_mode & 07777) != 0) {
            *error = Describe("cannot give the new file the mode of", r->target, errno);
            close(fd);
            unlink(r->temp.c_str());
            r->temp.clear();
            return false;
        }
    }
    r->file = fdopen(fd, "wb");
    if (r->file == nullptr) {
        *error = Describe("cannot make a new file in", FolderOf(r->target), errno);
        close(fd);
        unlink(r->temp.c_str());
        r->temp.clear();
        return false;
    }
    return true;
}

bool CommitReplacement(Replacement* r, std::string* error) {
    int err = 0;
    if (std::fflush(r->file) != 0 || fsync(fileno(r->file)) != 0) err = errno;
    if (std::fclose(r->file) != 0 && err == 0) err = errno;
    r->file = nullptr;
    const bool written = err == 0;
    if (written && rename(r->temp.c_str(), r->target.c_str()) != 0) err = errno;
    if (err != 0) {
        unlink(r->temp.c_str());
        *error = Describe(written ? "cannot replace" : "cannot write", r->target, err);
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const int dirFd = open(FolderOf(r->target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

void AbandonReplacement(Replacement* r) {
    if (r->file != nullptr) std::fclose(r->file);
    r->file = nullptr;
    if (!r->temp.empty()) unlink(r->temp.c_str());
}
