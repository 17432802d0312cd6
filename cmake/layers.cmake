# SPDX-License-Identifier: MIT
# The folders of src/ and what each is built into, read from src/layers.txt,
# the one list that the build and the layout test share.
file(STRINGS "${CMAKE_SOURCE_DIR}/src/layers.txt" _korva_layers REGEX "^[a-z]")
foreach(_line IN LISTS _korva_layers)
  string(REGEX MATCHALL "[^ \t]+" _fields "${_line}")
  list(GET _fields 0 _folder)
  list(GET _fields 2 _target)
  list(APPEND KORVA_FOLDERS_${_target} ${_folder})
endforeach()

# The sources of every folder built into `target`, into the variable `out`.
function(korva_sources out target)
  if(NOT KORVA_FOLDERS_${target})
    message(FATAL_ERROR "src/layers.txt builds no folder into ${target}")
  endif()
  set(globs)
  foreach(folder IN LISTS KORVA_FOLDERS_${target})
    list(APPEND globs "${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp")
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  set(${out} ${sources} PARENT_SCOPE)
endfunction()
