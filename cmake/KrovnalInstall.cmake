# Installation (cmake --install BUILD_TREE --prefix PREFIX, or scripts/install PREFIX): the
# converter and the mission generator in bin, the manual page in share/man/man1 and the README in
# share/doc/krovnal. The test programs are not installed.
include(GNUInstallDirs)

install(TARGETS krovnal krovnal_genmission RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/doc/krovnal.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
