// SPDX-License-Identifier: MIT
// The high-score file: reading like the classic profile functions, saving
// without ever losing or lowering a stored score.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "headless_run.h"
#include "score_store.h"

// A crash between writing the new file and renaming it over the old one:
// with this flag set, the next rename ends the process on the spot.
static bool crashAtRename = false;
extern "C" int rename(const char* from, const char* to) {
    if (crashAtRename) _exit(42);
    using Fn = int (*)(const char*, const char*);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "rename"));
    return real(from, to);
}

// Someone racing a save: with `plantLinkTo` set, the next temporary the
// store creates finds a link to that file already in its place.
static std::string plantLinkTo;
static std::vector<std::string> tempsOpened;
extern "C" int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (flags & O_CREAT) {
        va_list ap;
        va_start(ap, flags);
        mode = static_cast<mode_t>(va_arg(ap, int));
        va_end(ap);
    }
    if ((flags & O_CREAT) && std::strstr(path, ".tmp.") != nullptr) {
        tempsOpened.push_back(path);
        if (!plantLinkTo.empty()) {
            symlink(plantLinkTo.c_str(), path);
            plantLinkTo.clear();
        }
    }
    using Fn = int (*)(const char*, int, ...);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "open"));
    return real(path, flags, mode);
}

namespace {

std::string File(const TempDir& d) { return d.path + "/HighScore.ini"; }

mode_t ModeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(ScoreStore, ReadsValuesAsTheProfileFunctionsDo) {
    const struct {
        const char* text;
        int score;
        bool found;
    } cases[] = {
        {"[HighScore]\nScore=1200\n", 1200, true},
        {"[HighScore]\r\nScore=1200\r\n", 1200, true},
        {"[highscore]\nSCORE = 77\n", 77, true},
        {"[HighScore]\nScore=   42\n", 42, true},
        {"[HighScore]\nScore=-300\n", -300, true},
        {"[HighScore]\nScore=+9\n", 9, true},
        {"[HighScore]\nScore=12abc\n", 12, true},
        {"[HighScore]\nScore=abc\n", 0, false},
        {"[HighScore]\nScore=\n", 0, false},
        {"[HighScore]\nScore=99999999999\n", INT_MAX, true},
        {"[HighScore]\nScore=-99999999999\n", INT_MIN, true},
        {"[Other]\nScore=5\n", 0, false},
        {"Score=5\n[HighScore]\n", 0, false},
        {"", 0, false},
        {"[HighScore]\nName=x\nScore=8\n[Next]\nScore=9\n", 8, true},
        {"[HighScore]\nScore=3", 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        bool found = !c.found;
        EXPECT_EQ(ParseScoreText(c.text, &found), c.score);
        EXPECT_EQ(found, c.found);
    }
    // Lines far longer than any the game writes still open sections and hold keys.
    const std::string longName(9000, 'x');
    EXPECT_EQ(ParseScoreText("[HighScore]\n[" + longName + "]\nScore=9\n", nullptr), 0);
    EXPECT_EQ(ParseScoreText("[HighScore]\nName=" + longName + "\nScore=8\n", nullptr), 8);
    EXPECT_EQ(ParseScoreText("[" + longName + "]\n[HighScore]\nScore=7\n", nullptr), 7);
}

TEST(ScoreStore, FirstStartHasNoFileAndTheFirstSaveMakesOne) {
    TempDir d;
    const std::string dir = d.path + "/deeper/tolvenar";
    std::string note;
    EXPECT_EQ(ReadScoreFile(dir + "/HighScore.ini", &note), 0);
    EXPECT_EQ(note, "");  // a missing file is no fault
    const SaveResult r = WriteScoreFile(dir, 700);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.written, 700);
    EXPECT_EQ(ReadFile(dir + "/HighScore.ini"), "[HighScore]\nScore=700\n");
}

TEST(ScoreStore, SavingKeepsEveryOtherLineAsItWas) {
    const struct {
        const char* before;
        int value;
        const char* after;
    } cases[] = {
        {"; best so far\n[Player]\nName=Min-jun\n\n[HighScore]\nScore=500\nWhen=today\n[Z]\nq=1\n", 900,
         "; best so far\n[Player]\nName=Min-jun\n\n[HighScore]\nScore=900\nWhen=today\n[Z]\nq=1\n"},
        {"[HighScore]\r\nScore=5\r\n[A]\r\nb=2\r\n", 60, "[HighScore]\r\nScore=60\r\n[A]\r\nb=2\r\n"},
        {"[HighScore]\nOther=1\n[A]\nb=2\n", 60, "[HighScore]\nScore=60\nOther=1\n[A]\nb=2\n"},
        {"[A]\nb=2", 60, "[A]\nb=2\n[HighScore]\nScore=60\n"},
        // A key added inside the text leaves a last line without ending as it was.
        {"[HighScore]\nOther=1\nlast", 60, "[HighScore]\nScore=60\nOther=1\nlast"},
        {"[HighScore]\nScore=abc\n", 60, "[HighScore]\nScore=60\n"},
        {"[HighScore]\nScore=-20\n", -5, "[HighScore]\nScore=-5\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        TempDir d;
        WriteFile(File(d), c.before);
        const SaveResult r = WriteScoreFile(d.path, c.value);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(ReadFile(File(d)), c.after);
    }
}

TEST(ScoreStore, ASaveNeverLowersTheStoredScore) {
    TempDir d;
    ASSERT_TRUE(WriteScoreFile(d.path, 300).ok);
    const SaveResult lower = WriteScoreFile(d.path, 200);
    ASSERT_TRUE(lower.ok);
    EXPECT_EQ(lower.written, 300);
    EXPECT_EQ(ReadFile(File(d)), "[HighScore]\nScore=300\n");
    ASSERT_TRUE(WriteScoreFile(d.path, 301).ok);
    EXPECT_EQ(ReadFile(File(d)), "[HighScore]\nScore=301\n");
}

TEST(ScoreStore, GamesSavingAtOnceKeepTheLargest) {
    TempDir d;
    std::vector<pid_t> children;
    for (int p = 0; p < 4; p++) {
        const pid_t pid = fork();
        if (pid == 0) {
            // A save that waited its two seconds for the lock is skipped and
            // said to be (a stalled disk on a busy machine holds the lock that
            // long); the game tries again with its next one, as here.
            for (int i = 0; i < 50; i++) {
                while (WriteScoreFile(d.path, 1000 * p + i).busy) {
                }
            }
            _exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) waitpid(pid, nullptr, 0);
    EXPECT_EQ(ReadScoreFile(File(d), nullptr), 3049);
}

TEST(ScoreStore, ACrashBeforeTheRenameLeavesTheOldFileWhole) {
    TempDir d;
    const std::string before = "[Player]\nName=x\n[HighScore]\nScore=1500\n";
    WriteFile(File(d), before);
    const pid_t pid = fork();
    if (pid == 0) {
        crashAtRename = true;
        WriteScoreFile(d.path, 2500);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 42);  // it really died at the rename
    EXPECT_EQ(ReadFile(File(d)), before);
    EXPECT_EQ(ReadScoreFile(File(d), nullptr), 1500);
    // The next save works and clears what the crash left behind.
    ASSERT_TRUE(WriteScoreFile(d.path, 1600).ok);
    EXPECT_EQ(ReadScoreFile(File(d), nullptr), 1600);
    EXPECT_EQ(std::system(("test -z \"$(ls '" + d.path + "' | grep tmp)\"").c_str()), 0);
}

TEST(ScoreStore, ALinkPlantedAtTheTemporaryIsNeverFollowed) {
    TempDir d;
    WriteFile(File(d), "[HighScore]\nScore=1\n");
    WriteFile(d.path + "/victim", "precious\n");
    tempsOpened.clear();
    plantLinkTo = d.path + "/victim";
    const SaveResult r = WriteScoreFile(d.path, 700);
    plantLinkTo.clear();
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(ReadFile(d.path + "/victim"), "precious\n");
    EXPECT_EQ(ReadFile(File(d)), "[HighScore]\nScore=700\n");
    // A fresh name for the next try, and none that anyone could tell ahead.
    ASSERT_EQ(tempsOpened.size(), 2u);
    EXPECT_NE(tempsOpened[0], tempsOpened[1]);
    EXPECT_EQ(tempsOpened[0].find(".tmp." + std::to_string(getpid())), std::string::npos) << tempsOpened[0];
    const std::string used = tempsOpened[1];
    tempsOpened.clear();
    // The next save clears the planted link away with the other leftovers.
    ASSERT_TRUE(WriteScoreFile(d.path, 800).ok);
    ASSERT_EQ(tempsOpened.size(), 1u);
    EXPECT_NE(tempsOpened[0], used);
    EXPECT_EQ(ReadFile(d.path + "/victim"), "precious\n");
    EXPECT_EQ(Listing(d.path), "HighScore.ini\nHighScore.ini.lock\nvictim\n");
}

TEST(ScoreStore, TheLockIsNeverOpenedThroughALink) {
    TempDir d;
    ASSERT_EQ(symlink((d.path + "/made-through-the-link").c_str(), (File(d) + ".lock").c_str()), 0);
    const SaveResult r = WriteScoreFile(d.path, 10);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(".lock"), std::string::npos) << r.error;
    EXPECT_NE(access((d.path + "/made-through-the-link").c_str(), F_OK), 0);
}

// Another program holding the lock for good delays a save, and the end of
// the game, by the lock's wait only; the next save goes through.
TEST(ScoreStore, ALockHeldForGoodDelaysTheSaveOnlySoLong) {
    TempDir d;
    const int fd = open((File(d) + ".lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    const HeadlessRun run = RunHeadless("set highScore 5\nclose\n", {"--data-dir", d.path}, "timeout 20");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.errors.find("HighScore.ini.lock"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("next one tries again"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << run.errors;  // one line
    EXPECT_NE(access(File(d).c_str(), F_OK), 0);
    close(fd);
    ASSERT_TRUE(WriteScoreFile(d.path, 5).ok);
    EXPECT_EQ(ReadFile(File(d)), "[HighScore]\nScore=5\n");
}

TEST(ScoreStore, ASaveKeepsTheFilesMode) {
    for (mode_t mode : {0600, 0640, 0604, 0666}) {
        SCOPED_TRACE(mode);
        TempDir d;
        WriteFile(File(d), "[HighScore]\nScore=1\n");
        chmod(File(d).c_str(), mode);
        ASSERT_TRUE(WriteScoreFile(d.path, 2).ok);
        EXPECT_EQ(ReadFile(File(d)), "[HighScore]\nScore=2\n");
        EXPECT_EQ(ModeOf(File(d)), mode);
    }
}

TEST(ScoreStore, AFileItsOwnerMadeReadOnlyIsLeftAlone) {
    for (mode_t mode : {0444, 0400, 0464}) {
        SCOPED_TRACE(mode);
        TempDir d;
        WriteFile(File(d), "[HighScore]\nScore=100\n");
        chmod(File(d).c_str(), mode);
        const SaveResult r = WriteScoreFile(d.path, 500);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find("read-only"), std::string::npos) << r.error;
        EXPECT_EQ(ReadFile(File(d)), "[HighScore]\nScore=100\n");
        EXPECT_EQ(ModeOf(File(d)), mode);
        EXPECT_EQ(Listing(d.path), "HighScore.ini\nHighScore.ini.lock\n");
    }
}

// A linked HighScore.ini stays a link; its target is replaced whole, in its own folder.
TEST(ScoreStore, ALinkIsSavedThroughToItsTarget) {
    const struct {
        const char* name;
        bool absolute;
        bool chain;
        bool targetExists;
    } cases[] = {
        {"relative", false, false, true},
        {"absolute", true, false, true},
        {"two links", false, true, true},
        {"dangling", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        mkdir((d.path + "/data").c_str(), 0755);
        mkdir((d.path + "/real").c_str(), 0755);
        const std::string target = d.path + "/real/best.ini";
        if (c.targetExists) {
            WriteFile(target, "[HighScore]\nScore=100\n[Keep]\na=b\n");
            chmod(target.c_str(), 0600);
        }
        const std::string first = c.absolute ? target : "../real/best.ini";
        std::string link = first;
        if (c.chain) {
            ASSERT_EQ(symlink("best.ini", (d.path + "/real/middle.ini").c_str()), 0);
            link = "../real/middle.ini";
        }
        const std::string file = d.path + "/data/HighScore.ini";
        ASSERT_EQ(symlink(link.c_str(), file.c_str()), 0);
        struct stat before{};
        stat(target.c_str(), &before);

        const SaveResult r = WriteScoreFile(d.path + "/data", 500);
        ASSERT_TRUE(r.ok) << r.error;
        struct stat st{};
        ASSERT_EQ(lstat(file.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        char buf[256] = {};
        readlink(file.c_str(), buf, sizeof buf - 1);
        EXPECT_EQ(std::string(buf), link);
        EXPECT_EQ(ReadFile(target), c.targetExists ? "[HighScore]\nScore=500\n[Keep]\na=b\n" : "[HighScore]\nScore=500\n");
        EXPECT_EQ(ReadScoreFile(file, nullptr), 500);
        stat(target.c_str(), &st);
        if (c.targetExists) {
            EXPECT_EQ(st.st_mode & 07777, 0600u);
            EXPECT_NE(st.st_ino, before.st_ino);  // replaced by a rename, not rewritten in place
        }
        EXPECT_EQ(Listing(d.path + "/real").find(".tmp."), std::string::npos) << Listing(d.path + "/real");
        // A lower score through the link never lowers the target.
        ASSERT_TRUE(WriteScoreFile(d.path + "/data", 20).ok);
        EXPECT_EQ(ReadScoreFile(target, nullptr), 500);
    }
}

TEST(ScoreStore, AFileWithAByteOrderMarkIsReadAndWrittenInItsEncoding) {
    // Hangul, a character outside the basic plane, and a lone surrogate,
    // which must all come back exactly as they were.
    std::u16string other = u"; 최고 점수 \U0001F600 ";
    other += static_cast<char16_t>(0xD800);
    other += u"\r\n";
    const std::u16string before = other + u"[HighScore]\r\nScore=1200\r\nName=민준\r\n";
    const std::u16string after = other + u"[HighScore]\r\nScore=1500\r\nName=민준\r\n";
    for (bool little : {true, false}) {
        SCOPED_TRACE(little ? "UTF-16LE" : "UTF-16BE");
        TempDir d;
        WriteFile(File(d), Utf16(before, little));
        EXPECT_EQ(ReadScoreFile(File(d), nullptr), 1200);
        ASSERT_TRUE(WriteScoreFile(d.path, 1500).ok);
        EXPECT_EQ(ReadFile(File(d)), Utf16(after, little));
        ASSERT_TRUE(WriteScoreFile(d.path, 10).ok);
        EXPECT_EQ(ReadFile(File(d)), Utf16(after, little));
    }
    const struct {
        std::string before;
        int value;
        std::string after;
    } cases[] = {
        {Utf16(u"[Other]\r\na=1\r\n", true), 60, Utf16(u"[Other]\r\na=1\r\n[HighScore]\r\nScore=60\r\n", true)},
        {Utf16(u"", false), 60, Utf16(u"[HighScore]\nScore=60\n", false)},
        // An odd last byte stays last, after the text, which stays in step.
        {Utf16(u"[A]\n", true) + "\x41", 7, Utf16(u"[A]\n[HighScore]\nScore=7\n", true) + "\x41"},
        {"\xEF\xBB\xBF[HighScore]\nScore=7\n", 9, "\xEF\xBB\xBF[HighScore]\nScore=9\n"},
    };
    for (const auto& c : cases) {
        TempDir d;
        WriteFile(File(d), c.before);
        ASSERT_TRUE(WriteScoreFile(d.path, c.value).ok);
        EXPECT_EQ(ReadFile(File(d)), c.after);
        EXPECT_EQ(ReadScoreFile(File(d), nullptr), c.value);
    }
}

// A large file is read and rewritten in a stream: saving it takes no more
// memory than saving a small one, and changes nothing but the score.
TEST(ScoreStore, ALargeFileIsSavedInConstantMemory) {
    TempDir d;
    std::string big = "[HighScore]\nScore=5\n";
    big += "Long=" + std::string(4 << 20, 'y') + "\n";
    while (big.size() < (24u << 20)) big += "[Section" + std::to_string(big.size()) + "]\nkey=value\n";
    big += "last line without an ending";
    WriteFile(File(d), big);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        struct rusage before {};
        getrusage(RUSAGE_SELF, &before);
        const bool ok = WriteScoreFile(d.path, 9).ok;
        struct rusage after {};
        getrusage(RUSAGE_SELF, &after);
        const long grewKb = after.ru_maxrss - before.ru_maxrss;
        if (write(pipeFds[1], &grewKb, sizeof grewKb) != sizeof grewKb) _exit(3);
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    long grewKb = -1;
    ASSERT_EQ(read(pipeFds[0], &grewKb, sizeof grewKb), static_cast<ssize_t>(sizeof grewKb));
    close(pipeFds[0]);
    close(pipeFds[1]);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
#if !defined(__SANITIZE_ADDRESS__)  // whose allocator holds on to freed memory
    EXPECT_LT(grewKb, 4096) << "a save of a 24 MB file grew the process by " << grewKb << " KB";
#endif
    big.replace(big.find("Score=5"), 7, "Score=9");
    EXPECT_TRUE(ReadFile(File(d)) == big);
}

TEST(ScoreStore, FailuresSayWhyAndLeaveTheFileAlone) {
    TempDir d;
    WriteFile(d.path + "/plainfile", "x");
    const SaveResult noFolder = WriteScoreFile(d.path + "/plainfile/tolvenar", 10);
    EXPECT_FALSE(noFolder.ok);
    EXPECT_NE(noFolder.error.find("plainfile"), std::string::npos) << noFolder.error;

    // The score file's place is taken by a folder: the rename cannot succeed.
    mkdir(File(d).c_str(), 0755);
    const SaveResult blocked = WriteScoreFile(d.path, 10);
    EXPECT_FALSE(blocked.ok);
    EXPECT_FALSE(blocked.error.empty());
    std::string note;
    EXPECT_EQ(ReadScoreFile(File(d), &note), 0);
    EXPECT_NE(note, "");
}

// A write cut short (a full disk, a file-size limit with SIGXFSZ ignored)
// says the system's reason, keeps the old file and leaves no temporary;
// whether the write fails in the middle of a large file or at the final
// flush of a small one.
TEST(ScoreStore, AWriteCutShortSaysWhyAndLeavesNoTemporary) {
    const struct {
        size_t fileBytes;
        rlim_t limitBytes;
    } cases[] = {{100 * 1024, 50 * 1024}, {40, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileBytes);
        TempDir d;
        std::string before = "[HighScore]\nScore=5\n";
        before += std::string(c.fileBytes - before.size() - 1, '#') + "\n";
        WriteFile(File(d), before);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            signal(SIGXFSZ, SIG_IGN);
            const struct rlimit limit = {c.limitBytes, c.limitBytes};
            setrlimit(RLIMIT_FSIZE, &limit);
            const SaveResult r = WriteScoreFile(d.path, 9);
            const ssize_t n = write(fds[1], r.error.data(), r.error.size());
            _exit(r.ok || n < 0 ? 1 : 0);
        }
        close(fds[1]);
        std::string error;
        char buf[512];
        for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) error.append(buf, static_cast<size_t>(n));
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save did not fail: " << error;
        EXPECT_NE(error.find(std::strerror(EFBIG)), std::string::npos) << error;
        EXPECT_NE(error.find(File(d)), std::string::npos) << error;
        EXPECT_TRUE(ReadFile(File(d)) == before);
        EXPECT_EQ(Listing(d.path), "HighScore.ini\nHighScore.ini.lock\n");
    }
}

TEST(ScoreStore, ANonNumericValueIsReportedOnLoad) {
    TempDir d;
    WriteFile(File(d), "[HighScore]\nScore=lots\n");
    std::string note;
    EXPECT_EQ(ReadScoreFile(File(d), &note), 0);
    EXPECT_NE(note.find("lots"), std::string::npos);
}

TEST(ScoreStore, TheGameGoesOnWhenItCannotSave) {
    // A folder where the data folder should be, and a file made read-only.
    for (bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only file" : "no folder");
        TempDir d;
        WriteFile(d.path + "/plainfile", "x");
        std::string dataDir = d.path + "/plainfile/data";
        if (readOnly) {
            dataDir = d.path;
            WriteFile(File(d), "[HighScore]\nScore=100\n");
            chmod(File(d).c_str(), 0444);
        }
        HeadlessRun run = RunHeadless(
            "press enter\nset life 1\nset highScore 400\nenemy 0 x=0 y=269 type=1 speed=1 fromLeft=0 active=1\n"
            "events\ntick\npress enter\nevents\npress enter\ntick 10\nstate\nclose\n",
            {"--seed", "1", "--data-dir", dataDir});
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_NE(run.lines[1].find(R"({"event":"save","value":400,"ok":false})"), std::string::npos) << run.lines[1];
        EXPECT_TRUE(run.Line(2)["running"].Bool());
        EXPECT_EQ(run.Line(2)["tick"].Int(), 11);
        // Two failed saves (game over, close), one message.
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
        EXPECT_NE(run.errors.find(readOnly ? "read-only" : "plainfile"), std::string::npos) << run.errors;
        if (readOnly) {
            EXPECT_EQ(ReadFile(File(d)), "[HighScore]\nScore=100\n");
        }
    }
}

TEST(ScoreStore, TheGameStartsFromTheStoredScore) {
    TempDir d;
    WriteFile(File(d), "[HighScore]\nScore=  -40\n");
    HeadlessRun run = RunHeadless("state\n", {"--data-dir", d.path});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.Last()["highScore"].Int(), -40);
    WriteFile(File(d), "[HighScore]\nScore=many\n");
    run = RunHeadless("state\n", {"--data-dir", d.path});
    EXPECT_EQ(run.Last()["highScore"].Int(), 0);
    EXPECT_NE(run.errors.find("many"), std::string::npos);
}

}  // namespace
