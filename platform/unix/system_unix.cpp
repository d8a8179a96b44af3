// The operating system's part on Linux and other Unix systems.
#include "system.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string Describe(const std::string& what, const std::string& path, int err) {
    return what + " " + path + ": " + std::strerror(err);
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Temporary files left by a save that never reached its rename (a crash, a
// power cut) go with the next save, which holds the lock.
void RemoveStaleTemps(const std::string& path) {
    const std::string dir = FolderOf(path);
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return;
    const size_t slash = path.rfind('/');
    const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp.";
    while (struct dirent* e = readdir(d)) {
        if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0) unlink((dir + "/" + e->d_name).c_str());
    }
    closedir(d);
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
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            *missing = true;
        } else {
            *error = Describe("cannot read", path, errno);
        }
        return nullptr;
    }
    FILE* f = fdopen(fd, "rb");
    if (f == nullptr) {
        *error = Describe("cannot read", path, errno);
        close(fd);
    }
    return f;
}

bool LockStore(const std::string& path, int timeoutMs, StoreLock* lock, std::string* error) {
    (void)timeoutMs;
    const std::string lockPath = path + ".lock";
    const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = Describe("cannot save the high score in", FolderOf(path), errno);
        return false;
    }
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    lock->handle = fd;
    return true;
}

void UnlockStore(StoreLock* lock) {
    if (lock->handle >= 0) close(static_cast<int>(lock->handle));
    lock->handle = -1;
}

bool BeginReplacement(const std::string& path, Replacement* r, std::string* error) {
    RemoveStaleTemps(path);
    r->target = path;
    r->temp = path + ".tmp." + std::to_string(getpid());
    const int fd = open(r->temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = Describe("cannot save the high score in", FolderOf(path), errno);
        return false;
    }
    r->file = fdopen(fd, "wb");
    if (r->file == nullptr) {
        *error = Describe("cannot save the high score in", FolderOf(path), errno);
        close(fd);
        unlink(r->temp.c_str());
        return false;
    }
    return true;
}

bool CommitReplacement(Replacement* r, std::string* error) {
    int err = 0;
    if (std::fflush(r->file) != 0 || fsync(fileno(r->file)) != 0) err = errno;
    if (std::fclose(r->file) != 0 && err == 0) err = errno;
    r->file = nullptr;
    if (err == 0 && rename(r->temp.c_str(), r->target.c_str()) != 0) err = errno;
    if (err != 0) {
        unlink(r->temp.c_str());
        *error = Describe("cannot save the high score to", r->target, err);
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
