# The libraries that read compressed logs, each optional: gzip by ISA-L (or
# zlib, which stands in where ISA-L is missing and is kept beside it for the
# tests), xz by liblzma, zstd by libzstd. PAV_WITH_<NAME>=OFF leaves one out.
# A static build (the cross builds) takes only static libraries, so ISA-L,
# which Debian ships shared only, is left out there.
option(PAV_WITH_ISAL "Inflate gzip'd logs with ISA-L when found" ON)
option(PAV_WITH_ZLIB "Inflate gzip'd logs with zlib when found (where ISA-L is missing)" ON)
option(PAV_WITH_LZMA "Read xz logs with liblzma when found" ON)
option(PAV_WITH_ZSTD "Read zstd logs with libzstd when found" ON)

# Finds header and library of one; sets PAV_<NAME>_FOUND and adds the
# target pav::<name>.
function(pav_find_compression name header library)
  set(found OFF)
  if(PAV_WITH_${name})
    find_path(PAV_${name}_INCLUDE_DIR ${header})
    find_library(PAV_${name}_LIBRARY NAMES ${library})
    if(PAV_${name}_INCLUDE_DIR AND PAV_${name}_LIBRARY)
      string(TOLOWER ${name} target)
      add_library(pav::${target} UNKNOWN IMPORTED GLOBAL)
      set_target_properties(pav::${target} PROPERTIES
        IMPORTED_LOCATION ${PAV_${name}_LIBRARY}
        INTERFACE_INCLUDE_DIRECTORIES ${PAV_${name}_INCLUDE_DIR})
      set(found ON)
    endif()
  endif()
  set(PAV_${name}_FOUND ${found} PARENT_SCOPE)
endfunction()

pav_find_compression(ISAL isa-l/igzip_lib.h isal)
pav_find_compression(ZLIB zlib.h z)
pav_find_compression(LZMA lzma.h lzma)
pav_find_compression(ZSTD zstd.h zstd)
# On Windows liblzma's header declares its functions imported from a DLL
# unless told that the library is static, as it is in the Windows build.
if(WIN32 AND TARGET pav::lzma)
  set_property(TARGET pav::lzma APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS LZMA_API_STATIC)
endif()

# Adds the decoders found to the target, and says which formats pav reads.
function(pav_add_compression target)
  # NAME:source file:what it reads, for each library found.
  set(formats "")
  foreach(entry "ISAL:gzip_isal_decoder.cpp:gzip (ISA-L)" "ZLIB:gzip_zlib_decoder.cpp:gzip (zlib)"
                "LZMA:xz_decoder.cpp:xz (liblzma)" "ZSTD:zstd_decoder.cpp:zstd (libzstd)")
    string(REPLACE ":" ";" entry "${entry}")
    list(GET entry 0 name)
    list(GET entry 1 source)
    list(GET entry 2 reads)
    if(PAV_${name}_FOUND)
      string(TOLOWER ${name} library)
      target_sources(${target} PRIVATE ${source})
      target_link_libraries(${target} PRIVATE pav::${library})
      target_compile_definitions(${target} PRIVATE PAV_HAVE_${name})
      # zlib is kept beside ISA-L for the tests; ISA-L inflates.
      if(NOT (name STREQUAL "ZLIB" AND PAV_ISAL_FOUND))
        list(APPEND formats "${reads}")
      endif()
    endif()
  endforeach()
  set(missing "")
  if(NOT PAV_ISAL_FOUND AND NOT PAV_ZLIB_FOUND)
    list(APPEND missing "gzip (libisal-dev or zlib1g-dev)")
  endif()
  if(NOT PAV_LZMA_FOUND)
    list(APPEND missing "xz (liblzma-dev)")
  endif()
  if(NOT PAV_ZSTD_FOUND)
    list(APPEND missing "zstd (libzstd-dev)")
  endif()
  if(NOT formats)
    set(formats "none")
  endif()
  list(JOIN formats ", " formats)
  message(STATUS "pav reads compressed logs: ${formats}")
  if(missing)
    list(JOIN missing ", " missing)
    message(STATUS "pav refuses these logs (status 3), their library missing: ${missing}")
  endif()
  if(PAV_ZLIB_FOUND AND NOT PAV_ISAL_FOUND)
    message(STATUS "pav inflates gzip with zlib: ISA-L (libisal-dev, shared) not found or not used")
  endif()
endfunction()
