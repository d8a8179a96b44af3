// SPDX-License-Identifier: MIT
// The music file check: damaged files are refused with the reason, sound
// ones pass, and the files FluidSynth would spin on are kept from it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "midi_check.h"
#include "music_files.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::string;

Bytes Be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
Bytes Be16(uint16_t v) { return {char(v >> 8), char(v)}; }
Bytes Chunk(const char* type, const Bytes& body) { return type + Be32(static_cast<uint32_t>(body.size())) + body; }
Bytes Header(uint16_t format, uint16_t tracks, uint16_t division = 96) {
    return Chunk("MThd", Be16(format) + Be16(tracks) + Be16(division));
}
Bytes Track(const Bytes& events) { return Chunk("MTrk", events); }

const Bytes kEnd("\x00\xFF\x2F\x00", 4);
// Program change, then a note a quarter long, with running status for its release.
const Bytes kNote("\x00\xC0\x00\x00\x90\x3C\x40\x60\x3C\x00", 10);
const Bytes kMinimal = Header(0, 1) + Track(kNote + kEnd);

MidiCheck Check(const Bytes& b) { return CheckMidi(reinterpret_cast<const uint8_t*>(b.data()), b.size()); }

Bytes ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes OurMusic() { return ReadAll(fs::path(TOLVENAR_SOURCE_DIR) / "resources/music/BGM.mid"); }

Bytes RandomBytes() {
    std::mt19937 gen(7);
    Bytes b(4096, '\0');
    for (char& c : b) c = static_cast<char>(gen());
    return b;
}

struct BadFile {
    const char* name;
    Bytes bytes;
    const char* why;  // a part of the reason given
};

TEST(MidiCheck, DamagedFilesAreRefusedWithTheReason) {
    const Bytes ours = OurMusic();
    ASSERT_GT(ours.size(), 1000u);
    const BadFile cases[] = {
        {"empty", "", "the file is empty"},
        {"five junk bytes", "junk!", "does not start with a MIDI header"},
        {"random bytes", RandomBytes(), "does not start with a MIDI header"},
        {"truncated header", Bytes("MThd\0\0\0\6\0\1", 10), "its header runs past the end of the file"},
        {"header shorter than 6", Chunk("MThd", Bytes(4, '\0')) + Track(kEnd), "its header is too short"},
        {"header without tracks", Header(1, 0), "it declares no tracks"},
        {"format 3", Header(3, 1) + Track(kEnd), "format 3 is not"},
        {"format 0 with two tracks", Header(0, 2) + Track(kEnd) + Track(kEnd), "format-0 file has one track"},
        {"division 0", Header(0, 1, 0) + Track(kEnd), "its time division is 0"},
        {"23 SMPTE frames a second", Header(0, 1, 0xE928) + Track(kEnd), "SMPTE time division is not valid"},
        {"2 tracks declared, 1 present", Header(1, 2) + Track(kNote + kEnd), "declares 2 tracks but holds 1"},
        {"1 track declared, 2 present", Header(1, 1) + Track(kEnd) + Track(kEnd), "more tracks than the 1"},
        {"track length past the end", Header(0, 1) + "MTrk" + Be32(1000) + kEnd, "track 1 runs past the end of the file"},
        {"our music cut in half", ours.substr(0, ours.size() / 2), "runs past the end of the file"},
        {"other chunk past the end", Header(0, 1) + Track(kEnd) + "XFIR" + Be32(9) + "ab",
         "the XFIR chunk at byte 26 runs past the end of the file"},
        {"stray bytes after the tracks", kMinimal + "abc", "it ends in 3 stray bytes"},
        {"chunk type not letters", Header(0, 1) + Chunk("\x01\x02\x03\x04", "") + Track(kEnd), "has no valid type"},
        {"track without End-of-Track", Header(0, 1) + Track(kNote), "track 1: it has no End-of-Track event"},
        {"number longer than 4 bytes", Header(0, 1) + Track(Bytes("\x80\x80\x80\x80\x00", 5) + kEnd),
         "a number is longer than 4 bytes"},
        {"running status with no status", Header(0, 1) + Track(Bytes("\x00\x3C\x40", 3) + kEnd),
         "no status before it"},
        {"running status after a meta event",
         Header(0, 1) + Track(Bytes("\x00\x90\x3C\x40\x00\xFF\x01\x00\x60\x3C\x00", 11) + kEnd),
         "no status before it"},
        {"note cut by the end of its track", Header(1, 2) + Track(Bytes("\x00\x90\x3C", 3)) + Track(kEnd),
         "track 1: an event runs past the end of the track"},
        {"meta data past the track's end", Header(0, 1) + Track(Bytes("\x00\xFF\x01\x05xy", 6)),
         "an event runs past the end of the track"},
        {"sysex data past the track's end", Header(0, 1) + Track(Bytes("\x00\xF0\x7F\x01", 4)),
         "an event runs past the end of the track"},
        {"data byte with its top bit", Header(0, 1) + Track(Bytes("\x00\x90\x3C\xC0", 4) + kEnd), "data byte of 0xC0"},
        {"status that only travels on a wire", Header(0, 1) + Track(Bytes("\x00\xF8", 2) + kEnd),
         "status byte 0xF8 cannot appear"},
        {"tempo of 4 bytes", Header(0, 1) + Track(Bytes("\x00\xFF\x51\x04\x07\xA1\x20\x00", 8) + kEnd),
         "meta event 0x51 is 4 bytes long, not 3"},
        {"End-of-Track with data", Header(0, 1) + Track(Bytes("\x00\xFF\x2F\x01\x00", 5)), "0x2F is 1 bytes long"},
        {"the second track damaged", Header(1, 2) + Track(kNote + kEnd) + Track(kNote), "track 2: it has no End"},
    };
    for (const BadFile& c : cases) {
        const MidiCheck r = Check(c.bytes);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_NE(r.why.find(c.why), std::string::npos) << c.name << ": " << r.why;
    }
}

TEST(MidiCheck, SoundFilesPass) {
    const Bytes sysex("\x00\xF0\x03\x7E\x7F\xF7", 6);
    const Bytes noNumberSequence("\x00\xFF\x00\x00", 4);
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"our music", OurMusic()},
        {"minimal format 0", kMinimal},
        {"unknown chunks between and after the tracks",
         Header(1, 2) + Track(kNote + kEnd) + Chunk("XFIR", "any data") + Track(kEnd) + Chunk("XEND", "")},
        {"sysex, sequence number without data", Header(0, 1) + Track(noNumberSequence + sysex + kNote + kEnd)},
        {"25 SMPTE frames of 40 ticks", Header(0, 1, 0xE728) + Track(kNote + kEnd)},
        {"longer header", Chunk("MThd", Be16(0) + Be16(1) + Be16(96) + "xy") + Track(kNote + kEnd)},
        {"format 2", Header(2, 2) + Track(kNote + kEnd) + Track(kNote + kEnd)},
        {"bytes after End-of-Track", Header(0, 1) + Track(kNote + kEnd + "pad")},
    };
    for (const auto& c : cases) {
        const MidiCheck r = Check(c.bytes);
        EXPECT_TRUE(r.ok) << c.name << ": " << r.why;
    }
}

// FluidSynth, asked to loop a file it cannot load or a song of no length,
// retries forever inside the audio callback: these never reach it.
TEST(MidiCheck, WhatTheSynthesiserCannotPlayIsKeptFromIt) {
    Bytes manyTracks = Header(1, 129);
    for (int i = 0; i < 129; i++) manyTracks += Track(kNote + kEnd);
    const struct {
        const char* name;
        Bytes bytes;
        const char* why;
    } cases[] = {
        {"SMPTE timing", Header(0, 1, 0xE728) + Track(kNote + kEnd), "SMPTE"},
        {"longer header", Chunk("MThd", Be16(0) + Be16(1) + Be16(96) + "xy") + Track(kNote + kEnd), "header"},
        {"129 tracks", manyTracks, "128 tracks"},
        {"escape event", Header(0, 1) + Track(Bytes("\x00\xF7\x01\xF8", 4) + kNote + kEnd), "F7"},
        {"song of no length", Header(1, 2) + Track(kEnd) + Track(Bytes("\x00\xFF\x01\x00", 4) + kEnd), "no time"},
    };
    for (const auto& c : cases) {
        const MidiCheck r = Check(c.bytes);
        ASSERT_TRUE(r.ok) << c.name << ": " << r.why;
        const char* why = WhySynthesiserRefuses(r.summary);
        ASSERT_NE(why, nullptr) << c.name;
        EXPECT_NE(std::string(why).find(c.why), std::string::npos) << c.name << ": " << why;
    }

    const MidiCheck ours = Check(OurMusic());
    ASSERT_TRUE(ours.ok) << ours.why;
    EXPECT_EQ(WhySynthesiserRefuses(ours.summary), nullptr);
    EXPECT_EQ(ours.summary.format, 1);
    EXPECT_GT(ours.summary.longestTrackTicks, 0u);
    Bytes oneTick = Header(0, 1) + Track(Bytes("\x01\xFF\x2F\x00", 4));
    EXPECT_EQ(WhySynthesiserRefuses(Check(oneTick).summary), nullptr);
}

TEST(MidiCheck, ReadingStopsJustPastTheSizeLimit) {
    char name[] = "/tmp/tolvenar-midi-XXXXXX";
    const fs::path dir = mkdtemp(name);
    std::vector<uint8_t> bytes;
    std::string why;

    EXPECT_FALSE(ReadMidiFile((dir / "none.mid").string(), bytes, why));
    EXPECT_NE(why, "");

    const fs::path small = dir / "small.mid";
    std::ofstream(small, std::ios::binary) << kMinimal;
    ASSERT_TRUE(ReadMidiFile(small.string(), bytes, why)) << why;
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), kMinimal);

    const fs::path huge = dir / "huge.mid";
    std::ofstream(huge, std::ios::binary) << kMinimal;
    fs::resize_file(huge, 3 * MIDI_MAX_FILE_SIZE);
    ASSERT_TRUE(ReadMidiFile(huge.string(), bytes, why)) << why;
    EXPECT_EQ(bytes.size(), MIDI_MAX_FILE_SIZE + 1);
    const MidiCheck r = CheckMidi(bytes.data(), bytes.size());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.why, "it is larger than 16 MB");

    fs::remove_all(dir);
}

}  // namespace
