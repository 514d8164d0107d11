# What `cmake --install` puts in place for Windows, and the ZIP archive that
# `cpack -G ZIP` makes of it: both programs, the README, LICENSE and NEWS, the
# sample log and the example nodelist, and the manual pages as web pages (mandoc -Thtml), all in one
# folder, pav-VERSION-windows-x86_64, which runs where it is unpacked.
install(TARGETS pav pav-export RUNTIME DESTINATION .)
install(FILES README.md LICENSE NEWS examples/sample.log examples/NODELIST.359 DESTINATION .)

# Windows has no man; the pages are web pages there. mandoc is Debian's
# package of that name (groff's web output needs the whole of groff).
find_program(PAV_MANDOC mandoc)
if(PAV_MANDOC)
  set(pav_man_pages)
  foreach(page pav.1 pav-export.1)
    set(html ${PROJECT_BINARY_DIR}/man/${page}.html)
    add_custom_command(OUTPUT ${html}
      COMMAND ${CMAKE_COMMAND} -DPAGE=${PROJECT_SOURCE_DIR}/man/${page} -DOUTPUT=${html}
              -DVERSION=${PROJECT_VERSION} -DMANDOC=${PAV_MANDOC}
              -P ${PROJECT_SOURCE_DIR}/cmake/man_page.cmake
      DEPENDS man/${page} cmake/man_page.cmake
      COMMENT "Making the manual page ${page} a web page")
    list(APPEND pav_man_pages ${html})
  endforeach()
  add_custom_target(pav_documents ALL DEPENDS ${pav_man_pages})
  install(FILES ${pav_man_pages} DESTINATION .)
else()
  message(WARNING "mandoc not found: the Windows package will lack the manual pages")
endif()

set(CPACK_PACKAGE_NAME pav)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_STRIP_FILES ON)
include(CPack)
