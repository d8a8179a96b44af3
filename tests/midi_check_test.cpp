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

// MIDI stores numbers big-endian, so 6 becomes the bytes 00 00 00 06.
Bytes Be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
Bytes Be16(uint16_t v) { return {char(v >> 8), char(v)}; }
// Builds a chunk: four type characters, the body's length as a 32-bit number, then the body.
// Chunk("MTrk", "") is therefore eight bytes long.
Bytes Chunk(const char* type, const Bytes& body) { return type + Be32(static_cast<uint32_t>(body.size())) + body; }
Bytes Header(uint16_t format, uint16_t tracks, uint16_t division = 96) {
    return Chunk("MThd", Be16(format) + Be16(tracks) + Be16(division));
}
Bytes Track(const Bytes& events) { return Chunk("MTrk", events); }

// End-of-Track with a zero delta. kEnd.substr(1) drops that delta so another one can be placed
// before it, as in the one-second song and the tempo map.
const Bytes kEnd("\x00\xFF\x2F\x00", 4);
// Program change, then a note a quarter long, with running status for its release.
const Bytes kNote("\x00\xC0\x00\x00\x90\x3C\x40\x60\x3C\x00", 10);
const Bytes kMinimal = Header(0, 1) + Track(kNote + kEnd);

// Passes the string's bytes to CheckMidi as unsigned bytes, with no copy.
MidiCheck Check(const Bytes& b) { return CheckMidi(reinterpret_cast<const uint8_t*>(b.data()), b.size()); }

// A file that cannot be opened reads as an empty string. The size assertion in the first test
// catches that for OurMusic.
Bytes ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes OurMusic() { return ReadAll(fs::path(TOLVENAR_SOURCE_DIR) / "resources/music/BGM.mid"); }

// The fixed seed gives the same 4096 bytes on every run, so the expected reason is always the
// same.
Bytes RandomBytes() {
    std::mt19937 gen(7);
    Bytes b(4096, '\0');
    for (char& c : b) c = static_cast<char>(gen());
    return b;
}

struct BadFile {
    const char* name;
    Bytes bytes;
    // Matched with find, so the full reason may carry more detail around this part.
    const char* why;  // a part of the reason given
};

TEST(MidiCheck, DamagedFilesAreRefusedWithTheReason) {
    const Bytes ours = OurMusic();
    // Makes sure the file was found and is large enough that cutting it in half still tests a real
    // song.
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
    // These files pass CheckMidi. Only WhySynthesiserRefuses, applied to the summary, rejects
    // them, and it returns nullptr for a file the synthesiser can play.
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
    // A one-tick delta before End-of-Track gives the song a length, unlike the "song of no length"
    // case.
    Bytes oneTick = Header(0, 1) + Track(Bytes("\x01\xFF\x2F\x00", 4));
    EXPECT_EQ(WhySynthesiserRefuses(Check(oneTick).summary), nullptr);
}

// Variable-length delta time.
Bytes Delta(uint32_t v) {
    Bytes b(1, char(v & 0x7F));
    for (v >>= 7; v > 0; v >>= 7) b.insert(b.begin(), char(0x80 | (v & 0x7F)));
    return b;
}
// The delta is zero, and the tempo is a three-byte big-endian count of microseconds per beat.
// Tempo(x).substr(1) removes the delta so a longer one can go in front.
Bytes Tempo(uint32_t micros) { return Bytes("\x00\xFF\x51\x03", 4) + char(micros >> 16) + char(micros >> 8) + char(micros); }
// Callers keep channel below 16 and key below 128. A larger key would set the top bit of a data
// byte, which the check refuses.
Bytes NoteOn(uint32_t delta, int channel, int key) { return Delta(delta) + char(0x90 | channel) + char(key) + '\x40'; }
Bytes NoteOff(uint32_t delta, int channel, int key) { return Delta(delta) + char(0x80 | channel) + char(key) + '\x00'; }
// `count` notes, one each `every` ticks, each released before the next.
Bytes Notes(int count, uint32_t every, uint32_t firstDelta = 0) {
    Bytes b;
    // Only the first note waits firstDelta ticks. Each later note starts at the tick where the one
    // before it is released, so Notes(600, 0, 180) puts all 600 notes at tick 180.
    for (int i = 0; i < count; i++) b += NoteOn(i == 0 ? firstDelta : 0, 0, 60) + NoteOff(every, 0, 60);
    return b;
}

// Files that are sound MIDI but would keep a synthesiser busy all the time
// (it has to start every note, and plays the file in a loop) are refused
// with the measure they break; music, even dense, passes.
TEST(MidiCheck, FilesThatAskMoreThanMusicAreRefused) {
    // A million notes at one microsecond a beat.
    Bytes million = Tempo(1);
    million.reserve(6'000'100);
    for (int i = 0; i < 1'000'000; i++) million += NoteOn(1, 0, 60) + NoteOff(0, 0, 60);
    // 128 tracks of 10,000 notes that are never released.
    Bytes heldTracks = Header(1, 128);
    for (int t = 0; t < 128; t++) {
        Bytes events;
        // Keys cycle through 0 to 127 on channel t % 16, one tick apart, and no note is ever
        // released.
        for (int i = 0; i < 10'000; i++) events += NoteOn(1, t % 16, i % 128);
        heldTracks += Track(events + kEnd);
    }
    // 300 keys held down, one struck every tenth of a second.
    Bytes held;
    // The first 128 keys go on channel 0, the next 128 on channel 1 and the rest on channel 2,
    // giving 300 distinct keys with valid bytes, each 10 ticks after the last.
    for (int i = 0; i < 300; i++) held += NoteOn(i == 0 ? 0 : 10, i / 128, i % 128);
    Bytes bends;
    // One more pitch bend than the per-second bound, all at tick 0. `i & 0x7F` keeps the last data
    // byte valid.
    for (uint32_t i = 0; i <= MIDI_MAX_EVENTS_PER_SECOND; i++) bends += Bytes("\x00\xE0\x00", 3) + char(i & 0x7F);
    // 600 notes just before the first second ends and 600 just after: 1,200
    // within a second, though not within the same whole second.
    const Bytes straddling = Notes(600, 0, 180) + Notes(600, 0, 20);
    // 60 notes in a song of 10 ticks (52 ms), over and over.
    const Bytes shortLoop = Notes(60, 0) + Bytes("\x0A\xFF\x2F\x00", 4);
    const struct {
        const char* name;
        Bytes bytes;
        const char* why;
    } refused[] = {
        {"a million notes at 1 us a beat", Header(0, 1) + Track(million + kEnd), "its tempo of 1 microseconds a beat"},
        {"tempo of 0", Header(0, 1) + Track(Tempo(0) + kNote + kEnd), "tempo of 0"},
        {"tempo just too fast", Header(0, 1) + Track(Tempo(MIDI_MIN_TEMPO - 1) + kNote + kEnd), "faster than music"},
        {"128 tracks of 10,000 held notes", heldTracks, "starts more than 1,000 notes within a second"},
        {"1,001 notes at once", Header(0, 1) + Track(Notes(1001, 0) + kEnd), "more than 1,000 notes"},
        {"1,200 notes across a second's boundary", Header(0, 1, 96) + Track(straddling + kEnd), "more than 1,000 notes"},
        {"300 keys held", Header(0, 1) + Track(held + kEnd), "holds more than 256 notes at once"},
        {"a flood of pitch bends", Header(0, 1) + Track(bends + kEnd), "more than 10,000 events within a second"},
        {"a 52 ms song of 60 notes, looped", Header(0, 1) + Track(shortLoop), "in a loop, it starts more than 1,000 notes a second (60 in 52 ms)"},
        {"a note in a song of no time", Header(0, 1) + Track(Bytes("\x00\x90\x3C\x40", 4) + kEnd), "(1 in 0 ms)"},
    };
    for (const auto& c : refused) {
        const MidiCheck r = Check(c.bytes);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_NE(r.why.find(c.why), std::string::npos) << c.name << ": " << r.why;
    }

    // Up to the bounds, and a tempo from another track that spreads the notes out.
    Bytes heldToTheBound;
    // MIDI_MAX_HELD_NOTES keys, spread over channels as in the 300-key case. It is exactly the
    // bound that 300 held keys exceed.
    for (int i = 0; i < int(MIDI_MAX_HELD_NOTES); i++) heldToTheBound += NoteOn(i == 0 ? 0 : 10, i / 128, i % 128);
    // A track holding only a tempo of 2 s a beat. In the format-1 case below it spreads the other
    // track's notes: 1,500 ticks at 1,000 a beat is 3 s, or 500 notes a second.
    const Bytes slow = Chunk("MTrk", Tempo(2'000'000) + kEnd);
    const struct {
        const char* name;
        Bytes bytes;
    } passed[] = {
        {"1,000 notes at once in a song of a second", Header(0, 1) + Track(Notes(1000, 0) + Delta(192) + kEnd.substr(1))},
        {"256 keys held", Header(0, 1) + Track(heldToTheBound + kEnd)},
        {"the fastest tempo allowed", Header(0, 1) + Track(Tempo(MIDI_MIN_TEMPO) + kNote + kEnd)},
        {"1,500 notes in 1.5 beats of 2 s", Header(1, 2, 1000) + slow + Track(Notes(1500, 1) + kEnd)},
        {"a key struck again while held", Header(0, 1) + Track(NoteOn(0, 0, 60) + Notes(900, 1) + kEnd)},
    };
    for (const auto& c : passed) {
        const MidiCheck r = Check(c.bytes);
        EXPECT_TRUE(r.ok) << c.name << ": " << r.why;
    }
}

// The song's measures, as played: its length follows the tempo map.
TEST(MidiCheck, TheSongIsMeasuredInTime) {
    const MidiCheck minimal = Check(kMinimal);  // a quarter note at 120 beats a minute
    ASSERT_TRUE(minimal.ok) << minimal.why;
    EXPECT_DOUBLE_EQ(minimal.summary.seconds, 0.5);
    EXPECT_EQ(minimal.summary.mostHeldNotes, 1u);
    // Two beats at 1 s, then a beat at 0.25 s; the tempo set in the first track.
    const Bytes tempi = Header(1, 2, 100) + Track(Tempo(1'000'000) + Delta(200) + Tempo(250'000).substr(1) + kEnd) +
                        Track(Delta(300) + kEnd.substr(1));
    const MidiCheck r = Check(tempi);
    ASSERT_TRUE(r.ok) << r.why;
    EXPECT_DOUBLE_EQ(r.summary.seconds, 2.25);
    EXPECT_EQ(r.summary.fastestTempo, 250'000u);

    const MidiCheck ours = Check(OurMusic());
    ASSERT_TRUE(ours.ok) << ours.why;
    // Depends on the shipped BGM.mid. Changing that file means changing this figure.
    EXPECT_NEAR(ours.summary.seconds, 85.7, 0.1);
    // The game's own music stays under a tenth of each bound, which leaves room for denser music.
    EXPECT_LE(ours.summary.mostNotesPerSecond, MIDI_MAX_NOTES_PER_SECOND / 10);
    EXPECT_LE(ours.summary.mostHeldNotes, MIDI_MAX_HELD_NOTES / 10);
}

TEST(MidiCheck, ReadingStopsJustPastTheSizeLimit) {
    char name[] = "/tmp/tolvenar-midi-XXXXXX";
    // mkdtemp creates a new directory by replacing the XXXXXX, so runs do not collide.
    const fs::path dir = mkdtemp(name);
    std::vector<uint8_t> bytes;
    std::string why;

    // A missing file is reported as a failure with a non-empty reason.
    EXPECT_FALSE(ReadMidiFile((dir / "none.mid").string(), bytes, why));
    EXPECT_NE(why, "");

    const fs::path small = dir / "small.mid";
    std::ofstream(small, std::ios::binary) << kMinimal;
    ASSERT_TRUE(ReadMidiFile(small.string(), bytes, why)) << why;
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), kMinimal);

    const fs::path huge = dir / "huge.mid";
    std::ofstream(huge, std::ios::binary) << kMinimal;
    // resize_file pads the file with zero bytes to three times the limit.
    fs::resize_file(huge, 3 * MIDI_MAX_FILE_SIZE);
    ASSERT_TRUE(ReadMidiFile(huge.string(), bytes, why)) << why;
    // Reading stops after one byte past the limit, which is enough for CheckMidi to tell the file
    // is too large without reading all of it.
    EXPECT_EQ(bytes.size(), MIDI_MAX_FILE_SIZE + 1);
    const MidiCheck r = CheckMidi(bytes.data(), bytes.size());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.why, "it is larger than 16 MB");

    // Removes the directory and everything in it.
    fs::remove_all(dir);
}

}  // namespace
