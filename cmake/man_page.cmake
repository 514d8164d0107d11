# Makes the installed copy of a manual page: the page with the project's
# version in its header, compressed as Debian wants it (gzip -9n, no name or
# time stamp inside, so that the package is the same on every build), or,
# given mandoc, as a web page of its own (mandoc -Thtml, its style inside),
# for systems without man.
# Usage: cmake -DPAGE=in.1 -DOUTPUT=out.1.gz -DVERSION=x.y -P man_page.cmake
#        cmake -DPAGE=in.1 -DOUTPUT=out.1.html -DVERSION=x.y -DMANDOC=mandoc -P man_page.cmake
file(READ "${PAGE}" text)
# The header's fourth field names the source, "pav"; the copy adds the version.
string(REGEX REPLACE "(\n\\.TH [^\n]* \"[^\"\n]*\") \"pav\"" "\\1 \"pav ${VERSION}\"" versioned
       "\n${text}")
if(versioned STREQUAL "\n${text}")
  message(FATAL_ERROR "${PAGE}: no .TH line whose source field is \"pav\"")
endif()
string(SUBSTRING "${versioned}" 1 -1 versioned)
get_filename_component(name "${PAGE}" NAME)
set(plain "${OUTPUT}.tmp/${name}")
file(WRITE "${plain}" "${versioned}")
if(MANDOC)
  set(command "${MANDOC}" -Thtml "${plain}")
else()
  set(command gzip -9n -c "${plain}")
endif()
execute_process(COMMAND ${command} OUTPUT_FILE "${OUTPUT}" RESULT_VARIABLE status)
file(REMOVE_RECURSE "${OUTPUT}.tmp")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${command} failed: ${status}")
endif()
