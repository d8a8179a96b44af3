// SPDX-License-Identifier: MIT
// Sound: the two effects played from the program's own WAVE resources
// through a wave-out device of our own (PlaySound has no volume; a device
// has one), and the music, BGM.mid, played by the system's MIDI sequencer
// and started again each time it ends. The master volume sets the wave
// device's level and the MIDI devices' (where the system lets it: Wine's
// MIDI devices take no volume, so there only M and volume 0 quieten the
// music). Without a sound device, a MIDI device or the file the game plays
// silently, and says so once.
#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "midi_check.h"
#include "resources.h"
#include "settings.h"
#include "system.h"
#include "backend.h"
#include "wide.h"

namespace {

constexpr const char* kMusicFile = "BGM.mid";

bool effects = false;    // a device to play them on
bool effectsOn = true;   // the player's choice
bool musicOn = true;
int volumeStep = VOLUME_STEPS;
MCIDEVICEID music = 0;
bool musicPlaying = false;
HWND musicWindow = nullptr;

HWAVEOUT waveDevice = nullptr;
WAVEFORMATEX* waveFormat = nullptr;  // of the device as opened
WAVEHDR waveHeader = {};
bool headerPrepared = false;

// The level of a volume step, as the desktop's: the square of the step's
// share, which sounds even from step to step.
DWORD Level(int step) {
    const DWORD one = 0xFFFF * static_cast<DWORD>(step * step) / (VOLUME_STEPS * VOLUME_STEPS);
    return one | (one << 16);  // left and right
}

// The "fmt " and "data" chunks of a RIFF WAVE file in memory.
bool WaveParts(const ResourceData& file, WAVEFORMATEX** format, const unsigned char** data, DWORD* size) {
    const unsigned char* p = file.data;
    if (file.size < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) return false;
    *format = nullptr;
    *data = nullptr;
    size_t at = 12;
    while (at + 8 <= file.size) {
        DWORD length;
        std::memcpy(&length, p + at + 4, 4);
        if (length > file.size - at - 8) return false;
        if (std::memcmp(p + at, "fmt ", 4) == 0 && length >= 16) {
            *format = reinterpret_cast<WAVEFORMATEX*>(const_cast<unsigned char*>(p + at + 8));
        } else if (std::memcmp(p + at, "data", 4) == 0) {
            *data = p + at + 8;
            *size = length;
        }
        at += 8 + length + (length & 1);
    }
    return *format != nullptr && *data != nullptr;
}

void StopEffect() {
    if (waveDevice == nullptr) return;
    waveOutReset(waveDevice);
    if (headerPrepared) waveOutUnprepareHeader(waveDevice, &waveHeader, sizeof waveHeader);
    headerPrepared = false;
}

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
    if (!effects || !effectsOn || volumeStep == 0) return;
    ResourceData file;
    WAVEFORMATEX* format = nullptr;
    const unsigned char* data = nullptr;
    DWORD size = 0;
    if (!ResourceBytes(waveId, file) || !WaveParts(file, &format, &data, &size)) return;
    // A new sound cuts off the one playing; both effects share one format,
    // so the device opened for the first serves them all.
    StopEffect();
    if (waveDevice != nullptr && (format->nSamplesPerSec != waveFormat->nSamplesPerSec ||
                                  format->nChannels != waveFormat->nChannels ||
                                  format->wBitsPerSample != waveFormat->wBitsPerSample)) {
        waveOutClose(waveDevice);
        waveDevice = nullptr;
    }
    if (waveDevice == nullptr) {
        const MMRESULT r = waveOutOpen(&waveDevice, WAVE_MAPPER, format, 0, 0, CALLBACK_NULL);
        if (r != MMSYSERR_NOERROR) {
            waveDevice = nullptr;
            effects = false;
            Say("tolvenar: cannot open the sound device (error " + std::to_string(r) + "); the game plays without sound effects");
            return;
        }
        waveFormat = format;
        waveOutSetVolume(waveDevice, Level(volumeStep));
    }
    waveHeader = WAVEHDR{};
    waveHeader.lpData = reinterpret_cast<LPSTR>(const_cast<unsigned char*>(data));
    waveHeader.dwBufferLength = size;
    if (waveOutPrepareHeader(waveDevice, &waveHeader, sizeof waveHeader) != MMSYSERR_NOERROR) return;
    headerPrepared = true;
    waveOutWrite(waveDevice, &waveHeader, sizeof waveHeader);
}

void SoundClose() {
    StopEffect();
    if (waveDevice != nullptr) waveOutClose(waveDevice);
    waveDevice = nullptr;
    if (music != 0) mciSendCommandW(music, MCI_CLOSE, 0, 0);
    music = 0;
}

namespace {

void ApplyMusic() {
    if (music == 0) return;
    const bool play = musicOn && volumeStep > 0;
    if (play == musicPlaying) return;
    if (play) {
        MCI_PLAY_PARMS p = {};
        p.dwCallback = reinterpret_cast<DWORD_PTR>(musicWindow);
        mciSendCommandW(music, MCI_PLAY, MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&p));
    } else {
        MCI_GENERIC_PARMS p = {};
        if (mciSendCommandW(music, MCI_PAUSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&p)) != 0) {
            mciSendCommandW(music, MCI_STOP, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&p));  // it keeps its place too
        }
    }
    musicPlaying = play;
}

void ApplyMidiVolume() {
    static bool told = false;
    bool any = false;
    const UINT devices = midiOutGetNumDevs();
    for (UINT i = 0; i < devices; i++) {
        any = midiOutSetVolume(reinterpret_cast<HMIDIOUT>(static_cast<UINT_PTR>(i)), Level(volumeStep)) ==
                  MMSYSERR_NOERROR || any;
    }
    if (!any && devices > 0 && !told && music != 0) {
        told = true;
        Say("tolvenar: the MIDI device takes no volume: the music plays at its own level (M turns it off)");
    }
}

}  // namespace

bool SoundAvailable() {
    return effects || music != 0;
}

void SoundSetEffects(bool on) {
    effectsOn = on;
    if (!on) StopEffect();
}

void SoundSetMusic(bool on) {
    musicOn = on;
    ApplyMusic();
}

void SoundSetVolume(int step) {
    volumeStep = step < 0 ? 0 : step > VOLUME_STEPS ? VOLUME_STEPS : step;
    if (waveDevice != nullptr) waveOutSetVolume(waveDevice, Level(volumeStep));
    ApplyMidiVolume();
    ApplyMusic();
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
    ApplyMidiVolume();
    if (!musicOn || volumeStep == 0) return 0;  // opened, to start when turned on
    error = PlayFromStart();
    musicPlaying = error == 0;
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
    if (!musicPlaying) return;
    if (PlayFromStart() != 0) {
        mciSendCommandW(music, MCI_CLOSE, 0, 0);
        music = 0;
        musicPlaying = false;
    }
}
