# GoogleTest for a cross build: Debian's sources in /usr/src/googletest built
# with the project's compiler; it names its targets as an installed GoogleTest
# does (GTest::gtest, GTest::gtest_main).
if(NOT TARGET GTest::gtest)
  block()
    set(CMAKE_POLICY_DEFAULT_CMP0069 NEW)
    set(CMAKE_POLICY_DEFAULT_CMP0077 NEW)
    set(CMAKE_INTERPROCEDURAL_OPTIMIZATION OFF)
    set(INSTALL_GTEST OFF)
    add_subdirectory(/usr/src/googletest/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  endblock()
  # Its sources are not ours to warn about.
  target_compile_options(gtest PRIVATE -w)
  target_compile_options(gtest_main PRIVATE -w)
endif()
