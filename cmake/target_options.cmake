# The options every target of the project is built with: the warnings (errors
# too when PAV_WARNINGS_AS_ERRORS is on) and, in a release build where the
# compiler supports it, whole-program optimisation, which lets the reader's
# per-line steps, which live in separate files, be inlined into one loop.
option(PAV_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)

if(NOT PAV_FUZZ)
  include(CheckIPOSupported)
  check_ipo_supported(RESULT PAV_IPO_SUPPORTED OUTPUT PAV_IPO_OUTPUT LANGUAGES CXX)
endif()

function(pav_target_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                         $<$<BOOL:${PAV_WARNINGS_AS_ERRORS}>:-Werror>)
  if(PAV_IPO_SUPPORTED AND NOT PAV_FUZZ)
    set_property(TARGET ${target} PROPERTY INTERPROCEDURAL_OPTIMIZATION_RELEASE ON)
  endif()
endfunction()
