# The history database of pav-export needs SQLite 3. It is on wherever
# SQLite is found, at every configure: a configure that once found no SQLite
# finds it when it has come since. PAV_WITH_SQLITE=OFF leaves it out.
option(PAV_WITH_SQLITE "Keep and read history databases with SQLite 3 when found" ON)
set(PAV_SQLITE_FOUND OFF)
if(PAV_WITH_SQLITE)
  find_package(SQLite3 QUIET)
  if(SQLite3_FOUND)
    set(PAV_SQLITE_FOUND ON)
  endif()
endif()
if(PAV_SQLITE_FOUND)
  message(STATUS "pav-export keeps histories: SQLite ${SQLite3_VERSION}")
else()
  message(STATUS "pav-export keeps no histories: SQLite (libsqlite3-dev) not found or not used")
endif()
