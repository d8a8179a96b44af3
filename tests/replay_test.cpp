// SPDX-License-Identifier: MIT
// Recordings made and played back by tolvenar-headless: the round trip, a
// recording cut off, bad files, a changed rule against the golden replays,
// and the digest's reach over the whole state.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>

#include "canvas.h"
#include "commands.h"
#include "drive.h"
#include "driver_game.h"
#include "event_log.h"
#include "game.h"
#include "headless_run.h"
#include "notice_pause.h"
#include "platform.h"
#include "replay.h"
#include "state_digest.h"
#include "timers.h"

namespace {

struct Result {
    int exitCode = -1;
    std::string out;
    std::string err;
};

Result Exec(const char* program, const std::vector<std::string>& args, const std::string& input = "") {
    TempDir work;
    WriteFile(work.path + "/in", input);
    std::string cmd = std::string("'") + program + "'";
    for (const std::string& a : args) cmd += " '" + a + "'";
    cmd += " <'" + work.path + "/in' >'" + work.path + "/out' 2>'" + work.path + "/err'";
    const int status = std::system(cmd.c_str());
    Result r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadFile(work.path + "/out");
    r.err = ReadFile(work.path + "/err");
    return r;
}

// The driver's --replay or --replay-script, run in this process.
Result CheckHere(const std::string& mode, const std::string& path) {
    char* outText = nullptr;
    char* errText = nullptr;
    size_t outSize = 0;
    size_t errSize = 0;
    FILE* out = open_memstream(&outText, &outSize);
    FILE* err = open_memstream(&errText, &errSize);
    Result r;
    r.exitCode = mode == "--replay" ? PlayReplayFile(path.c_str(), out, err) : PrintReplayScript(path.c_str(), out, err);
    std::fclose(out);
    std::fclose(err);
    r.out.assign(outText, outSize);
    r.err.assign(errText, errSize);
    std::free(outText);
    std::free(errText);
    return r;
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Join(const std::vector<std::string>& lines, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; i++) text += lines[i] + "\n";
    return text;
}

// A game with everything a recording holds: held keys, Space repeating,
// stalls, a game over with a key let go and the clock stalling inside the
// notice, the notice dismissed, and a new game.
const char* const kSession =
    "press enter\ntick 200\nrelease enter\npress right\ntick 20\nstep 5\nrelease right\n"
    "press up\ntick 9\nrelease up\ntap space\npress space\npress space\nrelease space\npress left\n"
    "tick 7400\nrelease left\ntick 30\nstep 3\npress enter\ntick 100\ntap enter\ntick 300\nstep 2\ndigest\n";

class Recorded : public ::testing::Test {
protected:
    TempDir work;
    std::string file;
    std::string digest;  // what the recorded run's `digest` printed

    void SetUp() override {
        file = work.path + "/game.replay";
        const Result r = Exec(TOLVENAR_HEADLESS, {"--seed", "31", "--data-dir", work.path, "--record", file}, kSession);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        digest = r.out.substr(0, 16);
    }

    std::string Text() { return ReadFile(file); }

    Result Replay(const std::string& text) {
        WriteFile(work.path + "/edited.replay", text);
        return Exec(TOLVENAR_HEADLESS, {"--replay", work.path + "/edited.replay"});
    }
};

TEST_F(Recorded, PlaysBackToTheRecordedDigestAndAsAScript) {
    const std::string text = Text();
    for (const char* line : {"\n0 down enter\n", "\n225 step 5\n", "\n7034 step 3\n7034 dismiss\n", "\n8069 step 2\n"}) {
        EXPECT_TRUE(Has(text, line)) << line;
    }
    EXPECT_TRUE(Has(text, " end " + digest + "\n")) << text.substr(text.size() - 40);

    const Result played = Exec(TOLVENAR_HEADLESS, {"--replay", file});
    EXPECT_EQ(played.exitCode, 0) << played.err;
    EXPECT_TRUE(Has(played.out, "matches: period 8069 (2:06 of play), digest " + digest)) << played.out;

    // Through a pipe, which cannot be read twice.
    EXPECT_EQ(std::system(("cat '" + file + "' | '" TOLVENAR_HEADLESS "' --replay /dev/stdin >/dev/null").c_str()), 0);

    const Result script = Exec(TOLVENAR_HEADLESS, {"--replay-script", file});
    ASSERT_EQ(script.exitCode, 0) << script.err;
    const Result run = Exec(TOLVENAR_HEADLESS, {"--data-dir", work.path}, script.out);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, digest + "\n");
}

// The language changes pixels only: the same game in English is recorded
// byte for byte as in Korean, and plays back to the same digest.
TEST_F(Recorded, TheLanguageIsNoPartOfARecording) {
    TempDir other;
    const std::string english = other.path + "/english.replay";
    const Result r =
        Exec(TOLVENAR_HEADLESS, {"--seed", "31", "--lang", "en", "--data-dir", other.path, "--record", english}, kSession);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, 16), digest);
    EXPECT_EQ(ReadFile(english), Text());
    const Result bad = Exec(TOLVENAR_HEADLESS, {"--lang", "fr"}, "");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(Has(bad.err, "--lang takes ko or en, not 'fr'")) << bad.err;
}

TEST_F(Recorded, ACutRecordingPlaysToItsLastLine) {
    const std::vector<std::string> lines = Lines(Text());
    const size_t keep = lines.size() * 2 / 3;
    const std::string last = lines[keep - 1];
    const std::string period = last.substr(0, last.find(' '));
    // Cut after a whole line (a killed program), and inside the next one (a
    // full disk): that part line is left out.
    const std::string part = lines[keep].substr(0, lines[keep].size() - 3);
    for (const std::string& tail : {std::string(), part}) {
        const Result r = Replay(Join(lines, keep) + tail);
        EXPECT_EQ(r.exitCode, 3) << r.err;
        EXPECT_TRUE(Has(r.err, "no end line")) << r.err;
        EXPECT_TRUE(Has(r.err, "played to its last line, period " + period + " ")) << r.err << last;
        EXPECT_EQ(Has(r.err, "its last line, line " + std::to_string(keep + 1) + ", was cut off and left out"),
                  !tail.empty())
            << r.err;
        EXPECT_TRUE(r.out.empty());
    }

    // Its digests are still checked.
    std::vector<std::string> wrong = lines;
    for (size_t i = 0; i < keep; i++) {
        if (Has(wrong[i], " digest ")) {
            wrong[i].back() = wrong[i].back() == '0' ? '1' : '0';
            break;
        }
    }
    const Result r = Replay(Join(wrong, keep));
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_TRUE(Has(r.err, "no end line, and it differs")) << r.err;
}

TEST_F(Recorded, ADifferenceIsNamed) {
    const std::string text = Text();
    const size_t state = text.find(" state ");
    const size_t cannon = text.find("cannonX=", state);
    const size_t cannonEnd = text.find(' ', cannon);
    const std::string recordedX = text.substr(cannon + 8, cannonEnd - cannon - 8);
    const size_t stateEnd = text.find('\n', state);
    const size_t end = text.find(" end ", state) + 5;
    const struct {
        std::string text;
        std::string says;
    } cases[] = {
        // Another value and its digest: the value is named.
        {text.substr(0, cannon) + "cannonX=5" + text.substr(cannonEnd, end - cannonEnd) + "0123456789abcdef\n",
         "differs at the end, period 8069 (2:06 of play): cannonX is " + recordedX + " here, 5 in the recording"},
        // A value this program does not have.
        {text.substr(0, stateEnd) + " later=1" + text.substr(stateEnd), "the recording has later=1"},
        // Only the digest.
        {text.substr(0, end) + "0123456789abcdef\n", "every value matches the state line, but the digest is " + digest},
        // A digest on the way.
        {std::regex_replace(text, std::regex("\n640 digest [0-9a-f]+\n"), "\n640 digest 0123456789abcdef\n"),
         "though it ends in the recorded state at period 8069 (2:06 of play); the states parted between periods 576 "
         "and 640"},
        // An input the game cannot take as recorded.
        {std::regex_replace(text, std::regex("\n([0-9]+) dismiss\n"), "\n$1 dismiss\n$1 dismiss\n"),
         " the recording has the notice dismissed while none is open"},
    };
    for (const auto& c : cases) {
        const Result r = Replay(c.text);
        EXPECT_EQ(r.exitCode, 1) << c.says;
        EXPECT_TRUE(Has(r.err, c.says)) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST(Replay, BadFilesAreRefusedInOneLine) {
    const std::string head = "tolvenar-replay 1\nprogram 1.0.0\nseed 1\nhighscore 0\n";
    const std::string end = "0 state\n0 end 0123456789abcdef\n";
    const struct {
        std::string text;
        std::string says;
    } cases[] = {
        {"", "the file is empty"},
        {std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10) + "\n", "line 1: not a Tolvenar replay: it starts with '\\x7fELF"},
        {"tolvenar-replay 2\nprogram 9.0.0\nseed 1\nhighscore 0\n", "line 1: this is replay format version '2'"},
        {"tolvenar-replay 1\nprogram 1.0.0\n", "the file ends after line 2, inside the header"},
        {"tolvenar-replay 1\nprogram 1.0.0\nseed 1\nhighsc", "the file ends after line 3, inside the header"},
        {head + "0 state " + std::string(1 << 20, 'x') + "\n", "line 5 is longer than 1 MiB"},
        {"tolvenar-replay 1\nprogram 1.0.0\nseed 4294967296\nhighscore 0\n", "line 3: the third line must be 'seed N'"},
        {"tolvenar-replay 1\nprogram 1.0.0\nseed -1\nhighscore 0\n", "line 3"},
        {"tolvenar-replay 1\nprogram 1.0.0\nseed 1\nhighscore 2147483648\n", "line 4: the fourth line must be"},
        {"tolvenar-replay 1\nprogram\nseed 1\nhighscore 0\n", "line 2: the second line must be 'program VERSION'"},
        // 75 bytes that once claimed 89 days of checking.
        {head + "999999999999 down enter\n", "line 5: period '999999999999' is past the limit: a recording holds at "
                                              "most 24 hours of play (5529600 periods)"},
        {head + "5529601 digest 0123456789abcdef\n", "line 5: period '5529601' is past the limit"},
        {head + "1234567890123 down enter\n", "line 5: period '1234567890123' is past the limit"},
        {head + "10 down enter\n5 up enter\n", "line 6: period 5 follows period 10: periods never go back"},
        {head + "10 down enter\n12 step 3\n", "line 6: a step of 3 periods to period 12 would start before period 10"},
        {head + "10 step 99999999999999\n", "line 5: step needs the periods it covered"},
        {head + "10 step 1\n", "line 5: step needs"},
        {head + "0 jump 3\n", "line 5: unknown event 'jump'"},
        {head + "0 down 256\n", "line 5: down needs one key"},
        {head + "0 down\n", "line 5: down needs one key"},
        {head + "0 dismiss now\n", "line 5: dismiss takes nothing"},
        {head + "64 digest 0123456789ABCDEF\n", "line 5: digest needs 16 lower-case hex digits"},
        {head + "0 state score=1\n0 down enter\n", "line 6: the state line must be followed by the end line"},
        {head + end + "0 down enter\n", "line 7: nothing may follow the end line"},
        {head + "0 end 0123456789abcdef\n", "line 5: the end line must follow a state line"},
        {head + "0 state\n1 end 0123456789abcdef\n", "line 6: the end line must be 'PERIOD end DIGEST'"},
        {head + "0 state score=1 score=2\n", "line 5: the state names score twice"},
        {head + "0 state score\n", "line 5: the state holds 'score' where NAME=VALUE belongs"},
        {head + "0 state score=\x01\n", "line 5: the state holds 'score=\\x01'"},
        {head + "\n", "line 5: an empty line"},
        {head + "0  down enter\n", "line 5: unknown event ''"},
        {head + "garbage\n", "line 5: not an event: 'garbage'"},
    };
    TempDir work;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        const std::string path = work.path + "/bad.replay";
        WriteFile(path, c.text);
        for (const char* mode : {"--replay", "--replay-script"}) {
            const Result r = CheckHere(mode, path);
            EXPECT_EQ(r.exitCode, 2);
            EXPECT_TRUE(r.out.empty()) << r.out;
            EXPECT_TRUE(Has(r.err, "tolvenar-headless: " + path + ": " + c.says)) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
    }
    // Windows line ends are read, a file that is not there or not a file is not.
    WriteFile(work.path + "/crlf.replay", std::regex_replace(head + end, std::regex("\n"), "\r\n"));
    EXPECT_EQ(Exec(TOLVENAR_HEADLESS, {"--replay", work.path + "/crlf.replay"}).exitCode, 1);
    for (const std::string& path : {work.path + "/none.replay", work.path}) {
        const Result r = Exec(TOLVENAR_HEADLESS, {"--replay", path});
        EXPECT_EQ(r.exitCode, 2) << path;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // Past the size limit, refused before it is read: a large file of good
    // lines (here a hole), and one without end.
    WriteFile(work.path + "/large.replay", head);
    ASSERT_EQ(truncate((work.path + "/large.replay").c_str(), 1000000045), 0);
    for (const std::string& path : {work.path + "/large.replay", std::string("/dev/zero")}) {
        const Result r = Exec(TOLVENAR_HEADLESS, {"--replay", path});
        EXPECT_EQ(r.exitCode, 2) << path;
        EXPECT_EQ(r.err, "tolvenar-headless: " + path + ": the file is larger than 64 MiB, the most a recording may hold\n");
    }
}

// Peak memory in KB of the driver playing `path`, and its exit code.
std::pair<long, int> PeakPlaying(const char* mode, const std::string& path) {
    const pid_t child = fork();
    if (child == 0) {
        if (std::freopen("/dev/null", "w", stdout) == nullptr || std::freopen("/dev/null", "w", stderr) == nullptr) _exit(99);
        execl(TOLVENAR_HEADLESS, TOLVENAR_HEADLESS, mode, path.c_str(), static_cast<char*>(nullptr));
        _exit(98);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return {-1, -1};
    return {usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// However many lines it has, a recording is read as it is played: memory
// stays that of one line (44 MB of these lines once took over 200 MB).
TEST(Replay, PlayingTakesNoMoreMemoryForALongerFile) {
    TempDir work;
    const std::string head = "tolvenar-replay 1\nprogram 1.0.0\nseed 1\nhighscore 0\n";
    WriteFile(work.path + "/short.replay", head + "0 up 1\n");
    std::string lines;
    for (int i = 0; i < 1 << 20; i++) lines += "0 up 1\n";
    {
        std::ofstream out(work.path + "/long.replay", std::ios::binary);
        out << head;
        for (int i = 0; i < 6; i++) out << lines;
    }
    for (const char* mode : {"--replay", "--replay-script"}) {
        const auto [small, smallExit] = PeakPlaying(mode, work.path + "/short.replay");
        const auto [large, largeExit] = PeakPlaying(mode, work.path + "/long.replay");
        EXPECT_EQ(largeExit, smallExit) << mode;
        EXPECT_LT(large, small + 8 * 1024) << mode << ": peak KB, against " << small << " for one line";
    }
}

TEST(Replay, ARecordingTakesOnlyKeysAndTheClock) {
    TempDir work;
    for (const char* line : {"set score 5", "enemy 0 x=5", "seed 3"}) {
        const Result r = Exec(TOLVENAR_HEADLESS, {"--record", work.path + "/r.replay", "--data-dir", work.path},
                              std::string("tick 3\n") + line + "\n");
        EXPECT_EQ(r.exitCode, 2) << line;
        EXPECT_TRUE(Has(r.err, "line 2: ") && Has(r.err, "cannot be recorded")) << r.err;
    }
    const Result both = Exec(TOLVENAR_HEADLESS, {"--replay", work.path + "/r.replay", "--seed", "3"});
    EXPECT_EQ(both.exitCode, 2);
    for (const std::string& path : {work.path + "/no/such/folder.replay", std::string("/dev/full")}) {
        const Result unwritable = Exec(TOLVENAR_HEADLESS, {"--record", path}, "tick\n");
        EXPECT_EQ(unwritable.exitCode, 2);
        EXPECT_TRUE(Has(unwritable.err, "cannot write the recording " + path + ": ")) << unwritable.err;
    }
}

// The recording so far, taken in the middle of a game (the browser's at a
// game over), is a whole recording that plays to the state it was taken at;
// the recording itself goes on untouched and plays to its own end.
TEST(Replay, TheRecordingSoFarPlaysToWhereItWasTaken) {
    TempDir work;
    const std::string file = work.path + "/whole.replay";
    DriverConfig config;
    config.haveSeed = true;
    config.seed = 31;
    StartDriverGame(config);
    std::string error;
    std::string soFar;
    EXPECT_FALSE(RecordSoFar(&soFar));  // nothing recorded yet
    ASSERT_TRUE(RecordStart(file.c_str(), "test", &error)) << error;
    std::string out;
    std::string digestThen;
    const std::vector<std::string> lines = Lines(kSession);
    for (size_t i = 0; i < lines.size(); i++) {
        ASSERT_EQ(RunCommandLine(lines[i], &out, &error), CommandResult::Ok) << lines[i] << ": " << error;
        if (lines[i] == "tick 7400") {  // past the game over, the notice open
            ASSERT_TRUE(RecordSoFar(&soFar));
            digestThen = DigestText(StateDigest());
        }
    }
    ASSERT_TRUE(RecordFinish());
    const std::string whole = ReadFile(file);
    const size_t endsAt = soFar.rfind(" state");
    ASSERT_NE(endsAt, std::string::npos);
    const size_t stateLine = soFar.rfind('\n', endsAt) + 1;
    EXPECT_EQ(whole.compare(0, stateLine, soFar, 0, stateLine), 0) << "the recording so far is the file's start";
    EXPECT_TRUE(Has(soFar.substr(stateLine), " end " + digestThen + "\n")) << soFar.substr(stateLine);

    WriteFile(work.path + "/sofar.replay", soFar);
    const Result part = CheckHere("--replay", work.path + "/sofar.replay");
    EXPECT_EQ(part.exitCode, 0) << part.err;
    EXPECT_TRUE(Has(part.out, "digest " + digestThen)) << part.out;
    EXPECT_EQ(CheckHere("--replay", file).exitCode, 0);
}

// A recording whose file stops taking writes (a full disk, a size limit)
// stops there with one line saying why, and the game goes on; the part line
// the failed write left is dropped when it is played.
TEST(Replay, AWriteFailureStopsTheRecordingNotTheGame) {
    TempDir work;
    const std::string file = work.path + "/game.replay";
    WriteFile(work.path + "/script", kSession);
    // 2 KiB; SIGXFSZ ignored, so writes past it fail with EFBIG.
    const std::string cmd = "trap '' XFSZ; ulimit -f 4; '" TOLVENAR_HEADLESS "' --seed 31 --record '" + file + "' '" +
                            work.path + "/script' >'" + work.path + "/out' 2>'" + work.path + "/err'";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string err = ReadFile(work.path + "/err");
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_TRUE(std::regex_search(err, std::regex("^tolvenar-headless: the recording " + file +
                                                  " stops at period [0-9]+ \\([0-9:]+ of play\\): it cannot be written "
                                                  "\\(File too large\\); the game goes on unrecorded\n$")))
        << err;
    EXPECT_EQ(ReadFile(work.path + "/out").size(), 17u);  // the script's last line, `digest`, still ran
    const std::string text = ReadFile(file);
    EXPECT_EQ(text.size(), 2048u);
    const Result played = Exec(TOLVENAR_HEADLESS, {"--replay", file});
    EXPECT_EQ(played.exitCode, 3) << played.err;
}

// A recording never holds more than a replay plays: at the limit it ends
// there, whole, says so once, and plays back.
TEST(Replay, TheRecorderEndsAtTheLimitWithAGoodRecording) {
    const struct {
        const char* script;
        int exitCode;
        const char* says;   // on standard error, "" for nothing
        const char* ends;   // the recording's last line starts with this
    } cases[] = {
        {"tick 5529600\npress enter\n", 0, "", "5529600 end "},
        {"tick 5529601\n", 1, "stops at period 5529600 (24:00:00 of play): a recording holds at most 24 hours of play",
         "5529600 end "},
        {"press enter\ntick 100\nstep 2147483647\ntick 5\n", 1,
         "stops at period 100 (0:01 of play): a recording holds at most 24 hours of play", "100 end "},
    };
    TempDir work;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const std::string file = work.path + "/limit.replay";
        const Result r = Exec(TOLVENAR_HEADLESS, {"--seed", "7", "--record", file}, c.script);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        if (c.says[0] == '\0') {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_TRUE(Has(r.err, c.says)) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
        const std::vector<std::string> lines = Lines(ReadFile(file));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind(c.ends, 0), 0u) << lines.back();
        const Result played = Exec(TOLVENAR_HEADLESS, {"--replay", file});
        EXPECT_EQ(played.exitCode, 0) << played.err;
    }
}

// A stretch in which nothing can happen is passed over in one go, to the
// same state, timers and picture as single steps give, at every point.
TEST(Replay, QuietStretchesEndAsSingleStepsDo) {
    struct Action {
        int64_t period;
        void (*act)();
    };
    const Action actions[] = {
        {3000, [] { ApplyControlKey(KEY_LEFT, true); }},  // from the start screen, held to the edge
        {3400, [] { ApplyControlKey(KEY_LEFT, false); }},
        {3400, [] { ApplyControlKey(KEY_UP, true); }},  // held past 90 degrees
        {4000, [] { ApplyControlKey(KEY_ENTER, true); }},
        {4000, [] { WritableGame().life = 1; }},  // the first vehicle across ends it
        {4010, [] { ApplyControlKey(KEY_UP, false); }},
        {4500, [] { ApplyControlKey(KEY_RIGHT, true); }},  // held into the notice, to the edge
        {9000, [] { DismissNotice(); }},
        {9100, [] { ApplyControlKey(KEY_RIGHT, false); }},
        {20000, [] {}},
    };
    struct Run {
        std::vector<uint64_t> digests;
        std::vector<uint32_t> frame;
        std::string events;
        int64_t steps = 0;
    };
    auto play = [&actions](bool singly) {
        DriverConfig config;
        config.haveSeed = true;
        config.seed = 12;
        StartDriverGame(config);
        Run run;
        // The steps taken, counted as a recording hears them: passed over
        // in one go up to each multiple of 64 periods.
        GameObserver counter;
        counter.context = &run.steps;
        counter.stepped = [](void* steps, int64_t, int64_t) { ++*static_cast<int64_t*>(steps); };
        AddObserver(&counter);
        auto to = [&run, singly](int64_t period) {
            while (GameClockPeriod() < period) {
                const int64_t next = std::min(period, (GameClockPeriod() / 1000 + 1) * 1000);
                if (singly) {
                    while (GameClockPeriod() < next) GameClockStepTo(GameClockPeriod() + 1);
                } else {
                    GameClockRunTo(next, false);
                }
                run.digests.push_back(StateDigest());
            }
        };
        for (const Action& a : actions) {
            to(a.period);
            a.act();
            run.digests.push_back(StateDigest());
        }
        const Canvas* back = GameFrame();
        run.frame.assign(back->pixels, back->pixels + back->width * back->height);
        run.events = EventLogTake();
        RemoveObserver(&counter);
        return run;
    };
    const Run single = play(true);
    const Run quick = play(false);
    // It went through each kind of stretch: the game over came, the held keys reached the edges.
    EXPECT_TRUE(Has(quick.events, "\"notice\"") && !NoticeOpen() && !game.running) << quick.events.substr(0, 300);
    EXPECT_EQ(game.cannonX, CANNON_MAX_X);
    EXPECT_EQ(game.angle, 40.0);
    ASSERT_EQ(quick.digests.size(), single.digests.size());
    for (size_t i = 0; i < single.digests.size(); i++) EXPECT_EQ(quick.digests[i], single.digests[i]) << i;
    EXPECT_TRUE(quick.frame == single.frame);
    EXPECT_EQ(quick.events, single.events);
    // Most of it was passed over.
    EXPECT_LT(quick.steps * 3, single.steps) << quick.steps << " steps of " << single.steps;
}

// The window's program checks a recording before it opens, and plays it
// afterwards from the file: a file changed meanwhile is caught, not misread.
TEST(Replay, AFileChangedWhileItPlaysIsCaught) {
    TempDir work;
    const std::string file = work.path + "/game.replay";
    ASSERT_EQ(Exec(TOLVENAR_HEADLESS, {"--seed", "31", "--record", file}, kSession).exitCode, 0);
    ::Replay replay;
    std::string error;
    ASSERT_TRUE(ReplayLoad(file.c_str(), &replay, &error)) << error;
    const std::string text = ReadFile(file);
    WriteFile(file, text.substr(0, text.size() / 2));
    GameCreate(GameConfig{});
    ReplayPlayStart(replay);
    ReplayPlayTo(INT64_MAX);
    const ReplayResult result = ReplayFinish();
    EXPECT_EQ(result.verdict, ReplayVerdict::Bad);
    EXPECT_TRUE(Has(result.message, "the file changed while it was played")) << result.message;
}

// The golden replays pass in CI on their own; a core whose balls fly a little
// faster must fail them and say what differs.
TEST(GoldenReplays, AChangedRuleIsCaughtAndNamed) {
    const std::regex named("differs at the end, period [0-9]+ \\([0-9:]+ of play\\): [a-zA-Z]+(\\[[0-9]+\\]\\.[a-zA-Z0-9]+)? "
                           "is -?[0-9.]+ here, -?[0-9.]+ in the recording; the states parted between periods [0-9]+ and "
                           "[0-9]+\n$");
    for (const char* name : {"short", "long"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string(TOLVENAR_GOLDEN_REPLAYS) + "/" + name + ".replay";
        ASSERT_EQ(Exec(TOLVENAR_HEADLESS, {"--replay", path}).exitCode, 0);
        const Result r = Exec(TOLVENAR_HEADLESS_CHANGED_RULE, {"--replay", path});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(std::regex_search(r.err, named)) << r.err;
    }
}

// Everything that decides what happens next is in the digest.
TEST(Digest, CoversTheWholeState) {
    GameConfig config;
    config.seed = 5;
    GameCreate(config);
    ApplyControlKey(KEY_ENTER, true);
    GameClockRunTo(700, false);
    const uint64_t start = StateDigest();
    EXPECT_EQ(StateDigest(), start);

    const std::vector<std::pair<const char*, void (*)()>> changes = {
        {"a GameState field", [] { game.angle += 1e-9; }},
        {"the last record of a pool, inactive", [] { effects[POOL_SIZE - 1].frame = 1; }},
        {"a double's sign only", [] { shells[POOL_SIZE - 1].t = -0.0; }},
        {"the notice", [] { OpenNotice(); }},
        {"the random generator", [] { NextRandom(); }},
        {"a timer's period", [] { TimersArm(TIMER_SPAWN, 1234); }},
        // The clock moves on a period with nothing firing: the fast timers
        // stay a period ahead, the slow one comes nearer.
        {"a timer's due time", [] { TimersSkipTo(TimersNow() + BASE_PERIOD_US); }},
        {"a timer stopped", [] { TimersStop(TIMER_MOVE_LEFT); }},
    };
    for (const auto& [what, change] : changes) {
        const uint64_t before = StateDigest();
        change();
        EXPECT_NE(StateDigest(), before) << what;
    }
}

}  // namespace
