# What `cmake --install` puts under the prefix: the program with its manual page, bash completion,
# verbit's own word list and documentation; and the library: libverbit.so.1 with its links,
# libverbit.a, verbit.h, verbit.pc and the CMake package that `find_package(verbit)` reads.
# Each file belongs to one component, and each component is one Debian package (packaging.cmake):
#   program      verbit        bin/verbit, verbit(1), the completion, the word list, the documentation
#   library      libverbit1    libverbit.so.1.2.0 and its SONAME link libverbit.so.1
#   development  libverbit-dev verbit.h, the libverbit.so link, libverbit.a, verbit.pc, the CMake
#                              package, verbit(3)
# The word list is built into the program and the library as the default dictionary too; the file
# is installed for -F, for checking its sum, and for other programs.
set(VERBIT_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/verbit)

install(TARGETS verbit RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)

install(FILES ${PROJECT_SOURCE_DIR}/man/verbit.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
install(FILES ${PROJECT_SOURCE_DIR}/completion/verbit.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME verbit
        COMPONENT program)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT program)
install(FILES ${PROJECT_SOURCE_DIR}/data/words ${PROJECT_SOURCE_DIR}/data/words.copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/verbit
        COMPONENT program)

# The library. Builds without a shared library (the web page, Windows) install the static one alone.
set(verbit_library_targets)
if(TARGET verbit_shared)
  # Users name them verbit::shared and verbit::static, as inside this build.
  set_target_properties(verbit_shared PROPERTIES EXPORT_NAME shared)
  list(APPEND verbit_library_targets verbit_shared)
endif()
if(TARGET verbit_static)
  set_target_properties(verbit_static PROPERTIES EXPORT_NAME static)
  list(APPEND verbit_library_targets verbit_static)
endif()
if(NOT verbit_library_targets)
  return()
endif()

# A shared library is read, never run: 0644, as Debian wants it.
install(TARGETS ${verbit_library_targets} EXPORT verbitTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
          PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
          COMPONENT library
          NAMELINK_COMPONENT development
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(FILES ${PROJECT_SOURCE_DIR}/include/verbit.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
install(FILES ${PROJECT_SOURCE_DIR}/man/verbit.3 DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT development)

# Linking libverbit.a also needs the C++ runtime, which a C program's link leaves out: the C++
# compiler's own libraries, less those every C link has. verbit.pc names them for --static, and
# the CMake package for a project without C++.
set(VERBIT_CXX_RUNTIME)
foreach(library IN LISTS CMAKE_CXX_IMPLICIT_LINK_LIBRARIES)
  if(NOT library MATCHES "^(c|gcc|gcc_s|gcc_eh)$" AND NOT library IN_LIST VERBIT_CXX_RUNTIME)
    list(APPEND VERBIT_CXX_RUNTIME ${library})
  endif()
endforeach()
list(TRANSFORM VERBIT_CXX_RUNTIME PREPEND "-l" OUTPUT_VARIABLE VERBIT_PC_LIBS_PRIVATE)
list(JOIN VERBIT_PC_LIBS_PRIVATE " " VERBIT_PC_LIBS_PRIVATE)

# The CMake package: targets whose paths are found from where the files lie, so that a prefix can
# be moved; verbitConfig.cmake adds verbit::verbit.
include(CMakePackageConfigHelpers)
install(EXPORT verbitTargets NAMESPACE verbit:: DESTINATION ${VERBIT_CMAKE_PACKAGE_DIR} COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/verbitConfig.cmake.in
  ${PROJECT_BINARY_DIR}/cmake/verbitConfig.cmake
  INSTALL_DESTINATION ${VERBIT_CMAKE_PACKAGE_DIR})
# A program built against 1.x runs with any later 1.x: the SONAME changes with the major version.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/cmake/verbitConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/cmake/verbitConfig.cmake ${PROJECT_BINARY_DIR}/cmake/verbitConfigVersion.cmake
        DESTINATION ${VERBIT_CMAKE_PACKAGE_DIR}
        COMPONENT development)

# verbit.pc. The prefix in it is the one installed to, which `cmake --install --prefix` may change after
# configuring: the file is made at install time, in a folder of that prefix's own, so that two
# installs to two prefixes at once do not share it.
install(CODE "
  set(VERBIT_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  set(VERBIT_PC_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
  set(VERBIT_PC_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
  set(VERBIT_PC_VERSION \"${PROJECT_VERSION}\")
  set(VERBIT_PC_LIBS_PRIVATE \"${VERBIT_PC_LIBS_PRIVATE}\")
  string(MD5 verbit_pc_folder \"\${CMAKE_INSTALL_PREFIX}\")
  set(verbit_pc_folder \"${PROJECT_BINARY_DIR}/pkgconfig/\${verbit_pc_folder}\")
  configure_file(\"${PROJECT_SOURCE_DIR}/verbit.pc.in\" \"\${verbit_pc_folder}/verbit.pc\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\" TYPE FILE
       FILES \"\${verbit_pc_folder}/verbit.pc\")
" COMPONENT development)
