# Writes the program directory's list of its files' sizes, file-sizes.txt at its root:
# one "<bytes> <name>" a line, the name relative to the program directory, sorted. The
# engine refuses a listed file whose size differs (cut short or replaced), which no
# reader could tell for every format (a script cut at the end of a statement still
# compiles). Run after prune.cmake, so that it lists only what the build makes.
#
#   cmake -DPROGRAM_DIR=<dir> -P sizes.cmake
cmake_minimum_required(VERSION 3.20)
set(list_name file-sizes.txt)
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${PROGRAM_DIR} ${PROGRAM_DIR}/*)
list(SORT files)
set(lines "")
foreach(file IN LISTS files)
  if(file STREQUAL list_name OR file STREQUAL "${list_name}.tmp")
    continue()
  endif()
  file(SIZE ${PROGRAM_DIR}/${file} size)
  string(APPEND lines "${size} ${file}\n")
endforeach()
file(WRITE ${PROGRAM_DIR}/${list_name}.tmp "${lines}")
file(RENAME ${PROGRAM_DIR}/${list_name}.tmp ${PROGRAM_DIR}/${list_name})
