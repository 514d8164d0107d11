# Where `cmake --install` puts the programs, their manual pages, shell
# completions and documents, and the TGZ and DEB packages that `cpack` makes
# of the same files.
include(GNUInstallDirs)

# A Windows build installs and packages its own way.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/install_windows.cmake)
  return()
endif()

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
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/doc)
add_custom_command(OUTPUT ${pav_changelog}
  COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/NEWS > ${pav_changelog}
  DEPENDS NEWS
  COMMENT "Compressing the change log")
add_custom_target(pav_documents ALL DEPENDS ${pav_man_pages} ${pav_changelog})
install(FILES ${pav_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The README with the images it shows, at the same place relative to it, and
# the licence in Debian's machine-readable copyright format, as the source
# package keeps it.
install(FILES README.md examples/sample.log examples/NODELIST.359 debian/copyright ${pav_changelog}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES docs/pav-export-sample.png docs/pav-export-month.png docs/pav-export-nodelist.png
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
# The maintainer, section and description are the Debian source package's,
# read from debian/control: the .deb that CPack makes and the one that
# dpkg-buildpackage makes say the same. CPack begins each line of the extended
# description with a blank and turns an empty line into the paragraph mark
# " .", so the field goes over as the plain lines.
file(READ ${PROJECT_SOURCE_DIR}/debian/control pav_control)
foreach(field Maintainer Section)
  if(NOT pav_control MATCHES "\n${field}: ([^\n]+)")
    message(FATAL_ERROR "debian/control has no ${field} field")
  endif()
  set(pav_control_${field} "${CMAKE_MATCH_1}")
endforeach()
if(NOT pav_control MATCHES "\nDescription: ([^\n]+)\n(( [^\n]*\n)+)")
  message(FATAL_ERROR "debian/control has no extended Description")
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_MATCH_1}")
string(REPLACE "\n .\n" "\n\n" pav_description "${CMAKE_MATCH_2}")
string(REGEX REPLACE "(^|\n) " "\\1" pav_description "${pav_description}")
string(STRIP "${pav_description}" CPACK_PACKAGE_DESCRIPTION)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_CONTACT "${pav_control_Maintainer}")
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION "${pav_control_Section}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The dependencies come from the binary itself where Debian's tool is there.
find_program(PAV_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(PAV_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(pav_depends "libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 12)")
  # The libraries of the compressed formats found (cmake/compression.cmake).
  foreach(entry IN LISTS PAV_DECODER_LIBRARIES)
    pav_decoder_library_fields("${entry}" library)
    if(PAV_${library_name}_FOUND)
      string(APPEND pav_depends ", ${library_package}")
    endif()
  endforeach()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${pav_depends}")
endif()
include(CPack)
