// SPDX-License-Identifier: MIT
// Sound: the two effects played from the program's own WAVE resources, and
// the music, BGM.mid, played by the system's MIDI sequencer and started again
// each time it ends. Without a sound device, a MIDI device or the file the
// game plays silently, and says so once.
#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <string>
#include <vector>

#include "midi_check.h"
#include "system.h"
#include "backend.h"
#include "wide.h"

namespace {

constexpr const char* kMusicFile = "BGM.mid";

bool effects = false;
MCIDEVICEID music = 0;
HWND musicWindow = nullptr;

bool IsFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The current folder first, as the game always looked there, then beside
// the program, where the package puts it. A full path, so that MCI does not
// look on its own.
std::wstring FindMusic() {
    std::wstring here(MAX_PATH, L'\0');
    const DWORD n = GetFullPathNameW(Widen(kMusicFile).c_str(), static_cast<DWORD>(here.size()), here.data(), nullptr);
    if (n > 0 && n < here.size()) {
        here.resize(n);
        if (IsFile(here)) return here;
    }
    const std::string folder = ProgramFolder();
    if (!folder.empty()) {
        const std::wstring beside = Widen(folder + "\\" + kMusicFile);
        if (IsFile(beside)) return beside;
    }
    return std::wstring();
}

std::string MciMessage(MCIERROR error) {
    wchar_t text[256] = {};
    if (!mciGetErrorStringW(error, text, static_cast<UINT>(std::size(text)))) return "MCI error " + std::to_string(error);
    return Narrow(text);
}

// The file's bytes through the W functions (a folder of any name), at most
// one byte past the limit, which is enough for the check to refuse it.
bool ReadMusic(const std::string& path, std::vector<uint8_t>& bytes, std::string& why) {
    bool missing = false;
    FILE* f = OpenForReading(path, &missing, &why);
    if (f == nullptr) {
        if (missing) why = "the file went away";
        return false;
    }
    bytes.clear();
    unsigned char buf[64 * 1024];
    size_t n;
    while (bytes.size() <= MIDI_MAX_FILE_SIZE && (n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        bytes.insert(bytes.end(), buf, buf + n);
    }
    const bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) why = "a read failed";
    return ok;
}

MCIERROR PlayFromStart() {
    MCI_SEEK_PARMS seek = {};
    mciSendCommandW(music, MCI_SEEK, MCI_SEEK_TO_START | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&seek));
    MCI_PLAY_PARMS play = {};
    play.dwCallback = reinterpret_cast<DWORD_PTR>(musicWindow);
    return mciSendCommandW(music, MCI_PLAY, MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&play));
}

}  // namespace

void SoundInit() {
    effects = waveOutGetNumDevs() > 0;
    if (!effects) Say("tolvenar: no sound device; the game plays without sound effects");
}

void PlayEffect(int waveId) {
    // A new sound cuts off the one playing, as PlaySound does by itself.
    if (effects) PlaySoundW(MAKEINTRESOURCEW(waveId), appInstance, SND_RESOURCE | SND_ASYNC);
}

int StartMidiMusic(HWND window) {
    musicWindow = window;
    const std::wstring path = FindMusic();
    if (path.empty()) {
        Say(std::string("tolvenar: no music: ") + kMusicFile + " is neither in the current folder nor beside the program");
        return MCIERR_FILE_NOT_FOUND;
    }
    // A damaged file can hang a synthesiser; the sequencer gets only one
    // that reads cleanly from end to end.
    const std::string name = Narrow(path);
    std::vector<uint8_t> bytes;
    std::string why;
    if (!ReadMusic(name, bytes, why)) {
        Say("tolvenar: no music: cannot read " + name + ": " + why);
        return MCIERR_FILE_READ;
    }
    const MidiCheck check = CheckMidi(bytes.data(), bytes.size());
    if (!check.ok) {
        Say("tolvenar: no music: " + name + " is not a playable MIDI file (" + check.why + ")");
        return MCIERR_INVALID_FILE;
    }
    if (midiOutGetNumDevs() == 0) {
        Say("tolvenar: no music: the system has no MIDI device");
        return MCIERR_DEVICE_NOT_INSTALLED;
    }
    MCI_OPEN_PARMSW open = {};
    open.lpstrDeviceType = L"sequencer";
    open.lpstrElementName = path.c_str();
    MCIERROR error = mciSendCommandW(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, reinterpret_cast<DWORD_PTR>(&open));
    if (error != 0) {
        Say("tolvenar: no music: cannot open " + name + " with the MIDI sequencer: " + MciMessage(error));
        return static_cast<int>(error);
    }
    music = open.wDeviceID;
    error = PlayFromStart();
    if (error != 0) {
        Say("tolvenar: no music: cannot play " + name + ": " + MciMessage(error));
        mciSendCommandW(music, MCI_CLOSE, 0, 0);
        music = 0;
        return static_cast<int>(error);
    }
    return 0;
}

void OnMusicNotify(WPARAM flags, LPARAM device) {
    // Only a piece that played to its end starts again; one that was stopped
    // or failed stays quiet.
    if (music == 0 || static_cast<MCIDEVICEID>(device) != music || flags != MCI_NOTIFY_SUCCESSFUL) return;
    if (PlayFromStart() != 0) {
        mciSendCommandW(music, MCI_CLOSE, 0, 0);
        music = 0;
    }
}
