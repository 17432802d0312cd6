# SPDX-License-Identifier: MIT
# The two fonts built into the program (the game registers its font from
# memory): GEN_DIR/font_data.cpp, for the desktop and the browser build alike.
set(HERSHEY_FONT "/usr/share/hershey-fonts/rowmant.jhf" CACHE FILEPATH "Hershey Roman triplex font (hershey-fonts-data)")
set(CONSOLE_FONT "/usr/share/consolefonts/Uni2-VGA16.psf.gz" CACHE FILEPATH "8x16 VGA console font (console-setup-linux)")
foreach(f HERSHEY_FONT CONSOLE_FONT)
  if(NOT EXISTS "${${f}}")
    message(FATAL_ERROR "${${f}} is missing: install hershey-fonts-data and console-setup-linux")
  endif()
endforeach()
set(GEN_DIR "${CMAKE_BINARY_DIR}/generated")
file(MAKE_DIRECTORY "${GEN_DIR}")
add_custom_command(
  OUTPUT "${GEN_DIR}/font_data.cpp"
  COMMAND ${CMAKE_COMMAND} -DHERSHEY=${HERSHEY_FONT} -DCONSOLE=${CONSOLE_FONT}
          -DOUT=${GEN_DIR}/font_data.cpp -P ${CMAKE_CURRENT_LIST_DIR}/embed_fonts.cmake
  DEPENDS ${HERSHEY_FONT} ${CONSOLE_FONT} ${CMAKE_CURRENT_LIST_DIR}/embed_fonts.cmake
  COMMENT "Embedding the stroked and the console font")
