# Removes from a program directory every file the build no longer makes: a product whose
# source was deleted or renamed would otherwise stay in an existing build folder and be
# shipped and checked as if it were still content.
#
#   cmake -DPROGRAM_DIR=<dir> -DOUTPUTS=<list file> -P prune.cmake
#
# OUTPUTS holds the files the build makes there, one a line. A sequence's numbered frames
# kept beside it (<name>-0000.png ... next to <name>.bms) belong to the sequence.
cmake_minimum_required(VERSION 3.20)
file(STRINGS ${OUTPUTS} made)
file(GLOB_RECURSE present LIST_DIRECTORIES false ${PROGRAM_DIR}/*)
foreach(file IN LISTS present)
  if(file IN_LIST made)
    continue()
  endif()
  if(file MATCHES "^(.*)-[0-9][0-9][0-9][0-9]\\.png$")
    if("${CMAKE_MATCH_1}.bms" IN_LIST made)
      continue()
    endif()
  endif()
  message(STATUS "Content: removing ${file}: the build no longer makes it")
  file(REMOVE ${file})
endforeach()
