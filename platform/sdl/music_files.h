// SPDX-License-Identifier: MIT
// Where the music and the soundfont are looked for.
#pragma once

#include <string>
#include <vector>

#include "midi_check.h"

constexpr const char* MUSIC_FILE_NAME = "BGM.mid";
// Our own BGM.mid rendered at build time, installed beside it.
constexpr const char* MUSIC_RENDERING_NAME = "BGM.ogg";

// The folders searched for the music, in order: the current folder, the
// program's own folder, the data folder at its place relative to the program
// in the installed tree (../share/tolvenar), the data folder of the prefix
// the program was built for. Each folder once.
std::vector<std::string> MusicFolders();

// The first folder in `folders` holding `name`, joined with it; empty if none.
std::string FindInFolders(const std::vector<std::string>& folders, const char* name);

// The soundfonts among `candidates` that exist, joined with ';' in the given
// order (FluidSynth uses the last one that loads), each file once however
// many links lead to it; empty if none exists.
std::string ExistingSoundFonts(const std::vector<std::string>& candidates);

// The General MIDI soundfonts tried: Debian's default-GM, then TimGM6mb.
std::vector<std::string> SoundFontCandidates();

// Why FluidSynth, which renders the music, cannot play a file that passed the
// check, or nullptr when it can. Asked to loop a file it cannot load, or a
// song that lasts no time, it tries again forever inside the audio thread.
const char* WhySynthesiserRefuses(const MidiSummary& summary);

// Why the rendering at `path` cannot stand in for a song that lasts
// `songSeconds`, or "" when it can. The whole file is read, not decoded: it
// must be one Ogg Vorbis stream whose every page is there, in order and
// undamaged, up to the last, and it must last as long as the song and its
// last notes' sounding out (a rendering runs a few seconds past the song).
std::string WhyRenderingUnfit(const std::string& path, double songSeconds);

// True when `bytes` are those of the game's own BGM.mid, byte for byte.
bool IsOwnMusic(const std::vector<uint8_t>& bytes);

// What to stream in place of synthesising the MIDI file at `midiPath`,
// whose bytes are `bytes`: the rendering in the same folder when the file is
// our own music and the rendering is there; empty otherwise (a player's own
// BGM.mid is always synthesised).
std::string RenderingFor(const std::string& midiPath, const std::vector<uint8_t>& bytes);
