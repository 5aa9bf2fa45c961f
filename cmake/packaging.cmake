# The Debian packages, made by CPack from the install rules, one package per install component:
#
#   cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
#         -DVERBIT_PACKAGE_CONTACT="Your Name <you@example.org>"
#   cmake --build build-deb
#   (cd build-deb && cpack -G DEB)
#
# gives verbit (the program), libverbit1 (the shared library) and libverbit-dev (what building
# against it needs). The prefix /usr puts the library in Debian's multiarch folder
# (/usr/lib/x86_64-linux-gnu), where pkg-config and the linker look for it when cross-building too.
# The program links the library statically and needs no word-list package, so verbit depends on
# neither. Depends is computed by dpkg-shlibdeps from the shared libraries each package's binaries
# link; libverbit-dev depends on the libverbit1 of the same version. Before packing,
# cmake/deb-files.cmake gives the staged files the shape Debian wants: manual pages gzipped, a
# machine-readable copyright file and a Debian changelog in each package, libverbit.a stripped as
# Debian strips static libraries; after packing, cmake/deb-scripts.cmake drops the maintainer
# scripts CPack writes to run ldconfig, which libverbit1's ldconfig trigger does instead.

set(VERBIT_PACKAGE_CONTACT "The verbit authors" CACHE STRING
    "Maintainer field of the Debian package: a name and a mail address in angle brackets")

set(CPACK_PACKAGE_NAME verbit)
set(CPACK_PACKAGE_VENDOR "The verbit authors")
set(CPACK_PACKAGE_CONTACT "${VERBIT_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_COMPONENTS_ALL program)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME verbit)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION utils)
set(VERBIT_DEB_PROGRAM_SUMMARY "${PROJECT_DESCRIPTION}")
string(JOIN "\n" CPACK_DEBIAN_PROGRAM_DESCRIPTION
  "${VERBIT_DEB_PROGRAM_SUMMARY}"
  "verbit is a filter that turns any file of bytes into a cover text of"
  "dictionary words dressed as prose, with sentences, commas, paragraphs and"
  "filled lines, and turns such a text back into exactly the same bytes."
  "The dictionary is a word list, one word per line, or any body of prose;"
  "the package ships verbit's own frozen list of 72,514 English words, so"
  "that a text made on one machine decodes on any other."
  "verbit does no encryption and adds no checksum: pipe the data through gpg"
  "and gzip for those.")

if(TARGET verbit_shared)
  get_target_property(verbit_soversion verbit_shared SOVERSION)
  set(VERBIT_DEB_LIBRARY_PACKAGE libverbit${verbit_soversion})
  list(APPEND CPACK_COMPONENTS_ALL library development)
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME ${VERBIT_DEB_LIBRARY_PACKAGE})
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libverbit-dev)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
  set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS library)
  set(verbit_library_text
    "The verbit library turns any bytes into a cover text of dictionary words"
    "dressed as prose, and such a text back into exactly the same bytes, as the"
    "verbit program does: the same texts, the same messages. Its C interface"
    "streams in pieces of any size, loads word lists and prose from files or"
    "memory, carries verbit's own word list built in, and keeps no global state,"
    "so that encoders and decoders in several threads share one dictionary.")
  string(JOIN "\n" CPACK_DEBIAN_LIBRARY_DESCRIPTION
    "Library to encode bytes as dictionary words dressed as prose, and back"
    ${verbit_library_text}
    "This package holds the shared library.")
  string(JOIN "\n" CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
    "Development files for libverbit, the verbit library"
    ${verbit_library_text}
    "This package holds what building against the library needs: the header"
    "verbit.h, the static library, verbit.pc for pkg-config, the CMake package"
    "for find_package(verbit), and the manual page verbit(3).")

  # shlibs and symbols, so that packages built against libverbit1 depend on it; the symbols are
  # the functions verbit.h declares (a packaging test checks that the library exports exactly
  # these), each since this version, the first that has the library.
  # (Of the three, only libverbit1 holds a shared library: the link in libverbit-dev is no ELF file.)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${PROJECT_SOURCE_DIR}/include/verbit.h)
  file(STRINGS ${PROJECT_SOURCE_DIR}/include/verbit.h verbit_api_lines REGEX "^VERBIT_API ")
  set(verbit_symbols "libverbit.so.${verbit_soversion} ${VERBIT_DEB_LIBRARY_PACKAGE} #MINVER#\n"
                     "* Build-Depends-Package: libverbit-dev\n")
  foreach(line IN LISTS verbit_api_lines)
    if(line MATCHES "[ *](verbit_[a-z0-9_]+)\\(")
      string(APPEND verbit_symbols " ${CMAKE_MATCH_1}@Base ${PROJECT_VERSION}\n")
    endif()
  endforeach()
  set(verbit_control ${PROJECT_BINARY_DIR}/deb-control/${VERBIT_DEB_LIBRARY_PACKAGE})
  file(WRITE ${verbit_control}/symbols ${verbit_symbols})
  # ldconfig runs once, when dpkg is done, for every package that asks for it this way.
  file(WRITE ${verbit_control}/triggers "activate-noawait ldconfig\n")
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${verbit_control}/symbols ${verbit_control}/triggers)
endif()

# CPack would put the project's one-line description in front of each package's own.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack-options.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE}
     "if(CPACK_GENERATOR STREQUAL \"DEB\")\n  unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)\nendif()\n")

find_program(VERBIT_STRIP NAMES ${CMAKE_STRIP} strip DOC "strip, for the static library in libverbit-dev")
set(VERBIT_DEB_FILES ${PROJECT_BINARY_DIR}/deb-files.cmake)
configure_file(${PROJECT_SOURCE_DIR}/cmake/deb-files.cmake.in ${VERBIT_DEB_FILES} @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${VERBIT_DEB_FILES})
set(VERBIT_DEB_SCRIPTS ${PROJECT_BINARY_DIR}/deb-scripts.cmake)
configure_file(${PROJECT_SOURCE_DIR}/cmake/deb-scripts.cmake.in ${VERBIT_DEB_SCRIPTS} @ONLY)
set(CPACK_POST_BUILD_SCRIPTS ${VERBIT_DEB_SCRIPTS})

include(CPack)
