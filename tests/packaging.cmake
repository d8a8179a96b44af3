# SPDX-License-Identifier: MIT
# Installing and shipping: the desktop entry and the metainfo validated, the
# Debian package built and its programs run from an unpacked tree, an install
# into a temporary prefix taken away again by the uninstall target. The
# package is made from the release build only: a sanitizer build would list
# the sanitizer runtimes among its dependencies.
if(TARGET tolvenar AND NOT TOLVENAR_SANITIZE)
  add_test(NAME packaging
    COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/packaging/run.sh" "${PROJECT_BINARY_DIR}" "${PROJECT_VERSION}")
  set_tests_properties(packaging PROPERTIES LABELS "packaging;e2e" TIMEOUT 300)
endif()
