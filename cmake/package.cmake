# SPDX-License-Identifier: MIT
# What a player's installation holds besides the programs and the content:
# manual pages, the menu entry and its icon, the content tools and the
# documents; and the Debian package, made by `cpack -G DEB` in a build
# configured with -DKORVALINT_PACKAGE=ON (scripts/make-deb.sh does it all).
include(GNUInstallDirs)
set(KORVALINT_MAINTAINER "KORVA LINT developers <korvalint@example.org>" CACHE STRING
    "Maintainer named by the Debian package")

set(MAN_DIR "${CMAKE_BINARY_DIR}/man")
set(MAN_PAGES)
foreach(page korvalint.6 korvalint-check.1 korvalint-catalogue.1 korvalint-picture.1)
  configure_file(packaging/${page} "${MAN_DIR}/${page}" @ONLY)
  add_custom_command(OUTPUT "${MAN_DIR}/${page}.gz"
    COMMAND gzip -9nf "${MAN_DIR}/${page}" -c > "${MAN_DIR}/${page}.gz"
    DEPENDS "${MAN_DIR}/${page}" VERBATIM)
  string(REGEX MATCH "[0-9]$" section "${page}")
  install(FILES "${MAN_DIR}/${page}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man${section}")
  list(APPEND MAN_PAGES "${MAN_DIR}/${page}.gz")
endforeach()

# The Python tools live together with their package; the commands are links to them.
set(TOOLS_DIR "${CMAKE_INSTALL_DATADIR}/korvalint/tools")
install(PROGRAMS tools/korvalint-catalogue tools/korvalint-picture DESTINATION "${TOOLS_DIR}")
install(DIRECTORY tools/korvalint_tools DESTINATION "${TOOLS_DIR}" PATTERN __pycache__ EXCLUDE)
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/links")
foreach(tool korvalint-catalogue korvalint-picture)
  file(CREATE_LINK "../${TOOLS_DIR}/${tool}" "${CMAKE_BINARY_DIR}/links/${tool}" SYMBOLIC)
  install(FILES "${CMAKE_BINARY_DIR}/links/${tool}" DESTINATION "${KORVALINT_GAME_DIR}")
endforeach()

install(FILES packaging/korvalint.desktop DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES README.md packaging/copyright DESTINATION "${CMAKE_INSTALL_DOCDIR}")
install(FILES tools/README.md DESTINATION "${CMAKE_INSTALL_DOCDIR}" RENAME tools.md)

set(DOC_FILES)
if(KORVALINT_PACKAGE)
  # The icon is drawn from the title picture at every size of the hicolor theme:
  # the bundled content's own, or its general pack's, or any pack's.
  file(GLOB TITLE_PICTURE content/*/autor)
  list(PREPEND TITLE_PICTURE content/general/autor)
  list(PREPEND TITLE_PICTURE content/autor)
  foreach(candidate ${TITLE_PICTURE})
    if(EXISTS "${CMAKE_SOURCE_DIR}/${candidate}" OR EXISTS "${candidate}")
      get_filename_component(TITLE_PICTURE "${candidate}" ABSOLUTE BASE_DIR "${CMAKE_SOURCE_DIR}")
      break()
    endif()
  endforeach()
  set(ICON_DIR "${CMAKE_BINARY_DIR}/icons")
  set(ICON_SIZES 16 22 24 32 48 64 128 256)
  set(ICON_FILES)
  foreach(size ${ICON_SIZES})
    list(APPEND ICON_FILES "${ICON_DIR}/${size}x${size}/apps/korvalint.png")
  endforeach()
  add_custom_command(OUTPUT ${ICON_FILES}
    COMMAND /usr/bin/python3 "${CMAKE_SOURCE_DIR}/tools/make_icon.py"
            "${TITLE_PICTURE}" "${ICON_DIR}" ${ICON_SIZES}
    DEPENDS tools/make_icon.py "${TITLE_PICTURE}" tools/korvalint_tools/picture.py
    COMMENT "Drawing the icon from the title picture")
  install(DIRECTORY "${ICON_DIR}/" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor")

  configure_file(packaging/changelog.in "${CMAKE_BINARY_DIR}/changelog" @ONLY)
  add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/changelog.gz"
    COMMAND gzip -9nf "${CMAKE_BINARY_DIR}/changelog" -c > "${CMAKE_BINARY_DIR}/changelog.gz"
    DEPENDS "${CMAKE_BINARY_DIR}/changelog" VERBATIM)
  install(FILES "${CMAKE_BINARY_DIR}/changelog.gz" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
  set(DOC_FILES ${ICON_FILES} "${CMAKE_BINARY_DIR}/changelog.gz")
endif()
add_custom_target(install_extras ALL DEPENDS ${MAN_PAGES} ${DOC_FILES})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvalint)
set(CPACK_PACKAGE_VENDOR "KORVA LINT developers")
set(CPACK_PACKAGE_CONTACT "${KORVALINT_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "quiz-and-picture party game for one to three players")
# Lines of the control file's long description, as Debian wants them: 80 columns at most.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "A German party game for one to three players at one keyboard. Each player\n"
  "has a buzzer key and presses it while the right answer to a question is\n"
  "typed out. Every right answer uncovers one cell of a hidden picture, and\n"
  "whoever names the picture scores; the five best scores are kept for every\n"
  "player.\n"
  ".\n"
  "The package holds the game with a set of questions and pictures, a checker\n"
  "for content directories, and tools that turn spreadsheets and images into\n"
  "new questions and pictures.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from dpkg-shlibdeps; the tools need Python with Pillow.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3, python3-pil")
# SVG input of korvalint-picture; the German word list korvalint-check reads.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "librsvg2-bin, wngerman")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
