# The Debian package, made by CPack from the install rules:
#
#   cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release \
#         -DVERBIT_DEFAULT_DICTIONARY=/usr/share/verbit/words \
#         -DVERBIT_PACKAGE_CONTACT="Your Name <you@example.org>"
#   cmake --build build-deb
#   (cd build-deb && cpack -G DEB)
#
# The package defaults to the word list it ships, so it needs no word-list package. Depends is
# computed by dpkg-shlibdeps from the shared libraries the binary links. Before packing,
# cmake/deb-files.cmake gives the staged files the shape Debian wants: the manual page gzipped,
# a machine-readable copyright file, a Debian changelog.

set(VERBIT_PACKAGE_CONTACT "The verbit authors" CACHE STRING
    "Maintainer field of the Debian package: a name and a mail address in angle brackets")

set(CPACK_PACKAGE_NAME verbit)
set(CPACK_PACKAGE_VENDOR "The verbit authors")
set(CPACK_PACKAGE_CONTACT "${VERBIT_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "verbit is a filter that turns any file of bytes into a cover text of"
  "dictionary words dressed as prose, with sentences, commas, paragraphs and"
  "filled lines, and turns such a text back into exactly the same bytes."
  "The dictionary is a word list, one word per line, or any body of prose;"
  "the package ships verbit's own frozen list of 72,514 English words, so"
  "that a text made on one machine decodes on any other."
  "verbit does no encryption and adds no checksum: pipe the data through gpg"
  "and gzip for those.")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(VERBIT_DEB_FILES ${PROJECT_BINARY_DIR}/deb-files.cmake)
configure_file(${PROJECT_SOURCE_DIR}/cmake/deb-files.cmake.in ${VERBIT_DEB_FILES} @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${VERBIT_DEB_FILES})

# Checked when cpack runs: a Debian package should default to the word list it ships.
set(VERBIT_CPACK_OPTIONS ${PROJECT_BINARY_DIR}/CPackOptions.cmake)
file(WRITE ${VERBIT_CPACK_OPTIONS}
"if(CPACK_GENERATOR STREQUAL \"DEB\" AND NOT \"${VERBIT_DEFAULT_DICTIONARY}\" STREQUAL \"/usr/share/verbit/words\")
  message(WARNING \"verbit: this build's default dictionary is ${VERBIT_DEFAULT_DICTIONARY}; \"
                  \"configure with -DVERBIT_DEFAULT_DICTIONARY=/usr/share/verbit/words for Debian.\")
endif()
")
set(CPACK_PROJECT_CONFIG_FILE ${VERBIT_CPACK_OPTIONS})

include(CPack)
