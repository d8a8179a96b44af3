# SPDX-License-Identifier: MIT
# Renders the music at build time, as the desktop would synthesise it:
# BGM.mid through FluidSynth with the TimGM6mb soundfont at the desktop's
# music gain, then Ogg Vorbis. music.json records the rendered length in
# frames, which is where the page loops it.
#   cmake -DFLUIDSYNTH=... -DOGGENC=... -DSOUNDFONT=... -DMIDI=... -DOUT_DIR=... -P render_music.cmake
# (tolvenar_render_music() in cmake/tolvenar_files.cmake runs it for every program.)
# SDL_mixer sets FluidSynth's gain to volume * 1.2 / 128; the desktop plays at 88.
set(gain 0.825)
set(wav "${OUT_DIR}/music.tmp.wav")
execute_process(COMMAND "${FLUIDSYNTH}" -ni -q -g ${gain} -r 44100 -T wav -F "${wav}" "${SOUNDFONT}" "${MIDI}"
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS "${wav}")
  message(FATAL_ERROR "FluidSynth could not render ${MIDI}: ${err}")
endif()
# A plain 44-byte header: RIFF, a 16-byte fmt chunk, then data (16-bit stereo).
file(READ "${wav}" header LIMIT 44 HEX)
string(SUBSTRING "${header}" 72 8 tag)
if(NOT tag STREQUAL "64617461")
  message(FATAL_ERROR "unexpected WAV layout from FluidSynth")
endif()
string(SUBSTRING "${header}" 80 8 le)
string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" be "${le}")
math(EXPR frames "0x${be} / 4")
execute_process(COMMAND "${OGGENC}" -Q -q 3 -o "${OUT_DIR}/music.ogg" "${wav}" RESULT_VARIABLE rc)
file(REMOVE "${wav}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "oggenc could not encode the music")
endif()
file(WRITE "${OUT_DIR}/music.json" "{\"frames\": ${frames}, \"rate\": 44100}\n")
