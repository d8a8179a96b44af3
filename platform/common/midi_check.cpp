// SPDX-License-Identifier: MIT
#include "midi_check.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// Reads the four bytes at `p` as one big-endian number, the byte order the MIDI file format uses
// for chunk lengths; the caller must make sure four bytes are there.
uint32_t Be32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// Reads two big-endian bytes; the caller checks first that they lie inside the file.
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// Callers pass only byte values, so the text, such as "0x9A", always fits the buffer.
std::string Hex(unsigned v) {
    char s[8];
    std::snprintf(s, sizeof s, "0x%02X", v);
    return s;
}

// A variable-length number: at most four bytes, the last without its top bit.
// Returns "" or what is wrong.
std::string ReadNumber(const uint8_t*& p, const uint8_t* end, uint32_t& value) {
    // Seven bits come from each byte, so the bytes 0x81 0x00 give 1 << 7 | 0 = 128, and four bytes
    // give at most 28 bits. `p` is left just past the last byte read, so the caller goes on from
    // there.
    value = 0;
    for (int i = 0; i < 4; i++) {
        if (p >= end) return "an event runs past the end of the track";
        const uint8_t b = *p++;
        value = value << 7 | (b & 0x7F);
        if ((b & 0x80) == 0) return "";
    }
    return "a number is longer than 4 bytes";
}

// The meta events whose length the format fixes.
struct FixedMeta {
    uint8_t type;
    int length;
    int alsoAllowed;  // -1: no other length
};
constexpr FixedMeta kFixedMetas[] = {
    {0x00, 2, 0},   // sequence number (0 bytes: the track's own number)
    {0x20, 1, -1},  // channel prefix
    {0x2F, 0, -1},  // end of track
    {0x51, 3, -1},  // tempo
    {0x54, 5, -1},  // SMPTE offset
    {0x58, 4, -1},  // time signature
    {0x59, 2, -1},  // key signature
};

// Walks one track's events up to its End-of-Track. Returns "" or what is wrong.
std::string CheckTrack(const uint8_t* p, const uint8_t* end, MidiSummary& summary) {
    // Running status lets a channel event leave out its status byte and reuse the previous one;
    // this holds that status.
    uint8_t running = 0;  // the last channel status, 0 when none is in effect
    uint64_t ticks = 0;
    while (p < end) {
        uint32_t delta = 0;
        std::string wrong = ReadNumber(p, end, delta);
        if (!wrong.empty()) return wrong;
        ticks += delta;
        if (p >= end) return "an event runs past the end of the track";
        uint8_t status = *p;
        // A byte below 0x80 is data, so the status is the running one and `p` stays put, leaving
        // that byte to be read as the event's first data byte.
        if (status < 0x80) {
            if (running == 0) return "a data byte comes with no status before it";
            status = running;
        } else {
            p++;
        }
        if (status < 0xF0) {
            running = status;
            // Channel events in the C0 and D0 ranges carry one data byte; all other channel events
            // carry two.
            const int dataBytes = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
            for (int i = 0; i < dataBytes; i++) {
                if (p >= end) return "an event runs past the end of the track";
                if (*p >= 0x80) return "a channel event has a data byte of " + Hex(*p);
                p++;
            }
            continue;
        }
        // System exclusive and meta events cancel running status.
        running = 0;
        if (status == 0xF0 || status == 0xF7) {
            if (status == 0xF7) summary.hasEscapes = true;
            uint32_t length = 0;
            wrong = ReadNumber(p, end, length);
            if (!wrong.empty()) return wrong;
            // The length is checked against the bytes left before skipping, so `p` never moves
            // past `end`.
            if (length > static_cast<size_t>(end - p)) return "an event runs past the end of the track";
            p += length;
            continue;
        }
        if (status != 0xFF) return "status byte " + Hex(status) + " cannot appear in a MIDI file";
        if (p >= end) return "an event runs past the end of the track";
        const uint8_t type = *p++;
        uint32_t length = 0;
        wrong = ReadNumber(p, end, length);
        if (!wrong.empty()) return wrong;
        if (length > static_cast<size_t>(end - p)) return "an event runs past the end of the track";
        for (const FixedMeta& m : kFixedMetas) {
            // A meta type listed in kFixedMetas must have its fixed length or its second allowed
            // length; types not listed may have any length.
            if (m.type == type && static_cast<int>(length) != m.length && static_cast<int>(length) != m.alsoAllowed) {
                return "meta event " + Hex(type) + " is " + std::to_string(length) + " bytes long, not " +
                       std::to_string(m.length);
            }
        }
        p += length;
        if (type == 0x2F) {
            // Whatever follows the End-of-Track inside the chunk is never read.
            if (ticks > summary.longestTrackTicks) {
                // The tick total is kept in 64 bits while summing, then capped to the summary's 32
                // bits, so a track longer than that reports UINT32_MAX.
                summary.longestTrackTicks = ticks > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(ticks);
            }
            return "";
        }
    }
    return "it has no End-of-Track event";
}

// The refusal carries the summary as filled in so far, so the caller still sees the header fields
// read before the fault.
MidiCheck Refuse(const MidiSummary& summary, std::string why) { return MidiCheck{false, std::move(why), summary}; }

}  // namespace

MidiCheck CheckMidi(const uint8_t* data, size_t size) {
    // Zeroed, so a refusal before the header is read reports zeros and no escapes.
    MidiSummary s{};
    if (size == 0) return Refuse(s, "the file is empty");
    if (size > MIDI_MAX_FILE_SIZE) return Refuse(s, "it is larger than 16 MB");
    if (size < 8 || std::memcmp(data, "MThd", 4) != 0) return Refuse(s, "it does not start with a MIDI header");
    s.headerLength = Be32(data + 4);
    if (s.headerLength < 6) return Refuse(s, "its header is too short");
    // `size` is at least 8 here, so the subtraction cannot wrap; a header of at least 6 bytes
    // inside the file makes bytes 8 to 13 readable below.
    if (s.headerLength > size - 8) return Refuse(s, "its header runs past the end of the file");
    s.format = Be16(data + 8);
    s.tracks = Be16(data + 10);
    s.division = Be16(data + 12);
    if (s.format > 2) return Refuse(s, "format " + std::to_string(s.format) + " is not a MIDI file format");
    if (s.tracks == 0) return Refuse(s, "it declares no tracks");
    if (s.format == 0 && s.tracks != 1) {
        return Refuse(s, "a format-0 file has one track, this one declares " + std::to_string(s.tracks));
    }
    if (s.division == 0) return Refuse(s, "its time division is 0");
    if (s.division & 0x8000) {
        // With the top bit set, the high byte is a negative frame rate in two's complement: 0xE7
        // reads as -25 and gives 25 frames per second. The low byte, ticks per frame, must not be
        // 0.
        const int framesPerSecond = -static_cast<int8_t>(s.division >> 8);
        const bool knownRate =
            framesPerSecond == 24 || framesPerSecond == 25 || framesPerSecond == 29 || framesPerSecond == 30;
        if (!knownRate || (s.division & 0xFF) == 0) return Refuse(s, "its SMPTE time division is not valid");
    }

    int found = 0;
    // Header bytes past the six read above are skipped, since chunks start after the declared
    // header length.
    size_t pos = 8 + static_cast<size_t>(s.headerLength);
    while (pos < size) {
        // At least 8 bytes are needed for a chunk's type and length, so fewer left over mean a
        // fault, not a chunk.
        if (size - pos < 8) return Refuse(s, "it ends in " + std::to_string(size - pos) + " stray bytes");
        const uint8_t* id = data + pos;
        for (int i = 0; i < 4; i++) {
            if (id[i] < 0x20 || id[i] > 0x7E) {
                return Refuse(s, "the chunk at byte " + std::to_string(pos) + " has no valid type");
            }
        }
        const uint32_t length = Be32(data + pos + 4);
        const bool isTrack = std::memcmp(id, "MTrk", 4) == 0;
        // Tracks are counted as they are met, so an extra one is refused even before its length is
        // checked.
        if (isTrack && ++found > s.tracks) {
            return Refuse(s, "it holds more tracks than the " + std::to_string(s.tracks) + " it declares");
        }
        // `size - pos` is at least 8 here, so this compares without wrapping.
        if (length > size - pos - 8) {
            if (isTrack) return Refuse(s, "track " + std::to_string(found) + " runs past the end of the file");
            return Refuse(s, "the " + std::string(reinterpret_cast<const char*>(id), 4) + " chunk at byte " +
                                 std::to_string(pos) + " runs past the end of the file");
        }
        if (isTrack) {
            const std::string wrong = CheckTrack(data + pos + 8, data + pos + 8 + length, s);
            if (!wrong.empty()) return Refuse(s, "track " + std::to_string(found) + ": " + wrong);
        }
        pos += 8 + static_cast<size_t>(length);
    }
    // Too few tracks is only known once every chunk has been walked.
    if (found < s.tracks) {
        return Refuse(s, "it declares " + std::to_string(s.tracks) + " tracks but holds " + std::to_string(found));
    }
    return MidiCheck{true, std::string(), s};
}

bool ReadMidiFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& why) {
    bytes.clear();
    // Binary mode, so the bytes read are the bytes on disk on every system.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        why = std::strerror(errno);
        return false;
    }
    // One byte past the limit is enough for the check to refuse the file.
    uint8_t buffer[1 << 16];
    size_t n = 0;
    // Each read asks for no more than what is left up to one byte past the limit, so `bytes` stops
    // at MIDI_MAX_FILE_SIZE + 1 and a larger file is never read whole.
    while (bytes.size() <= MIDI_MAX_FILE_SIZE &&
           (n = std::fread(buffer, 1, std::min(sizeof buffer, MIDI_MAX_FILE_SIZE + 1 - bytes.size()), f)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    // The end of the file also ends the loop, so only the error flag tells a failed read from a
    // finished one.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        why = "read error";
        return false;
    }
    return true;
}
