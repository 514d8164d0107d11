# Read at the end of every project() of a static cross build: find_library
# takes static libraries only, whatever the platform file set before.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
