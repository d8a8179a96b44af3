#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# The heap by what allocated it: reads heaptrack's flame-graph stacks (one
# "frame;frame;... BYTES" a line, as heaptrack_print -F writes them) and puts
# each stack in the first part whose names it holds, the more particular
# parts first; prints a table in MB. Used by memory.sh.
#
#   heap_parts.py STACKS
import re
import sys

PARTS = [
    ("fontconfig (configuration, font list, matching)", r"\bFc[A-Z]"),
    ("FreeType (the open face)", r"\bFT_"),
    # Before the game's own font: the soundfont loads through Mix_EachSoundFont.
    ("the synthesiser and its soundfont (a player's BGM.mid)", r"\bfluid_|SoundFont"),
    ("the game's font data, glyphs and texts", r"EnsureFont|Glyph|Rasteris|Text"),
    ("decoded pictures", r"Sprite|Bmp|Picture|Icon"),
    ("canvases (back buffer, scaled frame, the present)", r"Canvas|Present|Frame"),
    ("the music (the BGM.ogg stream, or the MIDI file)", r"Mix_LoadMUS|\bov_|vorbis|Music"),
    ("the audio device and its buffers", r"Mix_OpenAudio|SDL_OpenAudio|SDL_AudioInit|AudioThread|SDL_RunAudio"),
    ("sound effects (decoded waves)", r"Mix_LoadWAV|Sound"),
    ("SDL video and X11", r"SDL_CreateWindow|SDL_VideoInit|SDL_Init|\b_?X[A-Z][a-z]|_Xim|xcb_|Window"),
    ("libraries' own start (before main)", r"_dl_init|dl-init"),
    ("the rest (unnamed frames of SDL and the libraries)", r"."),
]


def part_of(stack):
    for part, pattern in PARTS:
        if re.search(pattern, stack):
            return part
    return PARTS[-1][0]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: heap_parts.py STACKS")
    totals = {part: 0 for part, _ in PARTS}
    for line in open(sys.argv[1]):
        stack, _, count = line.rstrip("\n").rpartition(" ")
        if count.isdigit():
            totals[part_of(stack)] += int(count)
    print("| part | heap MB |")
    print("|---|---|")
    for part, _ in PARTS:
        if totals[part] >= 1024:
            print(f"| {part} | {totals[part] / 1048576:.2f} |")
    print(f"| all | {sum(totals.values()) / 1048576:.2f} |")


if __name__ == "__main__":
    main()
