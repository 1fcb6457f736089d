# What a content command depends on for the tool it runs.
#
#   orvex_tool_dependency(<tool> <out-var>)
#
# A tool given as a program path is depended on as that file. A tool built here is
# depended on through its fingerprint: a file in the current binary folder that lists the
# SHA-256 of the tool and of every library the loader maps into it (ldd), ours and the
# system's, rewritten only when one of them differs (tool-fingerprint.cmake). Where the
# engine's and the game's layers are shared libraries, every change of one of the engine's
# sources links the tool again, though the tool's code is mostly the same bytes (a source
# touched, a library over the one the tool loads); the fingerprint's command then leaves
# the file as it was, and Ninja, which checks a custom command's outputs again after it ran
# (restat), remakes none of the content the tool made. A change to the bytes of the tool or
# of any library it loads remakes all of it, as the tool's behaviour can have changed.
include_guard(GLOBAL)

function(orvex_tool_dependency tool out)
  if(NOT TARGET ${tool})
    set(${out} ${tool} PARENT_SCOPE)
    return()
  endif()
  set(fingerprint ${CMAKE_CURRENT_BINARY_DIR}/tool-fingerprints/${tool}.sha256)
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/tool-fingerprint.cmake)
  # One command a folder for each tool, whichever of its commands asks first.
  get_directory_property(made ORVEX_TOOL_FINGERPRINT_${tool})
  if(NOT made)
    add_custom_command(OUTPUT ${fingerprint}
      COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:${tool}> -DFINGERPRINT=${fingerprint}
              -P ${script}
      DEPENDS ${tool} ${script}
      COMMENT "Fingerprint of ${tool} and the libraries it loads"
      VERBATIM)
    set_directory_properties(PROPERTIES ORVEX_TOOL_FINGERPRINT_${tool} 1)
  endif()
  set(${out} ${fingerprint} PARENT_SCOPE)
endfunction()
