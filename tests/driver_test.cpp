// SPDX-License-Identifier: MIT
// The script interface of tolvenar-headless: its errors and its
// repeatability. The tables of lines run in-process, through the driver's own
// command runner; what only the program shows (its arguments, its exit code
// when output fails, files, the same bytes from two runs) runs the program.
#include <gtest/gtest.h>

#include <tuple>
#include <utility>

#include "in_process.h"

namespace {

TEST(Driver, BadLinesStopWithCodeTwoNamingTheLine) {
    const char* bad[] = {
        "jump", "tick x", "tick -1", "tick 1 2", "press", "press nokey", "press 256", "set", "set nosuch 1",
        "set score x", "set running maybe", "enemy 200 x=1", "enemy -1 x=1", "enemy 0", "enemy 0 z=1",
        "shell 0 t=abc", "effect 0 kind", "state now",
        // Values the game can never reach, some of which would hang it or
        // overflow its arithmetic.
        "set angle nan", "set angle inf", "set angle -inf", "set angle 1e308", "set angle 90.5", "set angle -1",
        "set angle 30.5",  // the cannon turns by whole degrees
        "set cannonY 2147483647", "set cannonX -2147483648", "set cannonX 5001", "set barrelTipX inf",
        "set score -1", "set life -1", "set life 21", "set stage 0", "set spawnInterval 0",
        "enemy 0 x=2147483647", "enemy 0 speed=2147483647", "enemy 0 speed=-1", "enemy 0 type=10",
        "shell 0 t=nan", "shell 0 t=1e308", "shell 0 t=-0.5", "shell 0 power=2147483647", "shell 0 frame=4",
        "shell 0 angle=91", "shell 0 y=-2147483648", "effect 0 frame=2147483647", "effect 0 kind=2",
        "effect 0 y=-5001",
        // The game's zeros are all positive; -0 would even show as "Angle: -0".
        "set angle -0", "set barrelTipY -0.0", "shell 0 t=-0",
    };
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        HeadlessRun run = RunInProcess(std::string("# a comment\n\nstate\n") + line + "\nstate\n");
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.lines.size(), 1u);  // the line after the bad one never runs
        EXPECT_NE(run.errors.find("line 4"), std::string::npos) << run.errors;
    }
}

// Every field at each end of what it takes, played for a while: in the
// sanitizer build any overflow left in the game ends the run.
TEST(Driver, ValuesAtTheEndsOfTheirRangesPlayWithoutFault) {
    const char* ends[2] = {
        "set cannonX -5000\nset cannonY -5000\nset angle 0\nset score 0\nset highScore -2147483648\n"
        "set life 0\nset stage 1\nset spawnInterval 200\nset barrelTipX -5000\nset barrelTipY -5000\n"
        "enemy 0 x=-5000 y=-5000 type=0 speed=0 fromLeft=0 active=1\n"
        "enemy 1 x=-5000 y=-5000 type=0 speed=2 fromLeft=1 active=1\n"
        "shell 0 x0=-5000 y0=-5000 x=-5000 y=-5000 power=0 angle=0 frame=0 t=0 toRight=0 active=1\n"
        "effect 0 x=-5000 y=-5000 frame=0 kind=0 active=1\n",
        "set cannonX 5000\nset cannonY 5000\nset angle 90\nset score 2147483647\nset highScore 2147483647\n"
        "set life 20\nset stage 100\nset spawnInterval 5000\nset barrelTipX 5000\nset barrelTipY 5000\n"
        "enemy 0 x=5000 y=5000 type=9 speed=2 fromLeft=0 active=1\n"
        "enemy 1 x=5000 y=5000 type=9 speed=2 fromLeft=1 active=1\n"
        "shell 0 x0=5000 y0=5000 x=5000 y=5000 power=100 angle=90 frame=3 t=20 toRight=1 active=1\n"
        "shell 1 x0=5000 y0=-5000 x=5000 y=-5000 power=100 angle=90 frame=3 t=0 toRight=1 active=1\n"
        "effect 0 x=5000 y=5000 frame=14 kind=1 active=1\n",
    };
    for (const char* setup : ends) {
        for (const char* start : {"", "press enter\n"}) {
            HeadlessRun run = RunInProcess(std::string(start) + setup + "tick 3\ntap space\npress left\ntick 700\n" + setup +
                                          "set running 1\nset score 2147483547\nenemy 2 x=480 y=269 speed=2 active=1\n"
                                          "shell 2 x0=500 y0=276 x=500 y=301 power=100 angle=45 t=1 active=1\n"
                                          "tick 400\nstate\n");
            EXPECT_EQ(run.exitCode, 0) << run.errors;
            EXPECT_EQ(run.errors.find("runtime error"), std::string::npos) << run.errors;
        }
    }
}

TEST(Driver, MessagesShowScriptTextCutAndEscaped) {
    HeadlessRun run = RunHeadless("jump" + std::string(60000, 'x') + "\n");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_LT(run.errors.size(), 300u);
    EXPECT_NE(run.errors.find("line 1: unknown command 'jumpxxx"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("60004 bytes"), std::string::npos) << run.errors;
    // A line past the longest a script may have stops there, however long it
    // goes on (a script read from /dev/zero once took 1 GB).
    run = RunHeadless("state\njump" + std::string(70000, 'x') + "\nstate\n");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.lines.size(), 1u);
    EXPECT_NE(run.errors.find("line 2 is longer than 65536 bytes, the most a script line may have: 'jumpxxx"),
              std::string::npos)
        << run.errors;
    const int status = std::system("'" TOLVENAR_HEADLESS "' /dev/zero >/dev/null 2>&1");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
    run = RunHeadless("jump\x01\x1b[2J\r\\\n");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.errors.find(R"('jump\x01\x1b[2J\x0d\x5c')"), std::string::npos) << run.errors;
    run = RunHeadless("set angle " + std::string(5000, '9') + "\x07\n");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_LT(run.errors.size(), 300u) << run.errors;
    EXPECT_EQ(run.errors.find('\x07'), std::string::npos) << run.errors;
}

// The clock goes far, but not past its end: stalls that would carry it
// beyond are refused, before its arithmetic could overflow.
TEST(Driver, TheClockStopsAtItsEnd) {
    std::string script = "press enter\n";
    for (int i = 0; i < 465; i++) script += "step 2147483647\n";
    HeadlessRun run = RunInProcess(script + "state\nstep 2147483647\nstate\n");
    EXPECT_EQ(run.exitCode, 2);
    ASSERT_EQ(run.lines.size(), 1u);
    EXPECT_EQ(run.Line(0)["tick"].Num(), 465 * 2147483647.0);
    EXPECT_NE(run.errors.find("line 468: the clock would pass period 999999999999, the furthest it goes"),
              std::string::npos)
        << run.errors;
    run = RunInProcess("step 999999999\nstep 999999999\ntick 2000000000\n");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
}

// A script that never asks for the events keeps the first ones and a count.
TEST(Driver, TheEventLogIsBounded) {
    std::string script;
    for (int i = 0; i < 10500; i++) script += "tap space\n";
    HeadlessRun run = RunInProcess(script + "events\ntap space\nevents\n");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const Json first = run.Line(0);
    ASSERT_EQ(first.Size(), 10001u);
    EXPECT_EQ(first[0]["event"].Str(), "timer");  // the five fast timers armed at start
    EXPECT_EQ(first[9999]["event"].Str(), "sound");
    EXPECT_EQ(first[10000]["event"].Str(), "dropped");
    EXPECT_EQ(first[10000]["count"].Int(), 5 + 10500 - 10000);
    EXPECT_EQ(run.lines[1], R"([{"event":"sound","id":137}])");
}

// Without --data-dir nothing of the player's is read or written.
TEST(Driver, WithoutADataFolderTheScoreStaysInMemory) {
    TempDir home;
    const std::string file = home.path + "/share/tolvenar/HighScore.ini";
    std::system(("mkdir -p '" + home.path + "/share/tolvenar'").c_str());
    WriteFile(file, "[HighScore]\nScore=5\n");
    const std::string env = "HOME='" + home.path + "' XDG_DATA_HOME='" + home.path + "/share'";
    HeadlessRun run = RunHeadless("state\nset highScore 900\nclose\n", {"--seed", "1", "--no-data-dir"}, env);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.Line(0)["highScore"].Int(), 0);
    EXPECT_EQ(ReadFile(file), "[HighScore]\nScore=5\n");
    // The game's saves still happen, in memory, never lower.
    run = RunHeadless(
        "press enter\nset life 1\nset highScore 300\nenemy 0 x=0 y=269 type=1 speed=1 fromLeft=0 active=1\n"
        "tick\nevents\npress enter\nset highScore 100\nclose\n",
        {"--seed", "1", "--no-data-dir"}, env);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.lines[0].find(R"({"event":"save","value":300})"), std::string::npos) << run.lines[0];
    EXPECT_EQ(ReadFile(file), "[HighScore]\nScore=5\n");
    EXPECT_EQ(std::system(("test \"$(find '" + home.path + "' -type f | wc -l)\" = 1").c_str()), 0);

    const HeadlessRun help = RunHeadless("", {"--help"});
    std::string text;
    for (const std::string& l : help.lines) text += l + "\n";
    EXPECT_NE(text.find("memory"), std::string::npos) << text;
    EXPECT_EQ(RunHeadless("state\n", {"--data-dir", ""}).exitCode, 2);
}

// The ways a run can fail outside the script: output that cannot be written
// (a full disk, a file-size limit), a script that is a folder.
TEST(Driver, OutputAndScriptFailuresAreNotSuccess) {
    TempDir d;
    WriteFile(d.path + "/script", "state\nevents\n");
    WriteFile(d.path + "/long", "state\nstate\nstate\nstate\nstate\n");
    auto run = [&d](const std::string& args) {
        const int status = std::system(("'" TOLVENAR_HEADLESS "' --data-dir '" + d.path + "' " + args + " 2>'" + d.path + "/err'").c_str());
        return std::make_pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(d.path + "/err"));
    };
    auto [code, err] = run("'" + d.path + "/script' >/dev/full");
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.find("standard output"), std::string::npos) << err;
    std::tie(code, err) = run("--help >/dev/full");
    EXPECT_EQ(code, 1);
    // Past the limit a write fails like any other, and is told; it does not
    // end the program (153 from the shell: killed by SIGXFSZ).
    const int status = std::system(("ulimit -f 1; '" TOLVENAR_HEADLESS "' --seed 1 '" + d.path + "/long' >'" + d.path +
                                    "/out' 2>'" + d.path + "/err'").c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
    EXPECT_NE(ReadFile(d.path + "/err").find("standard output"), std::string::npos) << ReadFile(d.path + "/err");
    std::tie(code, err) = run("'" + d.path + "' >/dev/null");
    EXPECT_EQ(code, 2);
    EXPECT_NE(err.find("folder"), std::string::npos) << err;
    std::tie(code, err) = run("'" + d.path + "/script' >/dev/null");
    EXPECT_EQ(code, 0) << err;
}

TEST(Driver, BadArgumentsStopWithCodeTwo) {
    const std::vector<std::vector<std::string>> bad = {
        {"--seed", "abc"}, {"--seed", "-3"}, {"--seed", "99999999999"}, {"--bogus"}, {"--seed"},
    };
    for (const auto& args : bad) {
        HeadlessRun run = RunHeadless("state\n", args);
        EXPECT_EQ(run.exitCode, 2) << args[0];
        EXPECT_TRUE(run.lines.empty());
        EXPECT_FALSE(run.errors.empty());
    }
}

TEST(Driver, CloseSavesAndEndsTheRun) {
    TempDir data;
    HeadlessRun run = RunHeadless("set highScore 1234\nclose\nstate\n", {"--seed", "1", "--data-dir", data.path});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(run.lines.empty());
    EXPECT_EQ(ReadFile(data.path + "/HighScore.ini"), "[HighScore]\nScore=1234\n");
}

TEST(Driver, TheSameSeedAndScriptGiveTheSameOutput) {
    std::string script = "press enter\n";
    for (int i = 0; i < 40; i++) {
        script += "tick 97\nstate\n";
        script += i % 3 == 0 ? "tap space\n" : "";
        script += i % 5 == 0 ? "press left\n" : "release left\n";
        script += i % 7 == 0 ? "press up\n" : "release up\n";
    }
    script += "events\n";
    const HeadlessRun a = RunHeadless(script, {"--seed", "4242"});
    const HeadlessRun b = RunHeadless(script, {"--seed", "4242"});
    ASSERT_EQ(a.exitCode, 0) << a.errors;
    EXPECT_EQ(a.lines, b.lines);
    // And the seed matters: another one brings other vehicles.
    const HeadlessRun c = RunHeadless(script, {"--seed", "4243"});
    EXPECT_NE(a.lines, c.lines);
}

TEST(Driver, TheSameSeedAndScriptGiveTheSameFrames) {
    TempDir out;
    auto script = [&out](const std::string& run) {
        std::string s = "press enter\npress right\n";
        for (int i = 0; i < 6; i++) {
            s += "tick 150\ntap space\nframe " + out.path + "/" + run + std::to_string(i) + ".png\n";
        }
        return s;
    };
    ASSERT_EQ(RunHeadless(script("a"), {"--seed", "5"}).exitCode, 0);
    ASSERT_EQ(RunHeadless(script("b"), {"--seed", "5"}).exitCode, 0);
    for (int i = 0; i < 6; i++) {
        const std::string fa = ReadFile(out.path + "/a" + std::to_string(i) + ".png");
        ASSERT_GT(fa.size(), 1000u);
        EXPECT_EQ(fa, ReadFile(out.path + "/b" + std::to_string(i) + ".png")) << i;
    }
}

}  // namespace
