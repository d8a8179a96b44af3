// SPDX-License-Identifier: MIT
#include "midi_check.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace {

uint32_t Be32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

std::string Hex(unsigned v) {
    char s[8];
    std::snprintf(s, sizeof s, "0x%02X", v);
    return s;
}

constexpr const char* PAST_THE_END = "an event runs past the end of the track";

// A variable-length number: at most four bytes, the last without its top bit.
// Returns null or what is wrong.
const char* ReadNumber(const uint8_t*& p, const uint8_t* end, uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; i++) {
        if (p >= end) return PAST_THE_END;
        const uint8_t b = *p++;
        value = value << 7 | (b & 0x7F);
        if ((b & 0x80) == 0) return nullptr;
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

// One event of a track, as read.
struct Event {
    uint32_t delta;
    uint8_t status;  // a channel status, 0xF0 or 0xF7 (system exclusive), or 0xFF (meta)
    uint8_t data1;   // channel data, or the meta event's type
    uint8_t data2;
    uint32_t length;  // of a system exclusive or meta event's data
    const uint8_t* data;
};

// Reads the event at `p`, its delta time first, and moves past it; `running`
// is the running status, 0 when none is in effect. Returns "" or what is
// wrong. Every file is read through this twice, so it builds no strings
// unless the file is bad.
std::string ReadEvent(const uint8_t*& p, const uint8_t* end, uint8_t& running, Event& e) {
    const char* wrong = ReadNumber(p, end, e.delta);
    if (wrong != nullptr) return wrong;
    if (p >= end) return PAST_THE_END;
    uint8_t status = *p;
    if (status < 0x80) {
        if (running == 0) return "a data byte comes with no status before it";
        status = running;
    } else {
        p++;
    }
    e.status = status;
    if (status < 0xF0) {
        running = status;
        const bool twoBytes = (status & 0xF0) != 0xC0 && (status & 0xF0) != 0xD0;
        if (end - p < (twoBytes ? 2 : 1)) return PAST_THE_END;
        e.data1 = p[0];
        e.data2 = twoBytes ? p[1] : 0;
        if (e.data1 >= 0x80) return "a channel event has a data byte of " + Hex(e.data1);
        if (e.data2 >= 0x80) return "a channel event has a data byte of " + Hex(e.data2);
        p += twoBytes ? 2 : 1;
        return std::string();
    }
    // System exclusive and meta events cancel running status.
    running = 0;
    if (status == 0xFF) {
        if (p >= end) return PAST_THE_END;
        e.data1 = *p++;
    } else if (status != 0xF0 && status != 0xF7) {
        return "status byte " + Hex(status) + " cannot appear in a MIDI file";
    }
    wrong = ReadNumber(p, end, e.length);
    if (wrong != nullptr) return wrong;
    if (e.length > static_cast<size_t>(end - p)) return PAST_THE_END;
    e.data = p;
    p += e.length;
    return std::string();
}

constexpr uint8_t META_END_OF_TRACK = 0x2F;
constexpr uint8_t META_TEMPO = 0x51;

// Walks one track's events up to its End-of-Track. Returns "" or what is wrong.
std::string CheckTrack(const uint8_t* p, const uint8_t* end, MidiSummary& summary) {
    uint8_t running = 0;
    uint64_t ticks = 0;
    Event e;
    while (p < end) {
        const std::string wrong = ReadEvent(p, end, running, e);
        if (!wrong.empty()) return wrong;
        ticks += e.delta;
        if (e.status == 0xF7) summary.hasEscapes = true;
        if (e.status != 0xFF) continue;
        for (const FixedMeta& m : kFixedMetas) {
            if (m.type == e.data1 && static_cast<int>(e.length) != m.length &&
                static_cast<int>(e.length) != m.alsoAllowed) {
                return "meta event " + Hex(e.data1) + " is " + std::to_string(e.length) + " bytes long, not " +
                       std::to_string(m.length);
            }
        }
        if (e.data1 == META_END_OF_TRACK) {
            // Whatever follows the End-of-Track inside the chunk is never read.
            if (ticks > summary.longestTrackTicks) {
                summary.longestTrackTicks = ticks > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(ticks);
            }
            return "";
        }
    }
    return "it has no End-of-Track event";
}

// A track being played: where it is and when its next event comes.
struct Cursor {
    const uint8_t* p;
    const uint8_t* end;
    uint8_t running;
    uint64_t tick;  // of the event at p
    Event next;
};

std::string Thousands(uint64_t v) {
    const std::string digits = std::to_string(v);
    std::string out;
    for (size_t i = 0; i < digits.size(); i++) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string Milliseconds(double seconds) {
    return std::to_string(static_cast<long long>(seconds * 1000)) + " ms";
}

// Counts events within the last second of song time, refusing past `limit`.
class Window {
public:
    explicit Window(uint32_t limit) : times_(limit + size_t{1}) {}
    // Adds an event at `seconds`; false once more than the limit fall within a second.
    bool Add(double seconds) {
        while (count_ > 0 && times_[first_] <= seconds - 1.0) {
            if (++first_ == times_.size()) first_ = 0;
            count_--;
        }
        size_t last = first_ + count_;
        if (last >= times_.size()) last -= times_.size();
        times_[last] = seconds;
        count_++;
        if (count_ > peak_) peak_ = static_cast<uint32_t>(count_);
        return count_ < times_.size();
    }
    uint32_t Peak() const { return peak_; }

private:
    std::vector<double> times_;
    size_t first_ = 0;
    size_t count_ = 0;
    uint32_t peak_ = 0;
};

// Plays the tracks together in song time (a tempo change in any track holds
// for all, as synthesisers play it), measuring what a synthesiser is asked
// to do. Returns "" or why the file asks more of it than music does.
std::string MeasureSong(const std::vector<std::pair<const uint8_t*, const uint8_t*>>& tracks, MidiSummary& s) {
    double microsPerTick = 0;  // with SMPTE timing, fixed by the division
    if (s.division & 0x8000) {
        const int framesPerSecond = -static_cast<int8_t>(s.division >> 8);
        const double rate = framesPerSecond == 29 ? 29.97 : framesPerSecond;
        microsPerTick = 1e6 / (rate * (s.division & 0xFF));
    } else {
        microsPerTick = 500000.0 / s.division;  // 120 beats a minute until told otherwise
    }
    const bool smpte = (s.division & 0x8000) != 0;

    std::vector<Cursor> cursors;
    cursors.reserve(tracks.size());
    // The tracks by the time of their next event, earliest (then first track) on top.
    std::vector<size_t> heap;
    const auto later = [&cursors](size_t a, size_t b) {
        return cursors[a].tick != cursors[b].tick ? cursors[a].tick > cursors[b].tick : a > b;
    };
    const auto advance = [&cursors](size_t i) {
        Cursor& c = cursors[i];
        if (!ReadEvent(c.p, c.end, c.running, c.next).empty()) return false;
        c.tick += c.next.delta;
        return true;
    };
    for (const auto& t : tracks) {
        cursors.push_back(Cursor{t.first, t.second, 0, 0, Event{}});
        if (advance(cursors.size() - 1)) heap.push_back(cursors.size() - 1);
    }
    std::make_heap(heap.begin(), heap.end(), later);

    Window notes(MIDI_MAX_NOTES_PER_SECOND);
    Window events(MIDI_MAX_EVENTS_PER_SECOND);
    bool held[16][128] = {};
    uint32_t holding = 0;
    uint64_t noteCount = 0;
    uint64_t eventCount = 0;
    uint64_t lastTick = 0;
    double now = 0;  // microseconds
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), later);
        const size_t i = heap.back();
        Cursor& c = cursors[i];
        const Event& e = c.next;
        now += static_cast<double>(c.tick - lastTick) * microsPerTick;
        lastTick = c.tick;
        const double seconds = now / 1e6;
        if (e.status == 0xFF && e.data1 == META_END_OF_TRACK) {
            heap.pop_back();
            if (seconds > s.seconds) s.seconds = seconds;
            continue;
        }
        if (e.status == 0xFF && e.data1 == META_TEMPO && e.length == 3) {
            const uint32_t tempo = static_cast<uint32_t>(e.data[0]) << 16 | static_cast<uint32_t>(e.data[1]) << 8 | e.data[2];
            if (s.fastestTempo == 0 || tempo < s.fastestTempo) s.fastestTempo = tempo;
            if (tempo < MIDI_MIN_TEMPO) {
                return "its tempo of " + Thousands(tempo) + " microseconds a beat is faster than music goes (" +
                       Thousands(MIDI_MIN_TEMPO) + " at the least)";
            }
            if (!smpte) microsPerTick = static_cast<double>(tempo) / s.division;
        }
        if (e.status != 0xFF) {
            eventCount++;
            if (!events.Add(seconds)) {
                return "it sends more than " + Thousands(MIDI_MAX_EVENTS_PER_SECOND) +
                       " events within a second of music";
            }
        }
        const uint8_t kind = e.status & 0xF0;
        const uint8_t channel = e.status & 0x0F;
        if (kind == 0x90 && e.data2 > 0) {
            noteCount++;
            if (!notes.Add(seconds)) {
                return "it starts more than " + Thousands(MIDI_MAX_NOTES_PER_SECOND) + " notes within a second";
            }
            // A key struck again while held sounds once.
            if (!held[channel][e.data1]) {
                held[channel][e.data1] = true;
                if (++holding > s.mostHeldNotes) s.mostHeldNotes = holding;
                if (holding > MIDI_MAX_HELD_NOTES) {
                    return "it holds more than " + Thousands(MIDI_MAX_HELD_NOTES) + " notes at once";
                }
            }
        } else if (kind == 0x80 || kind == 0x90) {
            if (held[channel][e.data1]) {
                held[channel][e.data1] = false;
                holding--;
            }
        } else if (kind == 0xB0 && (e.data1 == 120 || e.data1 == 123)) {  // all sound off, all notes off
            for (bool& h : held[channel]) {
                if (h) holding--;
                h = false;
            }
        }
        if (advance(i)) {
            std::push_heap(heap.begin(), heap.end(), later);
        } else {
            heap.pop_back();
        }
    }
    s.mostNotesPerSecond = notes.Peak();
    s.mostEventsPerSecond = events.Peak();
    // A song shorter than a second is looped: it plays that much more often,
    // and one that lasts no time over and over.
    if (s.seconds < 1.0) {
        const auto looped = [&s](uint64_t count) {
            if (count == 0) return 0.0;
            return s.seconds > 0 ? static_cast<double>(count) / s.seconds : 1e300;
        };
        const double loopedNotes = looped(noteCount);
        const double loopedEvents = looped(eventCount);
        if (loopedNotes > s.mostNotesPerSecond) s.mostNotesPerSecond = static_cast<uint32_t>(std::min(loopedNotes, 4e9));
        if (loopedEvents > s.mostEventsPerSecond) s.mostEventsPerSecond = static_cast<uint32_t>(std::min(loopedEvents, 4e9));
        if (loopedNotes > MIDI_MAX_NOTES_PER_SECOND) {
            return "played in a loop, it starts more than " + Thousands(MIDI_MAX_NOTES_PER_SECOND) +
                   " notes a second (" + Thousands(noteCount) + " in " + Milliseconds(s.seconds) + ")";
        }
        if (loopedEvents > MIDI_MAX_EVENTS_PER_SECOND) {
            return "played in a loop, it sends more than " + Thousands(MIDI_MAX_EVENTS_PER_SECOND) +
                   " events a second (" + Thousands(eventCount) + " in " + Milliseconds(s.seconds) + ")";
        }
    }
    return "";
}

MidiCheck Refuse(const MidiSummary& summary, std::string why) { return MidiCheck{false, std::move(why), summary}; }

}  // namespace

MidiCheck CheckMidi(const uint8_t* data, size_t size) {
    MidiSummary s{};
    if (size == 0) return Refuse(s, "the file is empty");
    if (size > MIDI_MAX_FILE_SIZE) return Refuse(s, "it is larger than 16 MB");
    if (size < 8 || std::memcmp(data, "MThd", 4) != 0) return Refuse(s, "it does not start with a MIDI header");
    s.headerLength = Be32(data + 4);
    if (s.headerLength < 6) return Refuse(s, "its header is too short");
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
        const int framesPerSecond = -static_cast<int8_t>(s.division >> 8);
        const bool knownRate =
            framesPerSecond == 24 || framesPerSecond == 25 || framesPerSecond == 29 || framesPerSecond == 30;
        if (!knownRate || (s.division & 0xFF) == 0) return Refuse(s, "its SMPTE time division is not valid");
    }

    int found = 0;
    std::vector<std::pair<const uint8_t*, const uint8_t*>> tracks;
    size_t pos = 8 + static_cast<size_t>(s.headerLength);
    while (pos < size) {
        if (size - pos < 8) return Refuse(s, "it ends in " + std::to_string(size - pos) + " stray bytes");
        const uint8_t* id = data + pos;
        for (int i = 0; i < 4; i++) {
            if (id[i] < 0x20 || id[i] > 0x7E) {
                return Refuse(s, "the chunk at byte " + std::to_string(pos) + " has no valid type");
            }
        }
        const uint32_t length = Be32(data + pos + 4);
        const bool isTrack = std::memcmp(id, "MTrk", 4) == 0;
        if (isTrack && ++found > s.tracks) {
            return Refuse(s, "it holds more tracks than the " + std::to_string(s.tracks) + " it declares");
        }
        if (length > size - pos - 8) {
            if (isTrack) return Refuse(s, "track " + std::to_string(found) + " runs past the end of the file");
            return Refuse(s, "the " + std::string(reinterpret_cast<const char*>(id), 4) + " chunk at byte " +
                                 std::to_string(pos) + " runs past the end of the file");
        }
        if (isTrack) {
            const std::string wrong = CheckTrack(data + pos + 8, data + pos + 8 + length, s);
            if (!wrong.empty()) return Refuse(s, "track " + std::to_string(found) + ": " + wrong);
            tracks.emplace_back(data + pos + 8, data + pos + 8 + length);
        }
        pos += 8 + static_cast<size_t>(length);
    }
    if (found < s.tracks) {
        return Refuse(s, "it declares " + std::to_string(s.tracks) + " tracks but holds " + std::to_string(found));
    }
    const std::string tooMuch = MeasureSong(tracks, s);
    if (!tooMuch.empty()) return Refuse(s, tooMuch);
    return MidiCheck{true, std::string(), s};
}

bool ReadMidiFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& why) {
    bytes.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        why = std::strerror(errno);
        return false;
    }
    // One byte past the limit is enough for the check to refuse the file.
    uint8_t buffer[1 << 16];
    size_t n = 0;
    while (bytes.size() <= MIDI_MAX_FILE_SIZE &&
           (n = std::fread(buffer, 1, std::min(sizeof buffer, MIDI_MAX_FILE_SIZE + 1 - bytes.size()), f)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        why = "read error";
        return false;
    }
    return true;
}
