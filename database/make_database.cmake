# cmake -DSQLITE3=<sqlite3> -DSCHEMA=<schema.sql> -DSEED=<seed.sql> -DOUT=<alarm.db> -P make_database.cmake
# Makes the delivered database when it does not exist yet. An existing file is never touched:
# it may hold a site's data. The file appears whole or not at all.
foreach(var SQLITE3 SCHEMA SEED OUT)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "make_database: ${var} is not set")
    endif()
endforeach()

if(EXISTS "${OUT}")
    return()
endif()

get_filename_component(dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
set(tmp "${OUT}.new")
file(REMOVE "${tmp}" "${tmp}-wal" "${tmp}-shm" "${tmp}-journal")
execute_process(
    COMMAND "${SQLITE3}" -bail "${tmp}" ".read '${SCHEMA}'" ".read '${SEED}'" "PRAGMA wal_checkpoint(TRUNCATE);"
    RESULT_VARIABLE rc
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    file(REMOVE "${tmp}" "${tmp}-wal" "${tmp}-shm")
    message(FATAL_ERROR "make_database: sqlite3 failed (${rc}): ${err}")
endif()
file(REMOVE "${tmp}-wal" "${tmp}-shm")
# Owner and group only, whatever the umask of the build: the file holds the password hashes.
# SQLite gives its -wal and -shm files the mode of the database.
file(CHMOD "${tmp}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ GROUP_WRITE)
file(RENAME "${tmp}" "${OUT}")
message(STATUS "Made ${OUT}")
