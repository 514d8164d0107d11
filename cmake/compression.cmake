# The libraries that read compressed logs, each optional, in one list: gzip by
# ISA-L (or zlib, which stands in where ISA-L is missing and is kept beside it
# for the tests), xz by liblzma, zstd by libzstd. PAV_WITH_<NAME>=OFF leaves
# one out. A static build (the cross builds) takes only static libraries, so
# ISA-L, which Debian ships shared only, is left out there.
#
# Each entry: NAME|header|library file|decoder source in log/|its factory|
# format (Compression::k<Format>)|library's name, as pav names it|Debian
# development package|Debian run-time package. The first library found for a
# format reads it; one behind it is kept for the tests. A new library is one
# entry here and its decoder file; a new format also has its line in
# log/compression.cpp.
set(PAV_DECODER_LIBRARIES
  "ISAL|isa-l/igzip_lib.h|isal|gzip_isal_decoder.cpp|make_isal_gzip_decoder|Gzip|ISA-L|libisal-dev|libisal2"
  "ZLIB|zlib.h|z|gzip_zlib_decoder.cpp|make_zlib_gzip_decoder|Gzip|zlib|zlib1g-dev|zlib1g"
  "LZMA|lzma.h|lzma|xz_decoder.cpp|make_xz_decoder|Xz|liblzma|liblzma-dev|liblzma5"
  "ZSTD|zstd.h|zstd|zstd_decoder.cpp|make_zstd_decoder|Zstd|libzstd|libzstd-dev|libzstd1"
)

# Splits an entry of PAV_DECODER_LIBRARIES into the variables of prefix:
# <prefix>_name, _header, _file, _source, _factory, _format, _label,
# _dev_package and _package.
macro(pav_decoder_library_fields entry prefix)
  string(REPLACE "|" ";" ${prefix}_fields "${entry}")
  list(GET ${prefix}_fields 0 ${prefix}_name)
  list(GET ${prefix}_fields 1 ${prefix}_header)
  list(GET ${prefix}_fields 2 ${prefix}_file)
  list(GET ${prefix}_fields 3 ${prefix}_source)
  list(GET ${prefix}_fields 4 ${prefix}_factory)
  list(GET ${prefix}_fields 5 ${prefix}_format)
  list(GET ${prefix}_fields 6 ${prefix}_label)
  list(GET ${prefix}_fields 7 ${prefix}_dev_package)
  list(GET ${prefix}_fields 8 ${prefix}_package)
endmacro()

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

foreach(entry IN LISTS PAV_DECODER_LIBRARIES)
  pav_decoder_library_fields("${entry}" library)
  string(TOLOWER ${library_format} format)
  option(PAV_WITH_${library_name} "Read ${format} logs with ${library_label} when found" ON)
  pav_find_compression(${library_name} ${library_header} ${library_file})
endforeach()
# On Windows liblzma's header declares its functions imported from a DLL
# unless told that the library is static, as it is in the Windows build.
if(WIN32 AND TARGET pav::lzma)
  set_property(TARGET pav::lzma APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS LZMA_API_STATIC)
endif()

# Adds the decoders found to the target, writes their table
# (log/decoder_libraries.h, in the build's generated folder), and says which
# formats pav reads.
function(pav_add_compression target)
  set(formats "")
  set(formats_found "")
  set(missing "")
  set(missing_packages "")
  set(declarations "")
  set(entries "")
  set(count 0)
  # The formats in the order of the list, each once.
  set(all_formats "")
  foreach(entry IN LISTS PAV_DECODER_LIBRARIES)
    pav_decoder_library_fields("${entry}" library)
    list(APPEND all_formats ${library_format})
    list(APPEND packages_${library_format} ${library_dev_package})
    if(NOT PAV_${library_name}_FOUND)
      continue()
    endif()
    string(TOLOWER ${library_name} linked)
    target_sources(${target} PRIVATE ${library_source})
    target_link_libraries(${target} PRIVATE pav::${linked})
    string(APPEND declarations "std::unique_ptr<Decoder> ${library_factory}(DecoderMemory memory);\n")
    string(APPEND entries "    DecoderLibrary{Compression::k${library_format}, \"${library_label}\", &${library_factory}},\n")
    math(EXPR count "${count} + 1")
    string(TOLOWER ${library_format} format)
    if(NOT library_format IN_LIST formats_found)
      list(APPEND formats_found ${library_format})
      list(APPEND formats "${format} (${library_label})")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES all_formats)
  foreach(library_format IN LISTS all_formats)
    if(NOT library_format IN_LIST formats_found)
      string(TOLOWER ${library_format} format)
      list(JOIN packages_${library_format} " or " packages)
      list(APPEND missing "${format} (${packages})")
    endif()
  endforeach()
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/log/decoder_libraries.h
       @ONLY CONTENT "// The decoder libraries this build has, in the order of cmake/compression.cmake,
// which writes this file.
#pragma once

#include <array>
#include <memory>

#include \"log/decoder.h\"

${declarations}
inline constexpr std::array<DecoderLibrary, ${count}> kDecoderLibraries = {
${entries}};
")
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
