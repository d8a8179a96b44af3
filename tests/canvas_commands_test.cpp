// SPDX-License-Identifier: MIT
// The driver's picture and sound exports: `frame PATH`, `sprite SLOT PATH`
// and `wave ID PATH`.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "canvas.h"
#include "commands.h"
#include "draw.h"
#include "resources.h"

namespace {

// The process id in the name keeps concurrent runs of the test binary from sharing files.
std::string TempPath(const char* name) {
    return testing::TempDir() + "tolvenar_" + std::to_string(getpid()) + "_" + name;
}

// A file that cannot be opened reads as an empty vector, which the last test relies on.
std::vector<unsigned char> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ExportCommands, FrameWritesTheBackBufferAsPng) {
    Canvas* back = BackBuffer();
    FillWindowColour(back);
    DrawLine(back, 3, 2, 200, 300);
    // A pixel with three distinct bytes checks channel order: it must come back as R=A1, G=B2,
    // B=C3.
    back->pixels[5] = 0x00A1B2C3;
    const std::string path = TempPath("frame.png");
    std::string out, error;
    ASSERT_EQ(RunCommandLine("frame " + path, &out, &error), CommandResult::Ok) << error;

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    // Asks libpng for three bytes per pixel without alpha, so pixel i starts at byte 3*i.
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    ASSERT_EQ(image.width, static_cast<unsigned>(CANVAS_WIDTH));
    ASSERT_EQ(image.height, static_cast<unsigned>(CANVAS_HEIGHT));
    for (size_t i = 0; i < rgb.size() / 3; i++) {
        const uint32_t p = uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
        ASSERT_EQ(p, back->pixels[i]) << "pixel " << i;
    }
    std::remove(path.c_str());
}

TEST(ExportCommands, SpritesAndWavesAreWrittenExactlyAsEmbedded) {
    const struct {
        std::string command;
        int id;
    } cases[] = {{"sprite 0", 101}, {"sprite 35", 136}, {"wave 137", 137}, {"wave 138", 138}};
    for (const auto& c : cases) {
        ResourceData res;
        // A missing resource fails this case but lets the others run.
        if (!ResourceBytes(c.id, res)) {
            ADD_FAILURE() << "resource " << c.id << " is not built in";
            continue;
        }
        const std::string path = TempPath("export.bin");
        std::string out, error;
        ASSERT_EQ(RunCommandLine(c.command + " " + path, &out, &error), CommandResult::Ok) << c.command << ": " << error;
        EXPECT_EQ(ReadFile(path), std::vector<unsigned char>(res.data, res.data + res.size)) << c.command;
        std::remove(path.c_str());
    }
}

TEST(ExportCommands, BadArgumentsAndFailedWritesAreErrors) {
    const std::string ok = TempPath("unused");
    // Missing or extra arguments, a slot past 35 or below 0, a slot that is not a number, wave ids
    // outside 137..138, and paths in a folder that does not exist.
    const std::string lines[] = {
        "frame",          "frame a b",         "frame /nonexistent-folder/f.png",
        "sprite 36 " + ok, "sprite -1 " + ok, "sprite x " + ok, "sprite 3", "sprite 3 /nonexistent-folder/s.bmp",
        "wave 136 " + ok, "wave 139 " + ok,   "wave 137",       "wave 137 /nonexistent-folder/w.wav",
    };
    for (const std::string& line : lines) {
        std::string out, error;
        EXPECT_EQ(RunCommandLine(line, &out, &error), CommandResult::Error) << line;
        EXPECT_FALSE(error.empty()) << line;
    }
    // Every refused line named `ok`, so none of them may have created or written it.
    EXPECT_TRUE(ReadFile(ok).empty());
}

}  // namespace
