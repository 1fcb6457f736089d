# Fails when a program or a library of the device layer it loads DEFINES an unmangled
# name of the tablet's services (bps_, screen_, navigator_, virtualkeyboard_, snd_, mmr_,
# strm_). Our device layer declares all of them in namespace ovdev; an unmangled
# definition would clash with the C libraries SDL loads (libasound has snd_* names of
# their own). Undefined references are fine. Also fails when the files define no ovdev
# name at all, so an empty probe cannot pass.
#   cmake -DNM=<nm> -DEXE=<executable> [-DLIBS=<library>|<library>...] -P check_symbols.cmake
# LIBS: the shared libraries of the layer the program loads (where the layers are shared
# libraries, their code is there, not in the program); none where they are linked in.
if(NOT NM OR NOT EXE)
  message(FATAL_ERROR "usage: cmake -DNM=nm -DEXE=program [-DLIBS=lib|lib] -P check_symbols.cmake")
endif()
string(REPLACE "|" ";" libs "${LIBS}")
set(bad "")
set(ours 0)
foreach(file IN ITEMS ${EXE} ${libs})
  execute_process(COMMAND ${NM} --defined-only ${file}
                  OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "nm failed on ${file}: ${errors}")
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    # "<address> <type> <name>"
    if(line MATCHES "^[0-9a-fA-F]+ +[A-Za-z] +(.+)$")
      set(name "${CMAKE_MATCH_1}")
      if(name MATCHES "^(bps_|screen_|navigator_|virtualkeyboard_|snd_|mmr_|strm_)")
        list(APPEND bad "${file}: ${line}")
      elseif(name MATCHES "^_ZN5ovdev")
        math(EXPR ours "${ours} + 1")
      endif()
    endif()
  endforeach()
endforeach()
string(REPLACE ";" ", " checked "${EXE};${libs}")
if(bad)
  string(REPLACE ";" "\n  " shown "${bad}")
  message(FATAL_ERROR "unmangled platform names defined:\n  ${shown}")
endif()
if(ours EQUAL 0)
  message(FATAL_ERROR "${checked} define no ovdev names; the probe links nothing to check")
endif()
message(STATUS "${checked}: ${ours} ovdev names, no unmangled platform names")
