// SPDX-License-Identifier: MIT
// Effect sounds and background music through SDL2_mixer. Without an audio
// device, music file or soundfont the game carries on silently, after one
// line on standard error saying why. Our own BGM.mid is streamed from its
// rendering (BGM.ogg, made at build time) when that is installed beside it
// and whole; any other is synthesised, and so is ours when its rendering
// is damaged. Reading the soundfont takes a good part of a
// second, so the music is loaded and started on a thread of its own and the
// first frame does not wait for it. The music file is checked before the
// synthesiser sees it, and stopping never waits long for the audio thread.
// Muted music is paused rather than turned down, so the synthesiser rests.
#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "desktop.h"
#include "music_files.h"
#include "resources.h"
#include "settings.h"

namespace {

constexpr int EFFECT_CHANNEL = 0;
// Headroom: the effects peak at -1 dBFS and the music near -8 dBFS, so at
// full volume a shot over a loud bar clips. These keep the sum below 0 dBFS
// and the effects well above the music.
constexpr int EFFECT_VOLUME = 100;  // of MIX_MAX_VOLUME (128)
constexpr int MUSIC_VOLUME = 88;
// The rendering was made at MUSIC_VOLUME already (SDL_mixer turns the music
// volume into the synthesiser's gain, and mixes its output at full volume).
constexpr int RENDERED_MUSIC_VOLUME = MIX_MAX_VOLUME;

// The player's choices: music and effects on or off, and the master volume
// in steps (settings.h). The loader thread reads musicOn once it has started
// the music.
std::atomic<bool> musicOn{true};
bool effectsOn = true;
std::atomic<int> volumeStep{VOLUME_STEPS};
// The music's level at full volume: the rendering carries the music's level
// already, the synthesiser is told it. Set by the loader thread.
std::atomic<int> musicLevel{MUSIC_VOLUME};

bool audioOpen = false;
Mix_Chunk* fire = nullptr;
Mix_Chunk* land = nullptr;
Mix_Music* music = nullptr;  // written by the loader, read after it has ended
SDL_Thread* loader = nullptr;
std::string musicPath;
std::vector<uint8_t> musicBytes;  // checked, and what the synthesiser reads
std::string renderingPath;        // streamed instead when not empty and whole
double musicSeconds = 0;          // the song's length, which its rendering must match
std::string soundFonts;           // for the synthesiser, ';' between them

// Stopping the mixer waits for the audio thread, which a synthesiser stuck
// in a loop never lets go. The score is saved before sound stops, so after
// this long the program leaves without waiting.
constexpr Uint32 STOP_GRACE_MS = 1500;
SDL_sem* stopped = nullptr;

Mix_Chunk* LoadWave(int id) {
    ResourceData res;
    if (!ResourceBytes(id, res)) {
        std::fprintf(stderr, "tolvenar: sound %d is missing from the program\n", id);
        return nullptr;
    }
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(res.data, static_cast<int>(res.size)), 1);
    if (chunk == nullptr) std::fprintf(stderr, "tolvenar: cannot read sound %d: %s\n", id, Mix_GetError());
    return chunk;
}

// ALSA writes several lines of its own to standard error when there is no
// sound card; SDL loads the same library later, so a silent error handler
// set here keeps the message down to our one line.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (alsa == nullptr) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set != nullptr) set(IgnoreAlsaError);
    // The library stays loaded for SDL to use.
}

// FluidSynth repeats its complaint on every block of audio it renders; the
// first error is worth a line, the rest would fill the disk.
std::atomic<bool> synthSpoke{false};

void OneSynthMessage(int level, const char* message, void*) {
    constexpr int FLUID_ERR = 1;  // FLUID_PANIC is 0; warnings, info and debug follow
    if (level > FLUID_ERR || synthSpoke.exchange(true)) return;
    std::fprintf(stderr, "tolvenar: music synthesiser: %s\n", message);
}

// SDL_mixer has loaded FluidSynth by now, if it has it at all.
void QuietSynthesiser() {
    using LogFunction = void (*)(int, const char*, void*);
    using SetLogFunction = LogFunction (*)(int, LogFunction, void*);
    void* set = nullptr;
    for (const char* name : {"libfluidsynth.so.3", "libfluidsynth.so.2"}) {
        void* lib = dlopen(name, RTLD_NOW | RTLD_NOLOAD);
        if (lib != nullptr && set == nullptr) set = dlsym(lib, "fluid_set_log_function");
    }
    if (set == nullptr) set = dlsym(RTLD_DEFAULT, "fluid_set_log_function");
    if (set == nullptr) return;
    const auto setLog = reinterpret_cast<SetLogFunction>(set);
    constexpr int LOG_LEVELS = 5;
    for (int level = 0; level < LOG_LEVELS; level++) setLog(level, OneSynthMessage, nullptr);
}

Mix_Music* Synthesise() {
    if (soundFonts.empty()) {
        std::fprintf(stderr, "tolvenar: no music: no General MIDI soundfont (install timgm6mb-soundfont)\n");
        return nullptr;
    }
    Mix_Init(MIX_INIT_MID);
    QuietSynthesiser();
    Mix_SetSoundFonts(soundFonts.c_str());
    SDL_RWops* bytes = SDL_RWFromConstMem(musicBytes.data(), static_cast<int>(musicBytes.size()));
    Mix_Music* m = bytes != nullptr ? Mix_LoadMUSType_RW(bytes, MUS_MID, 1) : nullptr;
    if (m == nullptr) std::fprintf(stderr, "tolvenar: no music: cannot play %s: %s\n", musicPath.c_str(), Mix_GetError());
    return m;
}

// Even steps of the dial sound even: the level goes with its square.
int Scaled(int level) {
    return level * volumeStep * volumeStep / (VOLUME_STEPS * VOLUME_STEPS);
}

// Our own music from its rendering, when that is whole and playable; null
// after one line saying why not.
Mix_Music* LoadRendering() {
    const std::string unfit = WhyRenderingUnfit(renderingPath, musicSeconds);
    if (!unfit.empty()) {
        std::fprintf(stderr, "tolvenar: cannot play %s (%s); synthesising %s instead\n", renderingPath.c_str(),
                     unfit.c_str(), musicPath.c_str());
        return nullptr;
    }
    Mix_Music* m = Mix_LoadMUS(renderingPath.c_str());
    if (m == nullptr) {
        std::fprintf(stderr, "tolvenar: cannot play %s (%s); synthesising %s instead\n", renderingPath.c_str(),
                     Mix_GetError(), musicPath.c_str());
    }
    return m;
}

int LoadAndPlayMusic(void*) {
    Mix_Music* m = renderingPath.empty() ? nullptr : LoadRendering();
    if (m != nullptr) {
        musicLevel = RENDERED_MUSIC_VOLUME;
        Mix_VolumeMusic(Scaled(musicLevel));
        if (Mix_PlayMusic(m, -1) != 0) {
            std::fprintf(stderr, "tolvenar: cannot play %s (%s); synthesising %s instead\n", renderingPath.c_str(),
                         Mix_GetError(), musicPath.c_str());
            Mix_FreeMusic(m);
            m = nullptr;
            musicLevel = MUSIC_VOLUME;
        }
    }
    if (m == nullptr) {
        m = Synthesise();
        if (m == nullptr) return 1;
        Mix_VolumeMusic(Scaled(musicLevel));
        if (Mix_PlayMusic(m, -1) != 0) {
            std::fprintf(stderr, "tolvenar: no music: cannot play %s: %s\n", musicPath.c_str(), Mix_GetError());
            Mix_FreeMusic(m);
            return 1;
        }
    }
    music = m;
    // Muted while it loaded: whichever of this and SoundSetMusic() comes
    // second finds the music playing and pauses it.
    if (!musicOn) Mix_PauseMusic();
    return 0;
}

void ApplyVolume() {
    Mix_Volume(EFFECT_CHANNEL, Scaled(EFFECT_VOLUME));
    Mix_VolumeMusic(Scaled(musicLevel));
}

int LeaveIfNotStopped(void*) {
    if (SDL_SemWaitTimeout(stopped, STOP_GRACE_MS) == 0) return 0;
    std::fprintf(stderr, "tolvenar: the sound did not stop within %.1f s; leaving without it\n",
                 STOP_GRACE_MS / 1000.0);
    std::_Exit(0);
}

void StopSound() {
    if (loader != nullptr) SDL_WaitThread(loader, nullptr);
    loader = nullptr;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music != nullptr) Mix_FreeMusic(music);
    if (fire != nullptr) Mix_FreeChunk(fire);
    if (land != nullptr) Mix_FreeChunk(land);
    music = nullptr;
    fire = land = nullptr;
    musicBytes.clear();
    Mix_CloseAudio();
}

}  // namespace

void SoundInit() {
    QuietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "tolvenar: no sound or music: %s\n", SDL_GetError());
        return;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        std::fprintf(stderr, "tolvenar: no sound or music: no audio device (%s)\n", Mix_GetError());
        return;
    }
    audioOpen = true;
    // One effect channel: a new effect takes it over and cuts the old one off.
    Mix_AllocateChannels(1);
    ApplyVolume();
    fire = LoadWave(WAVE_FIRE);
    land = LoadWave(WAVE_LAND);
}

void SoundPlayEffect(int waveId) {
    if (!effectsOn) return;
    Mix_Chunk* chunk = waveId == WAVE_FIRE ? fire : waveId == WAVE_LAND ? land : nullptr;
    if (chunk != nullptr) Mix_PlayChannel(EFFECT_CHANNEL, chunk, 0);
}

int SoundStartMusic() {
    if (!audioOpen) return 1;  // already told at start-up
    const std::vector<std::string> folders = MusicFolders();
    const std::string path = FindInFolders(folders, MUSIC_FILE_NAME);
    if (path.empty()) {
        std::string where;
        for (const std::string& folder : folders) where += (where.empty() ? "" : ", ") + folder;
        std::fprintf(stderr, "tolvenar: no music: %s is in none of %s\n", MUSIC_FILE_NAME, where.c_str());
        return 1;
    }
    std::string why;
    if (!ReadMidiFile(path, musicBytes, why)) {
        std::fprintf(stderr, "tolvenar: no music: cannot read %s: %s\n", path.c_str(), why.c_str());
        return 1;
    }
    const MidiCheck check = CheckMidi(musicBytes.data(), musicBytes.size());
    const char* refusal = check.ok ? WhySynthesiserRefuses(check.summary) : check.why.c_str();
    if (refusal != nullptr) {
        std::fprintf(stderr, "tolvenar: no music: %s is not a playable MIDI file (%s)\n", path.c_str(), refusal);
        musicBytes.clear();
        return 1;
    }
    renderingPath = RenderingFor(path, musicBytes);
    musicSeconds = check.summary.seconds;
    soundFonts = ExistingSoundFonts(SoundFontCandidates());
    if (renderingPath.empty() && soundFonts.empty()) {
        std::fprintf(stderr, "tolvenar: no music: no General MIDI soundfont (install timgm6mb-soundfont)\n");
        return 1;
    }
    musicPath = path;
    loader = SDL_CreateThread(LoadAndPlayMusic, "music", nullptr);
    if (loader == nullptr) return LoadAndPlayMusic(nullptr);
    return 0;
}

void SoundSetMusic(bool on) {
    musicOn = on;
    if (!audioOpen) return;
    if (on) {
        Mix_ResumeMusic();
    } else {
        Mix_PauseMusic();
    }
}

void SoundSetEffects(bool on) {
    effectsOn = on;
    if (audioOpen && !on) Mix_HaltChannel(EFFECT_CHANNEL);
}

void SoundSetVolume(int step) {
    volumeStep = step < 0 ? 0 : step > VOLUME_STEPS ? VOLUME_STEPS : step;
    if (audioOpen) ApplyVolume();
}

bool SoundAvailable() {
    return audioOpen;
}

bool SoundMusicOn() {
    return musicOn;
}

bool SoundEffectsOn() {
    return effectsOn;
}

void SoundShutdown() {
    if (!audioOpen) return;
    stopped = SDL_CreateSemaphore(0);
    SDL_Thread* watchdog =
        stopped != nullptr ? SDL_CreateThread(LeaveIfNotStopped, "sound watchdog", nullptr) : nullptr;
    StopSound();
    if (watchdog != nullptr) {
        SDL_SemPost(stopped);
        SDL_WaitThread(watchdog, nullptr);
    }
    if (stopped != nullptr) SDL_DestroySemaphore(stopped);
    stopped = nullptr;
    audioOpen = false;
}
