# SPDX-License-Identifier: MIT
# Files built into the programs, and the music rendered for them.

# tolvenar_embed(OUT FILE ID): OUT is a generated C++ file that holds FILE's
# bytes as `tolvenar_res_ID[]` and its size as `tolvenar_res_ID_size`.
function(tolvenar_embed out file id)
  add_custom_command(OUTPUT "${out}"
    COMMAND "${CMAKE_COMMAND}" "-DIN=${file}" "-DOUT=${out}" "-DID=${id}" -P "${PROJECT_SOURCE_DIR}/resources/embed.cmake"
    DEPENDS "${file}" "${PROJECT_SOURCE_DIR}/resources/embed.cmake"
    COMMENT "Embedding ${file}"
    VERBATIM)
endfunction()

# tolvenar_render_music(DIR RESULT): BGM.mid rendered at build time into
# DIR/music.ogg (and DIR/music.json, its length in frames, where a loop
# ends) by FluidSynth with TimGM6mb at the desktop's music volume. RESULT is
# the .ogg, or empty when the tools are missing.
function(tolvenar_render_music dir result)
  set(midi "${PROJECT_SOURCE_DIR}/resources/music/BGM.mid")
  find_program(FLUIDSYNTH fluidsynth)
  find_program(OGGENC oggenc)
  find_file(TIMGM6MB TimGM6mb.sf2 PATHS /usr/share/sounds/sf2 NO_CMAKE_FIND_ROOT_PATH)
  if(NOT (FLUIDSYNTH AND OGGENC AND TIMGM6MB AND EXISTS "${midi}"))
    set(${result} "" PARENT_SCOPE)
    return()
  endif()
  set(script "${PROJECT_SOURCE_DIR}/resources/render_music.cmake")
  add_custom_command(OUTPUT "${dir}/music.ogg" "${dir}/music.json"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${dir}"
    COMMAND "${CMAKE_COMMAND}" "-DFLUIDSYNTH=${FLUIDSYNTH}" "-DOGGENC=${OGGENC}" "-DSOUNDFONT=${TIMGM6MB}"
            "-DMIDI=${midi}" "-DOUT_DIR=${dir}" -P "${script}"
    DEPENDS "${midi}" "${script}"
    COMMENT "Rendering BGM.mid with FluidSynth and TimGM6mb"
    VERBATIM)
  set(${result} "${dir}/music.ogg" PARENT_SCOPE)
endfunction()
