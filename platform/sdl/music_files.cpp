// SPDX-License-Identifier: MIT
#include "music_files.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

#include "system.h"

#if TOLVENAR_OWN_MUSIC
// The bytes of the game's own BGM.mid, built into the program; IsOwnMusic compares a file with
// them.
extern const unsigned char tolvenar_res_own_music[];
extern const size_t tolvenar_res_own_music_size;
#endif

namespace {

// stat follows links, so a link to a regular file counts; folders and missing paths do not.
bool IsFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Ogg's page checksum: CRC-32 with the polynomial 0x04C11DB7, not reflected,
// starting from 0.
uint32_t OggCrc(uint32_t crc, const uint8_t* p, size_t n) {
    // The table is filled once, on the first call; entry i is i in the top byte run through eight
    // shift-and-xor steps.
    static uint32_t table[256];
    static const bool made = [] {
        for (uint32_t i = 0; i < 256; i++) {
            uint32_t r = i << 24;
            for (int b = 0; b < 8; b++) r = r & 0x80000000u ? r << 1 ^ 0x04C11DB7u : r << 1;
            table[i] = r;
        }
        return true;
    }();
    (void)made;
    // Each byte is xored with the top byte of the running CRC to pick the entry, and the CRC
    // shifts left by a byte.
    for (size_t i = 0; i < n; i++) crc = crc << 8 ^ table[(crc >> 24 ^ p[i]) & 0xFF];
    return crc;
}

// Little-endian: bytes 01 02 03 04 give 0x04030201.
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", s);
    return text;
}

// A rendering sounds on past its song's end while the last notes die away:
// FluidSynth gives ours 7 s, a single short note 3 s.
constexpr double RENDERING_MAX_TAIL = 30.0;
constexpr double RENDERING_SHORT_BY = 0.1;  // rounding of the song's own length

}  // namespace

std::string WhyRenderingUnfit(const std::string& path, double songSeconds) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return std::strerror(errno);
    constexpr size_t HEADER = 27;
    // Room for the largest page: the 27-byte header, up to 255 lacing values and at most 255 bytes
    // per segment.
    std::vector<uint8_t> page(HEADER + 255 + 255 * 255);
    uint64_t at = 0;  // the page's offset in the file
    uint32_t pages = 0;
    uint32_t serial = 0;
    uint32_t rate = 0;
    uint64_t granule = 0;
    bool ended = false;
    std::string why;
    for (;;) {
        const size_t got = std::fread(page.data(), 1, HEADER, f);
        // Nothing read and no error is a clean end of file between pages; the checks after the
        // loop decide.
        if (got == 0 && !std::ferror(f)) break;
        if (got < HEADER) {
            why = std::ferror(f)  ? std::string("read error")
                  : pages == 0    ? "it is not an Ogg file"
                                  : "it is cut off at byte " + std::to_string(at + got);
            break;
        }
        // Every page starts with the capture pattern OggS and stream structure version 0.
        if (std::memcmp(page.data(), "OggS", 4) != 0 || page[4] != 0) {
            why = pages == 0 ? "it is not an Ogg file" : "it is damaged at byte " + std::to_string(at);
            break;
        }
        // A page after one flagged end of stream is refused.
        if (ended) {
            why = "it goes on past the end of its stream, at byte " + std::to_string(at);
            break;
        }
        const uint8_t flags = page[5];
        const uint8_t segments = page[26];
        size_t body = 0;
        // The body length is the sum of the lacing values: 255, 255, 10 gives 520 bytes; the body
        // is read only once the table is whole.
        size_t have = std::fread(page.data() + HEADER, 1, segments, f);
        for (size_t i = 0; i < have; i++) body += page[HEADER + i];
        if (have == segments) have += std::fread(page.data() + HEADER + segments, 1, body, f);
        const size_t length = HEADER + segments + body;
        if (have < segments + body) {
            why = std::ferror(f) ? std::string("read error") : "it is cut off at byte " + std::to_string(at + HEADER + have);
            break;
        }
        const uint32_t stored = Le32(page.data() + 22);
        // The checksum covers the page with its own four bytes zeroed, so they are cleared before
        // it is computed.
        std::memset(page.data() + 22, 0, 4);
        if (OggCrc(0, page.data(), length) != stored) {
            why = "it is damaged in the page at byte " + std::to_string(at);
            break;
        }
        const uint32_t sequence = Le32(page.data() + 18);
        if (pages == 0) {
            // The first page opens the stream with the Vorbis identification header.
            serial = Le32(page.data() + 14);
            const uint8_t* packet = page.data() + HEADER + segments;
            // Flag 0x02 marks the beginning of the stream; the identification packet is at least
            // 30 bytes and opens with type 1 and "vorbis".
            if ((flags & 0x02) == 0 || body < 30 || std::memcmp(packet, "\x01vorbis", 7) != 0) {
                why = "it is not Ogg Vorbis";
                break;
            }
            // The sample rate sits 12 bytes into that packet, after the signature, the version and
            // the channel count; it divides the granule later.
            rate = Le32(packet + 12);
            if (rate == 0) {
                why = "its sample rate is 0";
                break;
            }
        } else if (Le32(page.data() + 14) != serial) {
            why = "it holds more than one stream";
            break;
        } else if (sequence != pages) {
            why = "pages are missing before byte " + std::to_string(at);
            break;
        }
        uint64_t g = 0;
        // The granule position: eight little-endian bytes at offset 6, for Vorbis the samples up
        // to the last packet ending on the page.
        for (int i = 7; i >= 0; i--) g = g << 8 | page[6 + i];
        if (g != ~uint64_t{0}) granule = g;  // all ones: no packet ends on this page
        ended = (flags & 0x04) != 0;
        pages++;
        at += length;
    }
    std::fclose(f);
    if (!why.empty()) return why;
    if (pages == 0) return "the file is empty";
    if (!ended) return "it is cut off at byte " + std::to_string(at) + ", before the end of its stream";
    // Granule 8,820,000 at 44,100 Hz gives 200 s.
    const double seconds = static_cast<double>(granule) / rate;
    // A song of 180 s accepts 179.9 s to 210 s.
    if (seconds < songSeconds - RENDERING_SHORT_BY || seconds > songSeconds + RENDERING_MAX_TAIL) {
        return "it lasts " + Seconds(seconds) + ", its music " + Seconds(songSeconds);
    }
    return std::string();
}

bool IsOwnMusic(const std::vector<uint8_t>& bytes) {
#if TOLVENAR_OWN_MUSIC
    return bytes.size() == tolvenar_res_own_music_size &&
           std::memcmp(bytes.data(), tolvenar_res_own_music, bytes.size()) == 0;
#else
    (void)bytes;
    return false;
#endif
}

std::string RenderingFor(const std::string& midiPath, const std::vector<uint8_t>& bytes) {
    if (!IsOwnMusic(bytes)) return std::string();
    // The rendering is looked for beside the MIDI file: "BGM.mid" alone gives "./BGM.ogg".
    const size_t slash = midiPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : midiPath.substr(0, slash);
    const std::string rendering = folder + "/" + MUSIC_RENDERING_NAME;
    return IsFile(rendering) ? rendering : std::string();
}

std::vector<std::string> MusicFolders() {
    std::vector<std::string> folders{"."};
    // Folders are kept in the order first added; a later duplicate, compared as written, is
    // dropped.
    const auto add = [&folders](const std::string& folder) {
        for (const std::string& f : folders) {
            if (f == folder) return;
        }
        folders.push_back(folder);
    };
    // The program's folder is a real path (the link /proc/self/exe points
    // to), so ".." can be resolved by hand: the installed tree moves as one
    // wherever the prefix is.
    const std::string own = ProgramFolder();
    if (!own.empty()) {
        add(own);
        // lexically_normal folds ".." away without touching the disk: /usr/bin with
        // ../share/tolvenar becomes /usr/share/tolvenar.
        add(std::filesystem::path(own + "/" + TOLVENAR_DATA_DIR_FROM_PROGRAM).lexically_normal().string());
    }
    add(TOLVENAR_DATA_DIR);
    return folders;
}

std::string FindInFolders(const std::vector<std::string>& folders, const char* name) {
    // The first folder holding the file wins, so the current folder shadows installed ones.
    for (const std::string& folder : folders) {
        const std::string path = folder + "/" + name;
        if (IsFile(path)) return path;
    }
    return std::string();
}

std::string ExistingSoundFonts(const std::vector<std::string>& candidates) {
    std::string list;
    std::vector<std::string> seen;
    for (const std::string& path : candidates) {
        if (!IsFile(path)) continue;
        // Debian's default-GM is often a link to TimGM6mb: load that file once.
        char real[PATH_MAX];
        // Duplicates are told by resolved path, or the path as given when it cannot be resolved;
        // the list keeps paths as given.
        const std::string same = realpath(path.c_str(), real) != nullptr ? real : path;
        bool again = false;
        for (const std::string& s : seen) again = again || s == same;
        if (again) continue;
        seen.push_back(same);
        if (!list.empty()) list += ';';
        list += path;
    }
    return list;
}

std::vector<std::string> SoundFontCandidates() {
    return {"/usr/share/sounds/sf3/default-GM.sf3", "/usr/share/sounds/sf2/TimGM6mb.sf2"};
}

const char* WhySynthesiserRefuses(const MidiSummary& summary) {
    // Checked in order, the first that applies reported: header length not 6, division's top bit,
    // over 128 tracks, F7 escapes, zero-tick song.
    if (summary.headerLength != 6) return "its header is longer than the synthesiser reads";
    if (summary.division & 0x8000) return "it is timed in SMPTE frames, which the synthesiser cannot play";
    if (summary.tracks > 128) return "it has more than 128 tracks, the most the synthesiser plays";
    if (summary.hasEscapes) return "it holds F7 escape events, which the synthesiser cannot read";
    if (summary.longestTrackTicks == 0) return "its song lasts no time";
    return nullptr;
}
