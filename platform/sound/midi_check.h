// SPDX-License-Identifier: MIT
// Whether a file is a Standard MIDI File that can be read from end to end,
// and asks no more of a synthesiser than music does. Synthesisers handed a
// damaged file can spin forever on it, and one made to start notes by the
// million keeps the synthesiser busy all the time, so the music is checked
// here, on the bytes that will be played, before any of them sees it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// No music of ours comes near this; a larger file is refused unread.
constexpr size_t MIDI_MAX_FILE_SIZE = 16u << 20;

// What music asks of a synthesiser, with wide margins. Our BGM.mid and 41
// General MIDI songs of other games (OpenTTD's OpenMSX, Planet Blupi) peak
// at a tempo of 300,000 microseconds a beat, 114 notes and 416 events
// started within a second and 33 notes held at once.
// No tempo faster than this many microseconds a beat (6,000 beats a minute):
constexpr uint32_t MIDI_MIN_TEMPO = 10000;
// no more notes started within any one second,
constexpr uint32_t MIDI_MAX_NOTES_PER_SECOND = 1000;
// nor events of any kind (notes, their ends, controllers, bends, system exclusive),
constexpr uint32_t MIDI_MAX_EVENTS_PER_SECOND = 10000;
// and no more notes held at once (of 16 channels × 128 keys) than a
// synthesiser has voices.
constexpr uint32_t MIDI_MAX_HELD_NOTES = 256;

// What a sound file says about itself; each backend decides what its own
// synthesiser can play from this.
struct MidiSummary {
    uint32_t headerLength;  // 6 in every file written to date
    int format;             // 0, 1 or 2
    int tracks;
    uint16_t division;      // ticks per quarter note, or SMPTE timing when the top bit is set
    uint32_t longestTrackTicks;  // the song's length in ticks
    bool hasEscapes;        // holds F7 (escape) events
    // Measured as the tracks play together; each stops at its bound above.
    double seconds;                // the song's length
    uint32_t fastestTempo;         // microseconds a beat; 0 when the file sets none
    uint32_t mostNotesPerSecond;   // notes started within one second (a song under a second counts as looped)
    uint32_t mostEventsPerSecond;  // likewise, channel and system exclusive events
    uint32_t mostHeldNotes;        // notes held at once
};

struct MidiCheck {
    bool ok;
    std::string why;  // when not ok, e.g. "track 2 runs past the end of the file"
    MidiSummary summary;
};

// Checks the structure: the header, exactly the declared tracks, and every
// event of every track up to its End-of-Track. Chunks of other types are
// skipped; every byte of the file must belong to a chunk. Then plays the
// tracks through in song time, against the bounds above.
MidiCheck CheckMidi(const uint8_t* data, size_t size);

// Reads `path` into `bytes`, but never more than one byte past
// MIDI_MAX_FILE_SIZE, enough for CheckMidi to refuse a larger file. False,
// with the system's reason in `why`, when the file cannot be read.
bool ReadMidiFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& why);
