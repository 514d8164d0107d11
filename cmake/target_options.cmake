# The options every target of the project is built with: the warnings (errors
# too when PAV_WARNINGS_AS_ERRORS is on), clang's thread-safety analysis and,
# in a release build where the compiler supports it, whole-program
# optimisation, which lets the reader's per-line steps, which live in
# separate files, be inlined into one loop.
option(PAV_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
# clang's thread-safety analysis, which checks the locking stated by the
# annotations of platform/thread_annotations.h: which lock guards a member,
# which a function expects held. A finding is a fault in the locking, and
# fails every clang build; other compilers have no such analysis.
set(PAV_THREAD_SAFETY_FLAGS -Wthread-safety -Werror=thread-safety)

if(NOT PAV_FUZZ)
  include(CheckIPOSupported)
  check_ipo_supported(RESULT PAV_IPO_SUPPORTED OUTPUT PAV_IPO_OUTPUT LANGUAGES CXX)
endif()

function(pav_target_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                         $<$<BOOL:${PAV_WARNINGS_AS_ERRORS}>:-Werror>)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE ${PAV_THREAD_SAFETY_FLAGS})
  endif()
  if(PAV_IPO_SUPPORTED AND NOT PAV_FUZZ)
    set_property(TARGET ${target} PROPERTY INTERPROCEDURAL_OPTIMIZATION_RELEASE ON)
  endif()
endfunction()
