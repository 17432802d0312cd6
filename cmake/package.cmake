# SPDX-License-Identifier: MIT
# What an installation holds besides the programs and the content, in two
# parts: the game (component game: the menu entry, its icon and metadata,
# the game's manual page and documents) and the tools for content authors
# (component tools: the checker, the picture tool, the catalogue tool in
# Python, their manual pages).
# debian/rules installs each component into its own package, and debhelper
# compresses, strips and writes the maintainer scripts as Debian has them.
include(GNUInstallDirs)
set(KORVALINT_ID org.example.korvalint)
set(GAME_DOC_DIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/korvalint")
set(TOOLS_DOC_DIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/korvalint-tools")

set(MAN_DIR "${CMAKE_BINARY_DIR}/man")
foreach(page korvalint.6 korvalint-check.1 korvalint-catalogue.1 korvalint-picture.1)
  configure_file(packaging/${page} "${MAN_DIR}/${page}" @ONLY)
  string(REGEX MATCH "[0-9]$" section "${page}")
  set(component tools)
  if(section STREQUAL 6)
    set(component game)
  endif()
  install(FILES "${MAN_DIR}/${page}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man${section}" COMPONENT ${component})
endforeach()

# The Python tool lives together with its modules; the command is a link to it.
set(TOOLS_DIR "${CMAKE_INSTALL_DATADIR}/korvalint-tools")
install(PROGRAMS tools/korvalint-catalogue DESTINATION "${TOOLS_DIR}" COMPONENT tools)
# The content builder's own modules stay behind: it is no installed tool.
install(DIRECTORY tools/korvalint_tools DESTINATION "${TOOLS_DIR}" COMPONENT tools
        PATTERN __pycache__ EXCLUDE PATTERN drawings.py EXCLUDE PATTERN pack_credits.py EXCLUDE
        PATTERN picture.py EXCLUDE)
# The installed tool knows its version without the source tree's changelog.
file(WRITE "${CMAKE_BINARY_DIR}/tools/_release.py"
     "# SPDX-License-Identifier: MIT
VERSION = \"${PROJECT_VERSION}\"
")
install(FILES "${CMAKE_BINARY_DIR}/tools/_release.py" DESTINATION "${TOOLS_DIR}/korvalint_tools" COMPONENT tools)
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/links")
file(CREATE_LINK "../${TOOLS_DIR}/korvalint-catalogue" "${CMAKE_BINARY_DIR}/links/korvalint-catalogue" SYMBOLIC)
install(FILES "${CMAKE_BINARY_DIR}/links/korvalint-catalogue" DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT tools)

install(FILES packaging/${KORVALINT_ID}.desktop DESTINATION "${CMAKE_INSTALL_DATADIR}/applications"
        COMPONENT game)
install(FILES README.md DESTINATION "${GAME_DOC_DIR}" COMPONENT game)
install(FILES tools/README.md DESTINATION "${TOOLS_DOC_DIR}" RENAME tools.md COMPONENT tools)
# A package has its copyright file from debhelper.
if(NOT KORVALINT_PACKAGE)
  install(FILES debian/copyright DESTINATION "${GAME_DOC_DIR}" COMPONENT game)
  install(FILES debian/copyright DESTINATION "${TOOLS_DOC_DIR}" COMPONENT tools)
endif()

if(KORVALINT_PACKAGE)
  # The icon is drawn from the title picture at every size of the hicolor
  # theme; the window shows the same picture (cmake/title_picture.cmake).
  set(ICON_DIR "${CMAKE_BINARY_DIR}/icons")
  set(ICON_SIZES 16 22 24 32 48 64 128 256)
  set(ICON_FILES)
  foreach(size ${ICON_SIZES})
    list(APPEND ICON_FILES "${ICON_DIR}/${size}x${size}/apps/korvalint.png")
  endforeach()
  add_custom_command(OUTPUT ${ICON_FILES}
    COMMAND /usr/bin/python3 "${CMAKE_SOURCE_DIR}/tools/make_icon.py"
            "${KORVALINT_TITLE_PICTURE}" "${ICON_DIR}" ${ICON_SIZES}
    DEPENDS tools/make_icon.py "${KORVALINT_TITLE_PICTURE}" tools/korvalint_tools/picture.py
    COMMENT "Drawing the icon from the title picture")
  install(DIRECTORY "${ICON_DIR}/" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor" COMPONENT game)

  set(METAINFO "${CMAKE_BINARY_DIR}/${KORVALINT_ID}.metainfo.xml")
  add_custom_command(OUTPUT "${METAINFO}"
    COMMAND /usr/bin/python3 "${CMAKE_SOURCE_DIR}/packaging/make_metainfo.py"
            "${CMAKE_SOURCE_DIR}/packaging/${KORVALINT_ID}.metainfo.xml.in" "${CMAKE_SOURCE_DIR}/debian/changelog"
            "${CMAKE_SOURCE_DIR}/packaging/addresses" "${METAINFO}"
    DEPENDS packaging/make_metainfo.py packaging/${KORVALINT_ID}.metainfo.xml.in debian/changelog
            packaging/addresses
    COMMENT "Writing the software centre's metadata")
  install(FILES "${METAINFO}" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo" COMPONENT game)
  set(PACKAGE_FILES ${ICON_FILES} "${METAINFO}")
endif()
add_custom_target(install_extras ALL DEPENDS ${PACKAGE_FILES})
