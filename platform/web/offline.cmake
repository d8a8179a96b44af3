# SPDX-License-Identifier: MIT
# Writes the service worker (sw.js) of the page in SITE from its template
# SW, with the list of FILES (comma-separated, in SITE) and a version made from
# their contents: any change of the build changes the worker.
#   cmake -DSITE=... -DSW=... -DFILES=... -P offline.cmake
cmake_minimum_required(VERSION 3.20)
string(REPLACE "," ";" FILES "${FILES}")
set(all "")
set(list "")
foreach(f IN LISTS FILES)
  file(SHA256 "${SITE}/${f}" h)
  string(APPEND all "${f}:${h}\n")
  if(list)
    string(APPEND list ", ")
  endif()
  string(APPEND list "'${f}'")
endforeach()
string(SHA256 version "${all}")
string(SUBSTRING "${version}" 0 16 version)
file(READ "${SW}" text)
string(REPLACE "@VERSION@" "${version}" text "${text}")
string(REPLACE "@FILES@" "${list}" text "${text}")
file(WRITE "${SITE}/sw.js.new" "${text}")
file(COPY_FILE "${SITE}/sw.js.new" "${SITE}/sw.js" ONLY_IF_DIFFERENT)
file(REMOVE "${SITE}/sw.js.new")
