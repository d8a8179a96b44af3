// SPDX-License-Identifier: MIT
// The game's frame on a system without a Korean font: fontconfig is given a
// configuration that offers DejaVu alone (as a Debian system without
// fonts-unfonts-core and fonts-nanum has), and one that offers no font; and
// the installed UnGungseo, opened without asking fontconfig, drawing what
// fontconfig's choice draws.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <iterator>
#include <string>
#include <vector>

#include "headless_run.h"

namespace {

constexpr int W = 953;
constexpr int H = 390;
// "엔터를 누르시면 게임을 시작합니다." as it is quoted on standard error
const char* const kStartPrompt = "\"\xEC\x97\x94\xED\x84\xB0\xEB\xA5\xBC \xEB\x88\x84\xEB\xA5\xB4\xEC\x8B\x9C\xEB\xA9\xB4 \xEA\xB2\x8C\xEC\x9E\x84\xEC\x9D\x84 \xEC\x8B\x9C\xEC\x9E\x91\xED\x95\xA9\xEB\x8B\x88\xEB\x8B\xA4.\"";

std::vector<uint32_t> ReadFrame(const std::string& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    if (image.width != W || image.height != H || !png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        return {};
    }
    std::vector<uint32_t> px(static_cast<size_t>(W) * H);
    for (size_t i = 0; i < px.size(); i++) px[i] = uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
    return px;
}

// The frame of the start screen, after a few hundred frames drawn, with
// fontconfig reading `config`; user font folders kept out.
std::vector<uint32_t> StartScreen(const char* config, const TempDir& work, HeadlessRun& run) {
    const std::string frame = work.path + "/frame.png";
    run = RunHeadless("tick 1\nframe " + frame + "\ntick 300\n", {"--seed", "1"},
                      "HOME='" + work.path + "' XDG_CONFIG_HOME='" + work.path + "' XDG_DATA_HOME='" + work.path +
                          "' FONTCONFIG_FILE='" + config + "'");
    return ReadFrame(frame);
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

TEST(FontFallback, WithoutAKoreanFontTheNumbersAreStillDrawn) {
    if (!std::filesystem::exists(TOLVENAR_DEJAVU_DIR)) GTEST_SKIP() << "DejaVu is not installed";
    TempDir work;
    HeadlessRun latin;
    HeadlessRun none;
    const std::vector<uint32_t> withLatin = StartScreen(TOLVENAR_DEJAVU_ONLY_CONFIG, work, latin);
    const std::vector<uint32_t> withNone = StartScreen(TOLVENAR_NO_FONT_CONFIG, work, none);
    ASSERT_EQ(latin.exitCode, 0) << latin.errors;
    ASSERT_EQ(none.exitCode, 0) << none.errors;
    ASSERT_FALSE(withLatin.empty());
    ASSERT_EQ(withLatin.size(), withNone.size());

    // The texts' cells at the top of the field: the frame without any font
    // is the same picture without them.
    const struct {
        const char* what;
        int x, y, w;
    } cells[] = {{"HighScore", 10, 10, 300}, {"Score", 10, 45, 300}, {"Stage", 420, 10, 200},
                 {"Angle", 800, 10, W - 800}, {"Life", 827, 45, W - 827}, {"start prompt", 250, 60, 600}};
    std::vector<int> inked(std::size(cells), 0);
    int elsewhere = 0;
    for (int y = 0; y < H; y++) {
        for (int x = 0; x < W; x++) {
            const size_t i = static_cast<size_t>(y) * W + x;
            if (withLatin[i] == withNone[i]) continue;
            bool inCell = false;
            for (size_t c = 0; c < std::size(cells); c++) {
                if (x >= cells[c].x && x < cells[c].x + cells[c].w && y >= cells[c].y && y < cells[c].y + 30) {
                    inked[c]++;
                    inCell = true;
                    break;
                }
            }
            if (!inCell) elsewhere++;
        }
    }
    for (size_t c = 0; c + 1 < std::size(cells); c++) EXPECT_GT(inked[c], 40) << cells[c].what << " is not drawn";
    // The prompt is Korean but for its full stop.
    EXPECT_GT(inked.back(), 0);
    EXPECT_LT(inked.back(), 40);
    EXPECT_EQ(elsewhere, 0);

    // Said once each, however many frames drew them: which font stands in,
    // and the prompt that lacks its letters.
    EXPECT_EQ(Count(latin.errors, "no font with Korean was found"), 1u) << latin.errors;
    EXPECT_EQ(Count(latin.errors, "DejaVu Sans"), 1u) << latin.errors;
    EXPECT_EQ(Count(latin.errors, kStartPrompt), 1u) << latin.errors;
    EXPECT_EQ(Count(latin.errors, "Score"), 0u) << latin.errors;
    EXPECT_EQ(Count(none.errors, "\n"), 1u) << none.errors;
    EXPECT_EQ(Count(none.errors, "texts are not drawn"), 1u) << none.errors;
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Every kind of text the game draws (the start prompt and numbers, the help,
// the pause band, the notice), in both languages: the font found without
// fontconfig gives the very pixels of the one fontconfig chooses, which a
// configuration of the player's own (FONTCONFIG_FILE) makes it ask.
TEST(FontFallback, TheInstalledFontDrawsAsFontconfigsChoice) {
    if (!std::filesystem::exists("/usr/share/fonts/truetype/unfonts-core/UnGungseo.ttf")) {
        GTEST_SKIP() << "fonts-unfonts-core is not installed";
    }
    TempDir work;
    const char* const shots[] = {"start", "help", "pause", "notice"};
    for (const char* lang : {"ko", "en"}) {
        for (const char* way : {"direct", "fontconfig"}) {
            const std::string at = work.path + "/" + lang + "-" + way + "-";
            const std::string script = "tick 1\npicture " + at + "start.png\ntap 112\ntick 1\npicture " + at +
                                       "help.png\ntap 112\ntap enter\ntick 2\ntap 80\ntick 1\npicture " + at +
                                       "pause.png\ntap 80\nset life 0\ntick 400\npicture " + at + "notice.png\n";
            std::string env = "HOME='" + work.path + "' XDG_CONFIG_HOME='" + work.path + "' XDG_DATA_HOME='" +
                              work.path + "'";
            if (std::string(way) == "fontconfig") env += " FONTCONFIG_FILE=/etc/fonts/fonts.conf";
            const HeadlessRun run = RunHeadless(script, {"--seed", "1", "--lang", lang}, env);
            ASSERT_EQ(run.exitCode, 0) << lang << " " << way << ": " << run.errors;
        }
        for (const char* shot : shots) {
            const std::string direct = FileBytes(work.path + "/" + lang + "-direct-" + shot + ".png");
            ASSERT_FALSE(direct.empty()) << lang << " " << shot;
            EXPECT_TRUE(direct == FileBytes(work.path + "/" + lang + "-fontconfig-" + shot + ".png")) << lang << " " << shot;
        }
    }
}

}  // namespace
