// SPDX-License-Identifier: MIT
// settings.ini: what the game writes reads back the same, a hand-edited file
// is read leniently, and a bad or unreadable one gives the defaults and says why.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "settings.h"

namespace {

struct TempDir {
    std::string path;
    TempDir() {
        char pattern[] = "/tmp/tolvenar-settings-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
};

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
    for (const Settings& s : {Settings{}, changed, sized}) {
        std::string problem = "unset";
        EXPECT_EQ(ParseSettings(SettingsText(s), &problem), s) << SettingsText(s);
        EXPECT_EQ(problem, "") << SettingsText(s);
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
        "[sound]\r\n"
        "# muted\r\n"
        "MUSIC=False\r\n"
        "volume=4";  // no line ending at the end
    std::string problem;
    const Settings s = ParseSettings(text, &problem);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(s.scale, 2);
    EXPECT_TRUE(s.fullScreen);
    EXPECT_FALSE(s.music);
    EXPECT_TRUE(s.effects);
    EXPECT_EQ(s.volume, 4);
}

TEST(Settings, ABadValueFallsBackToItsDefaultAndIsToldOnce) {
    const struct {
        const char* text;
        const char* problemStart;  // "" when there is none
        Settings expected;
    } cases[] = {
        {"", "", Settings{}},
        {"[Sound]\nMusic=off\nVolume=loud\nEffects=off\n", "line 3 (\"Volume=loud\")",
         [] { Settings s; s.music = false; s.effects = false; return s; }()},
        {"[Sound]\nVolume=11\nVolume=-1\n", "line 2 (\"Volume=11\")", Settings{}},
        {"[Window]\nScale=0\n", "line 2 (\"Scale=0\")", Settings{}},
        {"[Window]\nScale=9\n", "line 2", Settings{}},
        {"[Window]\nScale=auto\nFullScreen=maybe\n", "line 3", Settings{}},
        {"[Window]\nWidth=1200\n", "a window width without its height", Settings{}},
        {"[Window]\nWidth=99999\nHeight=500\n", "line 2", Settings{}},
        {"[Window\nScale=2\n", "line 1 (\"[Window\"): a section without its ]", Settings{}},
        {"[Window]\nbig window\n", "line 2 (\"big window\"): not a setting", Settings{}},
        {"\x89PNG\r\n\x1a\n\x01\x02", "line 1 (\"?PNG\")", Settings{}},
    };
    for (const auto& c : cases) {
        std::string problem;
        const Settings s = ParseSettings(c.text, &problem);
        EXPECT_EQ(s, c.expected) << c.text;
        EXPECT_EQ(problem.rfind(c.problemStart, 0), 0u) << c.text << " gave: " << problem;
        if (c.problemStart[0] == '\0') {
            EXPECT_EQ(problem, "") << c.text;
        }
        for (char ch : problem) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << "the message is one printable line: " << problem;
    }
}

TEST(Settings, TheFileIsReadAndWrittenAndAnUnreadableOneGivesTheDefaults) {
    TempDir dir;
    const std::string folder = dir.path + "/config/tolvenar";  // made on the first write
    std::string problem = "unset";
    EXPECT_EQ(ReadSettingsFile(folder, &problem), Settings{});
    EXPECT_EQ(problem, "") << "a missing file is the normal first run";

    Settings s;
    s.volume = 6;
    s.fullScreen = true;
    std::string error;
    ASSERT_TRUE(WriteSettingsFile(folder, s, &error)) << error;
    EXPECT_EQ(ReadSettingsFile(folder, &problem), s);
    EXPECT_EQ(problem, "");
    s.volume = 2;
    ASSERT_TRUE(WriteSettingsFile(folder, s, &error)) << error;  // over the old one
    EXPECT_EQ(ReadSettingsFile(folder, &problem), s);

    // A folder where the file should be cannot be read.
    const std::string odd = dir.path + "/odd";
    ASSERT_EQ(mkdir(odd.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((odd + "/" + SETTINGS_FILE_NAME).c_str(), 0755), 0);
    EXPECT_EQ(ReadSettingsFile(odd, &problem), Settings{});
    EXPECT_NE(problem, "");
    EXPECT_FALSE(WriteSettingsFile(odd, s, &error));
    EXPECT_NE(error, "");

    // Nor is a large file a settings file, whatever its start says.
    const std::string big = dir.path + "/big";
    ASSERT_EQ(mkdir(big.c_str(), 0755), 0);
    std::ofstream(big + "/" + SETTINGS_FILE_NAME) << "[Sound]\nVolume=3\n" << std::string(100000, '#') << "\n";
    EXPECT_EQ(ReadSettingsFile(big, &problem), Settings{});
    EXPECT_NE(problem.find("too large"), std::string::npos) << problem;

    // A file where the folder should be: no folder, no save, and a reason.
    const std::string blocked = dir.path + "/blocked";
    std::ofstream(blocked) << "x";
    error.clear();
    EXPECT_FALSE(WriteSettingsFile(blocked + "/tolvenar", s, &error));
    EXPECT_NE(error, "");
}

}  // namespace
