// SPDX-License-Identifier: MIT
// settings.ini: what the game writes reads back the same, a hand-edited file
// is read leniently, and a bad or unreadable one gives the defaults and says why.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string Listing(const std::string& dir) {
    std::string names;
    FILE* p = popen(("ls -A '" + dir + "'").c_str(), "r");
    char buf[256];
    while (std::fgets(buf, sizeof buf, p) != nullptr) names += buf;
    pclose(p);
    return names;
}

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
}

// Every bad line is told, each once, and passed over; the rest still count.
TEST(Settings, EachBadLineIsToldAndKeepsItsDefault) {
    Settings mutedBoth;
    mutedBoth.music = false;
    mutedBoth.effects = false;
    Settings quiet;
    quiet.volume = 3;
    const struct {
        const char* text;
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
