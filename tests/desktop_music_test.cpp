// SPDX-License-Identifier: MIT
// Where the desktop program looks for its music and soundfont.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "music_files.h"

namespace fs = std::filesystem;

namespace {

class MusicFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/tolvenar-music-XXXXXX";
        root = mkdtemp(name);
        for (const char* d : {"cwd", "exe", "data"}) fs::create_directory(root / d);
    }
    void TearDown() override { fs::remove_all(root); }
    std::string Put(const char* dir, const char* name) {
        const fs::path p = root / dir / name;
        std::ofstream(p) << "x";
        return p.string();
    }
    std::vector<std::string> Folders() const {
        return {(root / "cwd").string(), (root / "exe").string(), (root / "data").string()};
    }
    fs::path root;
};

TEST_F(MusicFiles, TheFirstFolderHoldingTheMusicWins) {
    EXPECT_EQ(FindInFolders(Folders(), MUSIC_FILE_NAME), "");
    const std::string inData = Put("data", MUSIC_FILE_NAME);
    EXPECT_EQ(FindInFolders(Folders(), MUSIC_FILE_NAME), inData);
    const std::string besideProgram = Put("exe", MUSIC_FILE_NAME);
    EXPECT_EQ(FindInFolders(Folders(), MUSIC_FILE_NAME), besideProgram);
    const std::string inCurrent = Put("cwd", MUSIC_FILE_NAME);
    EXPECT_EQ(FindInFolders(Folders(), MUSIC_FILE_NAME), inCurrent);
    // A folder of that name is not the music.
    fs::remove(inCurrent);
    fs::create_directory(inCurrent);
    EXPECT_EQ(FindInFolders(Folders(), MUSIC_FILE_NAME), besideProgram);
}

TEST_F(MusicFiles, SearchesTheCurrentFolderFirstThenTheProgramsThenTheDataFolders) {
    const std::vector<std::string> folders = MusicFolders();
    const fs::path own = fs::canonical("/proc/self/exe").parent_path();
    ASSERT_EQ(folders.size(), 4u);
    EXPECT_EQ(folders[0], ".");
    EXPECT_EQ(fs::path(folders[1]), own);
    // The installed layout's data folder, beside the program's: no ".." left.
    EXPECT_EQ(fs::path(folders[2]), (own / TOLVENAR_DATA_DIR_FROM_PROGRAM).lexically_normal());
    EXPECT_EQ(folders[2].find(".."), std::string::npos);
    EXPECT_EQ(folders[3], TOLVENAR_DATA_DIR);
}

TEST_F(MusicFiles, OnlyExistingSoundFontsAreListedInOrder) {
    const std::string a = Put("data", "a.sf2");
    const std::string b = Put("exe", "b.sf3");
    const std::string missing = (root / "none.sf2").string();
    EXPECT_EQ(ExistingSoundFonts({a, missing, b}), a + ";" + b);
    // A link to a soundfont already listed is not loaded a second time.
    const fs::path link = root / "cwd" / "default-GM.sf3";
    fs::create_symlink(b, link);
    EXPECT_EQ(ExistingSoundFonts({link.string(), b, a}), link.string() + ";" + a);
    EXPECT_EQ(ExistingSoundFonts({missing}), "");
    EXPECT_EQ(SoundFontCandidates().back(), "/usr/share/sounds/sf2/TimGM6mb.sf2");
}

std::vector<uint8_t> Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Our BGM.mid is streamed from its rendering beside it; anything else, even
// one byte away from it, goes to the synthesiser.
TEST_F(MusicFiles, OnlyOurOwnMusicIsPlayedFromItsRendering) {
    const std::vector<uint8_t> ours = Bytes(fs::path(TOLVENAR_SOURCE_DIR) / "resources/music/BGM.mid");
    ASSERT_GT(ours.size(), 100u);
    EXPECT_TRUE(IsOwnMusic(ours));
    std::vector<uint8_t> changed = ours;
    changed[changed.size() / 2] ^= 1;
    std::vector<uint8_t> longer = ours;
    longer.push_back(0);
    const std::vector<uint8_t> shorter(ours.begin(), ours.end() - 1);
    for (const auto& other : {changed, longer, shorter, std::vector<uint8_t>{}}) EXPECT_FALSE(IsOwnMusic(other));

    const std::string midi = Put("data", MUSIC_FILE_NAME);
    EXPECT_EQ(RenderingFor(midi, ours), "");  // no rendering there
    const std::string rendering = Put("data", MUSIC_RENDERING_NAME);
    EXPECT_EQ(RenderingFor(midi, ours), rendering);
    EXPECT_EQ(RenderingFor(midi, changed), "");
    // Only the rendering beside the file found counts.
    EXPECT_EQ(RenderingFor(Put("exe", MUSIC_FILE_NAME), ours), "");
}

}  // namespace
