# cmake -DTOOL=<program> -DFINGERPRINT=<file> -P tool-fingerprint.cmake
#
# Writes into FINGERPRINT the SHA-256 of TOOL and of every library the loader maps into it
# (as ldd lists them), one "<sha256> <file>" line each, and leaves the file untouched when
# it already holds exactly that (tool-dependency.cmake says why).
if(NOT TOOL OR NOT FINGERPRINT)
  message(FATAL_ERROR "usage: cmake -DTOOL=<program> -DFINGERPRINT=<file> -P tool-fingerprint.cmake")
endif()
file(SHA256 ${TOOL} sum)
set(lines "${sum} ${TOOL}\n")
# A program linked statically has no libraries to list: ldd says so and fails.
execute_process(COMMAND ldd ${TOOL} OUTPUT_VARIABLE listed ERROR_VARIABLE ldd_error
                RESULT_VARIABLE status)
if(status EQUAL 0)
  string(REPLACE "\n" ";" listed "${listed}")
  set(libraries "")
  foreach(line IN LISTS listed)
    if(line MATCHES "=> not found")
      message(FATAL_ERROR "${TOOL} cannot be run: ${line}")
    endif()
    # "name => /path (0x...)", or the loader itself as "/path (0x...)" (each match of its
    # own: one that fails empties CMAKE_MATCH_1).
    if(line MATCHES "=> (/[^ ]+) \\(")
      list(APPEND libraries ${CMAKE_MATCH_1})
    elseif(line MATCHES "^[ \t]*(/[^ ]+) \\(")
      list(APPEND libraries ${CMAKE_MATCH_1})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES libraries)
  list(SORT libraries)
  foreach(library IN LISTS libraries)
    file(SHA256 ${library} sum)
    string(APPEND lines "${sum} ${library}\n")
  endforeach()
elseif(NOT ldd_error MATCHES "not a dynamic executable" AND NOT listed MATCHES "not a dynamic executable")
  message(FATAL_ERROR "ldd ${TOOL} failed: ${ldd_error}")
endif()
set(old "")
if(EXISTS ${FINGERPRINT})
  file(READ ${FINGERPRINT} old)
endif()
if(NOT old STREQUAL lines)
  file(WRITE ${FINGERPRINT} "${lines}")
endif()
