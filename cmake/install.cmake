# What `cmake --install` puts under the prefix: the program, its manual page, its bash
# completion, verbit's own word list with its copyright notice beside it, and the README,
# CHANGELOG and LICENSE as documentation.
#
# The manual page in man/ names the default dictionary /usr/dict/words; the installed copy names
# the one this build was configured with (VERBIT_DEFAULT_DICTIONARY), as `verbit -U` does.

install(TARGETS verbit RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(VERBIT_MAN_PAGE ${PROJECT_BINARY_DIR}/man/verbit.1)
file(READ ${PROJECT_SOURCE_DIR}/man/verbit.1 verbit_man_text)
string(REPLACE "/usr/dict/words" "${VERBIT_DEFAULT_DICTIONARY}" verbit_man_text "${verbit_man_text}")
set(verbit_man_old "")
if(EXISTS ${VERBIT_MAN_PAGE})
  file(READ ${VERBIT_MAN_PAGE} verbit_man_old)
endif()
if(NOT verbit_man_old STREQUAL verbit_man_text)
  file(WRITE ${VERBIT_MAN_PAGE} "${verbit_man_text}")
endif()
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/man/verbit.1)
unset(verbit_man_text)
unset(verbit_man_old)

install(FILES ${VERBIT_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/completion/verbit.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME verbit)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/data/words ${PROJECT_SOURCE_DIR}/data/words.copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/verbit)
