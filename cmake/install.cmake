# Where `cmake --install` puts the program, its manual page and its documents,
# and the TGZ and DEB packages that `cpack` makes of the same files.
include(GNUInstallDirs)

install(TARGETS pav pav-export RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES man/pav.1 man/pav-export.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md examples/sample.log DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES docs/pav-export-sample.png docs/pav-export-month.png
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

set(CPACK_PACKAGE_NAME pav)
set(CPACK_PACKAGE_VERSION 1.01)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "pav reads the log of a Binkley dial-up mailer once and \
writes pav.dat, the outbound call attempts folded into counted groups as 30-byte records, \
and PAV.DLY, a report framed with code page 437 box characters; pav-export turns \
pav.dat into CSV, JSON and a web page.")
set(CPACK_PACKAGE_CONTACT "pav maintainers <maintainers@pav.invalid>")
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The dependencies come from the binary itself where Debian's tool is there.
find_program(PAV_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(PAV_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 12)")
endif()
include(CPack)
