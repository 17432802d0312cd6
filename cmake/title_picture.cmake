# SPDX-License-Identifier: MIT
# The picture the game's icons are drawn from: the menu's (by
# tools/make_icon.py, in the package build) and the window's (built into the
# program as GEN_DIR/title_picture.cpp).
set(KORVALINT_TITLE_PICTURE "${CMAKE_SOURCE_DIR}/content/general/autor" CACHE FILEPATH
    "The title picture the icons are drawn from")
add_custom_command(
  OUTPUT "${GEN_DIR}/title_picture.cpp"
  COMMAND ${CMAKE_COMMAND} -DFILE=${KORVALINT_TITLE_PICTURE} -DVAR=kTitlePictureImage
          -DOUT=${GEN_DIR}/title_picture.cpp -P ${CMAKE_CURRENT_LIST_DIR}/embed_array.cmake
  DEPENDS "${KORVALINT_TITLE_PICTURE}" ${CMAKE_CURRENT_LIST_DIR}/embed_array.cmake
  COMMENT "Embedding the title picture for the window's icon")
