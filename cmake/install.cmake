# What `cmake --install` puts under the prefix: the program, its manual page, its bash
# completion, verbit's own word list with its copyright notice beside it, and the README,
# CHANGELOG and LICENSE as documentation. The word list is built into the program as its default
# dictionary too; the file is installed for -F, for checking its sum, and for other programs.
install(TARGETS verbit RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${PROJECT_SOURCE_DIR}/man/verbit.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/completion/verbit.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME verbit)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/data/words ${PROJECT_SOURCE_DIR}/data/words.copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/verbit)
