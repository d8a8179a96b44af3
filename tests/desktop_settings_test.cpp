// SPDX-License-Identifier: MIT
// settings.ini: what the game writes reads back the same, a hand-edited file
// is read leniently, and a bad or unreadable one gives the defaults and says why.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "settings.h"
#include "test_files.h"

namespace {

TEST(Settings, WhatIsWrittenReadsBackTheSame) {
    Settings changed;
    changed.scale = 3;
    changed.windowW = 1500;
    changed.windowH = 700;
    changed.fullScreen = true;
    changed.music = false;
    changed.effects = false;
    changed.volume = 0;
    Settings sized;
    sized.windowW = 953;
    sized.windowH = 390;
    sized.volume = 7;
    Settings player;
    player.language = "en";
    player.name = "민준 Kim";
    for (const Settings& s : {Settings{}, changed, sized, player}) {
        const std::string text = SettingsTextWith("", s, "\n");
        std::vector<std::string> problems{"unset"};
        EXPECT_EQ(ParseSettings(text, &problems), s) << text;
        EXPECT_TRUE(problems.empty()) << text;
        EXPECT_TRUE(IsSettingsText(text)) << text;
        EXPECT_EQ(SettingsTextWith(text, s, "\n"), text) << "a second save changes nothing";
    }
}

TEST(Settings, AHandEditedFileIsReadLeniently) {
    const std::string text =
        "; by hand\r\n"
        "Volume=3\r\n"  // before any section: not ours
        "[ WINDOW ]\r\n"
        "  scale = 2  \r\n"
        "fullscreen=Yes\r\n"
        "Colour=green\r\n"  // unknown key
        "[Network]\r\n"
        "Music=off\r\n"  // a section we do not know
        "[player]\r\n"
        "LANGUAGE=En\r\n"
        "name =  민준 \r\n"
        "[sound]\r\n"
        "# muted\r\n"
        "MUSIC=False\r\n"
        "volume=4";  // no line ending at the end
    std::vector<std::string> problems;
    const Settings s = ParseSettings(text, &problems);
    EXPECT_TRUE(problems.empty()) << problems[0];
    EXPECT_EQ(s.scale, 2);
    EXPECT_TRUE(s.fullScreen);
    EXPECT_FALSE(s.music);
    EXPECT_TRUE(s.effects);
    EXPECT_EQ(s.volume, 4);
    EXPECT_EQ(s.language, "en");
    EXPECT_EQ(s.name, "민준");
}

// Every bad line is told, each once, and passed over; the rest still count.
TEST(Settings, EachBadLineIsToldAndKeepsItsDefault) {
    Settings mutedBoth;
    mutedBoth.music = false;
    mutedBoth.effects = false;
    Settings quiet;
    quiet.volume = 3;
    // A name's length is in characters: sixteen Hangul are 48 bytes.
    std::string sixteen, seventeen = "가";
    for (int i = 0; i < 16; i++) sixteen += "가";
    seventeen += sixteen;
    Settings named;
    named.name = sixteen;
    const struct {
        std::string text;
        std::vector<std::string> problemStarts;
        Settings expected;
    } cases[] = {
        {"", {}, Settings{}},
        {"[Sound]\nMusic=off\nVolume=loud\nEffects=off\n", {"line 3 (\"Volume=loud\")"}, mutedBoth},
        {"[Sound]\nMusic=maybe\nVolume=42\nEffects=yes\n", {"line 2 (\"Music=maybe\")", "line 3 (\"Volume=42\")"}, Settings{}},
        {"[Sound]\nVolume=11\nVolume=-1\n", {"line 2 (\"Volume=11\")", "line 3 (\"Volume=-1\")"}, Settings{}},
        {"[Sound]\nVolume=3\nVolume=99\n", {"line 3"}, quiet},
        {"[Window]\nScale=0\n", {"line 2 (\"Scale=0\")"}, Settings{}},
        {"[Window]\nScale=9\n", {"line 2"}, Settings{}},
        {"[Window]\nScale=auto\nFullScreen=maybe\n", {"line 3"}, Settings{}},
        {"[Window]\nWidth=1200\n", {"a window width without its height"}, Settings{}},
        {"[Window]\nWidth=99999\nHeight=500\n", {"line 2", "a window width without"}, Settings{}},
        {"[Window\nScale=2\n", {"line 1 (\"[Window\"): a section without its ]"}, Settings{}},
        {"[Window]\nbig window\n[Sound]\nVolume=x\n", {"line 2 (\"big window\"): not a setting", "line 4"}, Settings{}},
        {"\x89PNG\r\n\x1a\n\x01\x02", {"line 1 (\"?PNG\")", "line 2", "line 3"}, Settings{}},
        {"[Player]\nName=" + sixteen + "\n", {}, named},
        {"[Player]\nLanguage=fr\nName=" + seventeen + "\nName=a\x01z\nName=\n",
         {"line 2 (\"Language=fr\"): the language is ko or en,", "line 3 (\"Name=???",
          "line 4 (\"Name=a?z\"): the name is 1 to 16 characters,", "line 5"},
         Settings{}},
        // A file of nothing but bad lines is told in a few lines, not a screenful.
        {"[Sound]\nVolume=a\nVolume=b\nVolume=c\nVolume=d\nVolume=e\nVolume=f\nVolume=g\nVolume=h\n",
         {"line 2", "line 3", "line 4", "line 5", "line 6", "and 3 more"}, Settings{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> problems{"unset"};
        EXPECT_EQ(ParseSettings(c.text, &problems), c.expected);
        ASSERT_EQ(problems.size(), c.problemStarts.size()) << (problems.empty() ? "" : problems[0]);
        for (size_t i = 0; i < problems.size(); i++) {
            EXPECT_EQ(problems[i].rfind(c.problemStarts[i], 0), 0u) << problems[i];
            for (char ch : problems[i]) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << "one printable line: " << problems[i];
        }
    }
}

// A save rewrites the values it owns and nothing else: comments, keys and
// sections of a later version stay where they were.
TEST(Settings, ASaveKeepsEveryLineItDoesNotOwn) {
    Settings changed;
    changed.scale = 3;
    changed.music = false;
    changed.volume = 7;
    Settings sized;
    sized.windowW = 1200;
    sized.windowH = 500;
    sized.fullScreen = true;
    Settings english;
    english.language = "en";
    english.name = "Minsu";
    const struct {
        const char* before;
        Settings settings;
        const char* after;
    } cases[] = {
        {"# mine\n[Window]\n scale = 2\nColour=green\n; the sound\n[Sound]\nVolume=42\n[Later]\nThing=1\n", changed,
         "# mine\n[Window]\n scale = 3\nColour=green\nFullScreen=no\n; the sound\n[Sound]\nVolume=7\nMusic=off\n"
         "Effects=on\n[Later]\nThing=1\n"},
        // Its own line endings, a last line without one, a value that already
        // says the same in other words, and a size no longer kept.
        {"[WINDOW]\r\nWidth=900\r\nHeight=400\r\nFullScreen=true\r\nScale=auto\r\n[sound]\r\nMusic=1\r\nEffects=on\r\nVolume=10",
         [] { Settings s; s.fullScreen = true; return s; }(),
         "[WINDOW]\r\nFullScreen=true\r\nScale=auto\r\n[sound]\r\nMusic=1\r\nEffects=on\r\nVolume=10"},
        {"[Window]\nScale=auto\n", sized,
         "[Window]\nScale=auto\nWidth=1200\nHeight=500\nFullScreen=yes\n[Sound]\nMusic=on\nEffects=on\nVolume=10\n"},
        // None of our sections, and no ending on the last line.
        {"[Other]\nk=v", Settings{},
         "[Other]\nk=v\n[Window]\nScale=auto\nFullScreen=no\n[Sound]\nMusic=on\nEffects=on\nVolume=10\n"},
        // A key before any section is not ours; a section twice gets the value in both.
        {"Volume=3\n[Sound]\nVolume=1\n[Sound]\nVolume=2\n[Window\nScale=4\n", changed,
         "Volume=3\n[Sound]\nVolume=7\nMusic=off\nEffects=on\n[Sound]\nVolume=7\n[Window\nScale=4\n"
         "[Window]\nScale=3\nFullScreen=no\n"},
        // A line rewritten keeps its own ending, carriage returns and all.
        {"[Sound]\r\r\nVolume=3\r\r\n", changed,
         "[Sound]\r\r\nVolume=7\r\r\nMusic=off\r\nEffects=on\r\n[Window]\r\nScale=3\r\nFullScreen=no\r\n"},
        // The language is added once it is not the default, and a name when there is one...
        {"[Window]\nScale=auto\nFullScreen=no\n[Sound]\nMusic=on\nEffects=on\nVolume=10\n", english,
         "[Window]\nScale=auto\nFullScreen=no\n[Sound]\nMusic=on\nEffects=on\nVolume=10\n[Player]\nLanguage=en\n"
         "Name=Minsu\n"},
        // ...and back at the default its line says so, while a name gone takes its line along.
        {"[Player]\nLanguage=EN\nName=Old\n", Settings{},
         "[Player]\nLanguage=ko\n[Window]\nScale=auto\nFullScreen=no\n[Sound]\nMusic=on\nEffects=on\nVolume=10\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        const std::string after = SettingsTextWith(c.before, c.settings, "\r\n");
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(ParseSettings(after, nullptr), c.settings);
        EXPECT_EQ(SettingsTextWith(after, c.settings, "\r\n"), after);
    }
    // A new file ends every line as the system does.
    const std::string fresh = SettingsTextWith("", Settings{}, "\r\n");
    size_t lf = 0, crlf = 0;
    for (size_t i = 0; i < fresh.size(); i++) {
        lf += fresh[i] == '\n';
        crlf += fresh[i] == '\n' && i > 0 && fresh[i - 1] == '\r';
    }
    EXPECT_EQ(crlf, lf) << fresh;
    EXPECT_EQ(ParseSettings(fresh, nullptr), Settings{});
}

// As HighScore.ini: Windows' editors write UTF-16 or a byte-order mark.
TEST(Settings, AFileInUtf16OrWithAByteOrderMarkIsReadAndWrittenInItsEncoding) {
    const std::u16string before = u"[Sound]\r\nVolume=3\r\n; 음량 \U0001F50A\r\n";
    const std::u16string after = u"[Sound]\r\nVolume=4\r\nMusic=on\r\nEffects=on\r\n; 음량 \U0001F50A\r\n"
                                 u"[Window]\r\nScale=auto\r\nFullScreen=no\r\n";
    const struct {
        const char* name;
        std::string before, after;
    } cases[] = {
        {"UTF-16LE", Utf16(before, true), Utf16(after, true)},
        {"UTF-16BE", Utf16(before, false), Utf16(after, false)},
        {"UTF-8 with a mark", "\xEF\xBB\xBF[Sound]\nVolume=3\n",
         "\xEF\xBB\xBF[Sound]\nVolume=4\nMusic=on\nEffects=on\n[Window]\nScale=auto\nFullScreen=no\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteFile(dir.path + "/settings.ini", c.before);
        std::vector<std::string> problems;
        Settings s = ReadSettingsFile(dir.path, &problems);
        EXPECT_EQ(s.volume, 3);
        EXPECT_TRUE(problems.empty()) << problems[0];
        s.volume = 4;
        std::string error;
        ASSERT_TRUE(WriteSettingsFile(dir.path, s, &error)) << error;
        EXPECT_TRUE(ReadFile(dir.path + "/settings.ini") == c.after);
        EXPECT_EQ(ReadSettingsFile(dir.path, &problems), s);
    }
}

// A link is saved through only into a settings file (or one not made yet);
// any other file it leads to is left as it was, without a temporary or a
// lock beside it.
TEST(Settings, ALinkIsSavedThroughOnlyIntoASettingsFile) {
    const struct {
        const char* name;
        const char* target;  // nullptr: no file there yet
        bool saved;
    } cases[] = {
        {"settings", "[Sound]\nVolume=3\n# keep me\n", true},
        {"empty", "", true},
        {"not there yet", nullptr, true},
        {"passwd", "root:x:0:0:root:/root:/bin/bash\ndaemon:x:1:1::/usr/sbin:/usr/sbin/nologin\n", false},
        {"shell", "# profile\nexport PATH=/usr/bin\nalias ll='ls -l'\n", false},
        {"other program's ini", "[Display]\nMode=1\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string config = dir.path + "/config";
        const std::string elsewhere = dir.path + "/elsewhere";
        ASSERT_EQ(mkdir(config.c_str(), 0755), 0);
        ASSERT_EQ(mkdir(elsewhere.c_str(), 0755), 0);
        const std::string target = elsewhere + "/file";
        if (c.target != nullptr) WriteFile(target, c.target);
        ASSERT_EQ(symlink("../elsewhere/file", (config + "/settings.ini").c_str()), 0);

        Settings s;
        s.volume = 6;
        std::string error;
        EXPECT_EQ(WriteSettingsFile(config, s, &error), c.saved) << error;
        struct stat st{};
        ASSERT_EQ(lstat((config + "/settings.ini").c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        if (c.saved) {
            EXPECT_EQ(ReadSettingsFile(config, nullptr), s);
            if (c.target != nullptr && c.target[0] != '\0') {
                EXPECT_NE(ReadFile(target).find("# keep me\n"), std::string::npos) << ReadFile(target);
            }
            EXPECT_EQ(Listing(elsewhere), "file\nfile.lock\n");
        } else {
            EXPECT_EQ(ReadFile(target), c.target);
            EXPECT_NE(error.find("elsewhere/file, which is not a settings file"), std::string::npos) << error;
            EXPECT_EQ(Listing(elsewhere), "file\n");
        }
    }
}

// Two games saving their settings at once: each save takes its turn, and
// neither touches the other's temporary file. A save that finds the lock busy
// for long is tried again, as the game does.
TEST(Settings, GamesSavingAtOnceNeverFailEachOther) {
    TempDir dir;
    constexpr int kSaves = 150;
    std::vector<pid_t> children;
    for (int p = 0; p < 2; p++) {
        const pid_t pid = fork();
        if (pid == 0) {
            alarm(60);  // a hung save ends the harness instead of the test run
            int failed = 0;
            Settings s;
            s.scale = p + 1;
            for (int i = 0; i < kSaves; i++) {
                s.volume = i % (VOLUME_STEPS + 1);
                std::string error;
                bool busy = false;
                while (!WriteSettingsFile(dir.path, s, &error, &busy)) {
                    if (busy) continue;
                    if (failed++ == 0) std::fprintf(stderr, "save %d of game %d: %s\n", i, p, error.c_str());
                    break;
                }
            }
            _exit(failed > 250 ? 250 : failed);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 0) << "saves that failed";
    }
    std::vector<std::string> problems;
    const Settings s = ReadSettingsFile(dir.path, &problems);
    EXPECT_TRUE(problems.empty()) << problems[0];
    EXPECT_EQ(s.volume, (kSaves - 1) % (VOLUME_STEPS + 1));
    EXPECT_EQ(Listing(dir.path), "settings.ini\nsettings.ini.lock\n");
}

TEST(Settings, TheFileIsReadAndWrittenAndAnUnreadableOneGivesTheDefaults) {
    TempDir dir;
    const std::string folder = dir.path + "/config/tolvenar";  // made on the first write
    std::vector<std::string> problems{"unset"};
    EXPECT_EQ(ReadSettingsFile(folder, &problems), Settings{});
    EXPECT_TRUE(problems.empty()) << "a missing file is the normal first run";

    Settings s;
    s.volume = 6;
    s.fullScreen = true;
    std::string error;
    ASSERT_TRUE(WriteSettingsFile(folder, s, &error)) << error;
    EXPECT_EQ(ReadSettingsFile(folder, &problems), s);
    EXPECT_TRUE(problems.empty());
    s.volume = 2;
    ASSERT_TRUE(WriteSettingsFile(folder, s, &error)) << error;  // over the old one
    EXPECT_EQ(ReadSettingsFile(folder, &problems), s);
    EXPECT_EQ(Listing(folder), "settings.ini\nsettings.ini.lock\n");

    // A folder where the file should be cannot be read.
    const std::string odd = dir.path + "/odd";
    ASSERT_EQ(mkdir(odd.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((odd + "/" + SETTINGS_FILE_NAME).c_str(), 0755), 0);
    EXPECT_EQ(ReadSettingsFile(odd, &problems), Settings{});
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_FALSE(WriteSettingsFile(odd, s, &error));
    EXPECT_NE(error, "");
    EXPECT_EQ(error.find("high score"), std::string::npos) << error;

    // Nor is a large file a settings file, whatever its start says; it is not
    // replaced either.
    const std::string big = dir.path + "/big";
    ASSERT_EQ(mkdir(big.c_str(), 0755), 0);
    const std::string bigText = "[Sound]\nVolume=3\n" + std::string(100000, '#') + "\n";
    WriteFile(big + "/" + SETTINGS_FILE_NAME, bigText);
    EXPECT_EQ(ReadSettingsFile(big, &problems), Settings{});
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("too large"), std::string::npos) << problems[0];
    EXPECT_FALSE(WriteSettingsFile(big, s, &error));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
    EXPECT_TRUE(ReadFile(big + "/" + SETTINGS_FILE_NAME) == bigText);

    // A file where the folder should be: no folder, no save, and a reason.
    const std::string blocked = dir.path + "/blocked";
    WriteFile(blocked, "x");
    error.clear();
    EXPECT_FALSE(WriteSettingsFile(blocked + "/tolvenar", s, &error));
    EXPECT_NE(error, "");
    EXPECT_EQ(error.find("high score"), std::string::npos) << error;
}

}  // namespace
