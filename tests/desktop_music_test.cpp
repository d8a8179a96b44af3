// SPDX-License-Identifier: MIT
// Where the desktop program looks for its music and soundfont.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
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

// The rendering stands in for our music only when it is whole: a damaged one
// leaves the music to the synthesiser (the loader says why, naming it).
TEST_F(MusicFiles, OnlyAWholeRenderingOfTheSongsLengthIsPlayed) {
    const std::vector<uint8_t> rendering = Bytes(TOLVENAR_BUILT_RENDERING);
    if (rendering.empty()) GTEST_SKIP() << "the music was not rendered (no FluidSynth or oggenc at build time)";
    const std::vector<uint8_t> midi = Bytes(fs::path(TOLVENAR_SOURCE_DIR) / "resources/music/BGM.mid");
    const MidiCheck song = CheckMidi(midi.data(), midi.size());
    ASSERT_TRUE(song.ok) << song.why;
    EXPECT_EQ(WhyRenderingUnfit(TOLVENAR_BUILT_RENDERING, song.summary.seconds), "");

    const auto put = [this](const char* name, const std::vector<uint8_t>& bytes) {
        const fs::path p = root / "data" / name;
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
        return p.string();
    };
    const auto head = [&rendering](size_t n) { return std::vector<uint8_t>(rendering.begin(), rendering.begin() + n); };
    // The last page alone missing: every page there is whole, but the stream has no end.
    size_t lastPage = rendering.size() - 4;
    while (std::memcmp(rendering.data() + lastPage, "OggS", 4) != 0) lastPage--;
    std::vector<uint8_t> flipped = rendering;
    flipped[rendering.size() / 2] ^= 0x10;
    std::vector<uint8_t> twice = rendering;
    twice.insert(twice.end(), rendering.begin(), rendering.end());
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* why;
    } damaged[] = {
        {"its first 4,500 bytes", head(4500), "cut off at byte 4500"},
        {"all but its last page", head(lastPage), "before the end of its stream"},
        {"one bit changed", flipped, "damaged in the page at byte"},
        {"empty", {}, "the file is empty"},
        {"random bytes", std::vector<uint8_t>(5000, 0x5A), "not an Ogg file"},
        {"itself twice", twice, "goes on past the end of its stream"},
    };
    for (const auto& c : damaged) {
        const std::string why = WhyRenderingUnfit(put("BGM.ogg", c.bytes), song.summary.seconds);
        EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
    }
    // A whole rendering of another song: far too short, or far too long.
    EXPECT_NE(WhyRenderingUnfit(TOLVENAR_BUILT_RENDERING, song.summary.seconds + 10).find("it lasts"), std::string::npos);
    EXPECT_NE(WhyRenderingUnfit(TOLVENAR_BUILT_RENDERING, song.summary.seconds - 40).find("its music"),
              std::string::npos);
    EXPECT_NE(WhyRenderingUnfit((root / "none.ogg").string(), 1), "");
}

}  // namespace
