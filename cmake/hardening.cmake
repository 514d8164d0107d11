# Hardening of release builds, as Debian builds its own packages: fortified C
# library calls, a stack protector and stack-clash probes, control-flow
# protection where the compiler has it, position-independent executables, and
# relocations made read-only and bound before main. Builds for the sanitizers
# or the fuzzer bring their own instrumentation and are left as they are.
# On Windows (mingw-w64) the same where it exists: fortified calls and the
# stack protector from its libssp, and executables that load at a random
# address (64-bit), with data not executable; stack-clash probes are left
# out, as gcc 12 cannot emit them beside Windows' unwind tables, and the
# ELF relocation flags have no PE counterpart.
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

function(pav_harden_release_builds)
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Release" OR PAV_SANITIZE OR PAV_FUZZ)
    return()
  endif()
  # A toolchain that fortifies on its own may define it already.
  set(flags -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3 -fstack-protector-strong)
  if(WIN32)
    add_compile_options(${flags})
    add_link_options(-fstack-protector-strong LINKER:--dynamicbase,--nxcompat,--high-entropy-va)
    return()
  endif()
  foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "PAV_HAS${flag}" has_flag)
    check_cxx_compiler_flag(${flag} ${has_flag})
    if(${has_flag})
      list(APPEND flags ${flag})
    endif()
  endforeach()
  add_compile_options(${flags})
  add_link_options(LINKER:-z,relro,-z,now)

  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON PARENT_SCOPE)
endfunction()
