// SPDX-License-Identifier: MIT
#include "music_files.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

#include "system.h"

#if TOLVENAR_OWN_MUSIC
extern const unsigned char tolvenar_res_own_music[];
extern const size_t tolvenar_res_own_music_size;
#endif

namespace {

bool IsFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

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
    const size_t slash = midiPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : midiPath.substr(0, slash);
    const std::string rendering = folder + "/" + MUSIC_RENDERING_NAME;
    return IsFile(rendering) ? rendering : std::string();
}

std::vector<std::string> MusicFolders() {
    std::vector<std::string> folders{"."};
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
        add(std::filesystem::path(own + "/" + TOLVENAR_DATA_DIR_FROM_PROGRAM).lexically_normal().string());
    }
    add(TOLVENAR_DATA_DIR);
    return folders;
}

std::string FindInFolders(const std::vector<std::string>& folders, const char* name) {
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
    if (summary.headerLength != 6) return "its header is longer than the synthesiser reads";
    if (summary.division & 0x8000) return "it is timed in SMPTE frames, which the synthesiser cannot play";
    if (summary.tracks > 128) return "it has more than 128 tracks, the most the synthesiser plays";
    if (summary.hasEscapes) return "it holds F7 escape events, which the synthesiser cannot read";
    if (summary.longestTrackTicks == 0) return "its song lasts no time";
    return nullptr;
}
