# SPDX-License-Identifier: MIT
# Installing and shipping: the desktop entry and the metainfo validated, the
# Debian package built, checked with lintian and its programs run from an
# unpacked tree; the game built as ./run.sh builds it, in a tree of its own,
# installed into a temporary prefix and taken away again by the uninstall
# target, and installs that fail. The package is made from the release build
# only: a sanitizer build would list the sanitizer runtimes among its
# dependencies. Slow: the ./run.sh tree is a build of its own.
if(TARGET tolvenar AND NOT TOLVENAR_SANITIZE)
  add_test(NAME packaging
    COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/packaging/run.sh" "${PROJECT_BINARY_DIR}" "${PROJECT_VERSION}")
  set_tests_properties(packaging PROPERTIES LABELS "packaging;e2e;slow" TIMEOUT 1800)
endif()
