# Copies the numbered frames of a sequence another build made ("<FROM>-0000.png" ...)
# into TO, as render-anim.cmake keeps them beside the sequence.
#   cmake -DFROM=<program dir>/<sequence without .bms> -DTO=<dir> -P copy-frames.cmake
file(GLOB frames "${FROM}-[0-9][0-9][0-9][0-9].png")
if(NOT frames)
  message(FATAL_ERROR "no numbered frames of ${FROM} to copy")
endif()
file(COPY ${frames} DESTINATION ${TO})
