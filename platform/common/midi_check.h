// SPDX-License-Identifier: MIT
// Whether a file is a Standard MIDI File that can be read from end to end.
// Synthesisers handed a damaged file can spin forever on it, so the music is
// checked here, on the bytes that will be played, before any of them sees it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// No music of ours comes near this; a larger file is refused unread.
constexpr size_t MIDI_MAX_FILE_SIZE = 16u << 20;

// What a sound file says about itself; each backend decides what its own
// synthesiser can play from this.
struct MidiSummary {
    uint32_t headerLength;  // 6 in every file written to date
    int format;             // 0, 1 or 2
    int tracks;
    uint16_t division;      // ticks per quarter note, or SMPTE timing when the top bit is set
    uint32_t longestTrackTicks;  // the song's length in ticks
    bool hasEscapes;        // holds F7 (escape) events
};

struct MidiCheck {
    bool ok;
    std::string why;  // when not ok, e.g. "track 2 runs past the end of the file"
    MidiSummary summary;
};

// Checks the structure: the header, exactly the declared tracks, and every
// event of every track up to its End-of-Track. Chunks of other types are
// skipped; every byte of the file must belong to a chunk.
MidiCheck CheckMidi(const uint8_t* data, size_t size);

// Reads `path` into `bytes`, but never more than one byte past
// MIDI_MAX_FILE_SIZE, enough for CheckMidi to refuse a larger file. False,
// with the system's reason in `why`, when the file cannot be read.
bool ReadMidiFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& why);
