# The closing word of a configure that found fewer libraries than the build
# can use: one warning block that names every compressed format pav refuses,
# gzip inflated by zlib where ISA-L is missing, and the history when it is
# off, then the one apt-get line that installs what they need. A library the
# user switched off (PAV_WITH_<NAME>=OFF) is the user's choice and not named.
# A cross build looks for the board's own static libraries, which no
# apt-get line of this machine installs, so it says nothing here.
function(pav_warn_missing_libraries)
  if(CMAKE_CROSSCOMPILING)
    return()
  endif()
  set(lines "")
  set(packages "")
  set(read_formats "")
  set(wanted_formats "")
  foreach(entry IN LISTS PAV_DECODER_LIBRARIES)
    pav_decoder_library_fields("${entry}" library)
    if(PAV_${library_name}_FOUND)
      list(APPEND read_formats ${library_format})
    elseif(PAV_WITH_${library_name})
      list(APPEND packages ${library_dev_package})
      list(APPEND wanted_formats ${library_format})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES wanted_formats)
  foreach(format IN LISTS wanted_formats)
    if(NOT format IN_LIST read_formats)
      string(TOLOWER ${format} name)
      list(APPEND lines "  pav refuses ${name} logs (status 3): no library for them")
    endif()
  endforeach()
  if(PAV_ZLIB_FOUND AND NOT PAV_ISAL_FOUND AND PAV_WITH_ISAL)
    list(APPEND lines "  pav inflates gzip with zlib, more slowly than with ISA-L")
  endif()
  if(PAV_WITH_SQLITE AND NOT PAV_SQLITE_FOUND)
    list(APPEND lines "  pav-export keeps and reads no histories: no SQLite")
    list(APPEND packages libsqlite3-dev)
  endif()
  if(NOT packages)
    return()
  endif()
  list(REMOVE_DUPLICATES packages)
  list(JOIN packages " " packages)
  list(JOIN lines "\n" lines)
  message(WARNING "This build leaves out what needs a library it did not find:\n"
                  "${lines}\n"
                  "Install the libraries, then configure again, and all of it is built:\n"
                  "  sudo apt-get install ${packages}")
endfunction()
