# Where `cmake --install` puts the programs, their manual pages, shell
# completions and documents, and the TGZ and DEB packages that `cpack` makes
# of the same files.
include(GNUInstallDirs)

install(TARGETS pav pav-export RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (cpack, `cmake --install --strip`) also drops the
# compilers' notes in .comment, as Debian's own packages do.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program pav pav-export)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
        RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR \"strip of \${program} failed\")
      endif()
    endforeach()
  endif()")

# The manual pages, with the version in their headers, compressed.
set(pav_man_pages)
foreach(page pav.1 pav-export.1)
  set(compressed ${PROJECT_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -DPAGE=${PROJECT_SOURCE_DIR}/man/${page} -DOUTPUT=${compressed}
            -DVERSION=${PROJECT_VERSION} -P ${PROJECT_SOURCE_DIR}/cmake/man_page.cmake
    DEPENDS man/${page} cmake/man_page.cmake
    COMMENT "Compressing the manual page ${page}")
  list(APPEND pav_man_pages ${compressed})
endforeach()

# The change log, compressed the same way, under the name Debian's tools read
# for a package that is its own upstream.
set(pav_changelog ${PROJECT_BINARY_DIR}/doc/changelog.gz)
add_custom_command(OUTPUT ${pav_changelog}
  COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/NEWS > ${pav_changelog}
  DEPENDS NEWS
  COMMENT "Compressing the change log")
add_custom_target(pav_documents ALL DEPENDS ${pav_man_pages} ${pav_changelog})
install(FILES ${pav_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The licence in Debian's machine-readable copyright format.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE pav_license)
string(FIND "${pav_license}" "Permission is hereby granted" pav_grant_start)
string(SUBSTRING "${pav_license}" ${pav_grant_start} -1 pav_grant)
string(STRIP "${pav_grant}" pav_grant)
string(REPLACE "\n\n" "\n.\n" pav_grant "${pav_grant}")
string(REPLACE "\n" "\n " pav_grant "${pav_grant}")
file(WRITE ${PROJECT_BINARY_DIR}/doc/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: pav

Files: *
Copyright: 2026 the pav authors
License: MIT
 ${pav_grant}
")

# The README with the image it shows, at the same place relative to it.
install(FILES README.md examples/sample.log ${PROJECT_BINARY_DIR}/doc/copyright ${pav_changelog}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES docs/pav-export-sample.png docs/pav-export-month.png
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

# Shell completion, where each shell looks for it.
install(FILES completion/pav.bash RENAME pav
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES completion/pav-export.bash RENAME pav-export
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES completion/_pav completion/_pav-export
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES completion/pav.fish completion/pav-export.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)

# The .deb passes `lintian --pedantic` without a single tag, informational
# ones included (tests/packaging/lintian_test.sh): no tag is left to explain.
set(CPACK_PACKAGE_NAME pav)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# The extended description as `apt show` prints it: CPack begins each line
# with a blank and turns the empty line into the paragraph mark " .".
set(CPACK_PACKAGE_DESCRIPTION "pav reads the log of a Binkley dial-up mailer once, finds every outbound
call attempt and its outcome, and writes two files: pav.dat, the attempts
folded into counted groups as fixed 30-byte records, and PAV.DLY, a
report per node and day framed with code page 437 box characters.

pav-export turns pav.dat into CSV, JSON or a self-contained web page.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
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
  set(pav_depends "libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 12)")
  # The libraries of the compressed formats found (cmake/compression.cmake).
  foreach(library ISAL:libisal2 ZLIB:zlib1g LZMA:liblzma5 ZSTD:libzstd1)
    string(REPLACE ":" ";" library ${library})
    list(GET library 0 name)
    list(GET library 1 package)
    if(PAV_${name}_FOUND)
      string(APPEND pav_depends ", ${package}")
    endif()
  endforeach()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${pav_depends}")
endif()
include(CPack)
