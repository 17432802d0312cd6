# SPDX-License-Identifier: MIT
# What an installation holds besides the programs and the content, in two
# parts: the game (component game: the menu entry, its icon and metadata,
# the game's manual page and documents) and the tools for content authors
# (component tools: the checker, the Python tools, their manual pages). A
# build configured with -DKORVALINT_PACKAGE=ON makes one Debian package of
# each with `cpack -G DEB` (scripts/make-deb.sh does it all).
include(GNUInstallDirs)
set(KORVALINT_MAINTAINER "KORVA LINT developers <korvalint@example.org>" CACHE STRING
    "Maintainer named by the Debian packages")
set(KORVALINT_ID org.example.korvalint)
set(KORVALINT_SCREENSHOTS_URL "https://korvalint.example.org/screenshots/${PROJECT_VERSION}" CACHE STRING
    "Where the release publishes packaging/screenshots/, for the software centre")
set(GAME_DOC_DIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/korvalint")
set(TOOLS_DOC_DIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/korvalint-tools")

# The changelog's trailer wants the day of the week of the release day.
string(REGEX MATCHALL "[0-9]+" ymd "${KORVALINT_RELEASE_DATE}")
list(GET ymd 0 y)
list(GET ymd 1 m)
list(GET ymd 2 d)
math(EXPR m "${m} + 0")
math(EXPR d "${d} + 0")
if(m LESS 3)
  math(EXPR m "${m} + 12")
  math(EXPR y "${y} - 1")
endif()
math(EXPR weekday "(${d} + (13 * (${m} + 1)) / 5 + ${y} + ${y} / 4 - ${y} / 100 + ${y} / 400) % 7")
list(GET ymd 1 month)
math(EXPR month "${month} - 1")
set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(day_names Sat Sun Mon Tue Wed Thu Fri)
list(GET month_names ${month} month)
list(GET day_names ${weekday} weekday)
list(GET ymd 0 year)
list(GET ymd 2 day)
set(KORVALINT_RELEASE_RFC2822 "${weekday}, ${day} ${month} ${year} 12:00:00 +0000")

# Compressed as Debian does: manual pages always, documents over 4 kB.
set(GZ_DIR "${CMAKE_BINARY_DIR}/gz")
set(GZ_FILES)
function(install_gzipped source name destination component)
  add_custom_command(OUTPUT "${GZ_DIR}/${component}/${name}.gz"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${GZ_DIR}/${component}"
    COMMAND gzip -9n < "${source}" > "${GZ_DIR}/${component}/${name}.gz"
    DEPENDS "${source}" VERBATIM)
  install(FILES "${GZ_DIR}/${component}/${name}.gz" DESTINATION "${destination}" COMPONENT ${component})
  set(GZ_FILES ${GZ_FILES} "${GZ_DIR}/${component}/${name}.gz" PARENT_SCOPE)
endfunction()
function(install_doc source name component)
  set(destination "${GAME_DOC_DIR}")
  if(component STREQUAL tools)
    set(destination "${TOOLS_DOC_DIR}")
  endif()
  set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
  file(SIZE "${source}" size)
  if(size GREATER 4096)
    install_gzipped("${source}" "${name}" "${destination}" ${component})
    set(GZ_FILES ${GZ_FILES} PARENT_SCOPE)
  else()
    install(FILES "${source}" DESTINATION "${destination}" RENAME "${name}" COMPONENT ${component})
  endif()
endfunction()

set(MAN_DIR "${CMAKE_BINARY_DIR}/man")
foreach(page korvalint.6 korvalint-check.1 korvalint-catalogue.1 korvalint-picture.1)
  configure_file(packaging/${page} "${MAN_DIR}/${page}" @ONLY)
  string(REGEX MATCH "[0-9]$" section "${page}")
  if(section STREQUAL 6)
    install_gzipped("${MAN_DIR}/${page}" ${page} "${CMAKE_INSTALL_MANDIR}/man${section}" game)
  else()
    install_gzipped("${MAN_DIR}/${page}" ${page} "${CMAKE_INSTALL_MANDIR}/man${section}" tools)
  endif()
endforeach()

# The Python tools live together with their package; the commands are links to them.
set(TOOLS_DIR "${CMAKE_INSTALL_DATADIR}/korvalint-tools")
install(PROGRAMS tools/korvalint-catalogue tools/korvalint-picture DESTINATION "${TOOLS_DIR}" COMPONENT tools)
# The content builder's own modules stay behind: it is no installed tool.
install(DIRECTORY tools/korvalint_tools DESTINATION "${TOOLS_DIR}" COMPONENT tools
        PATTERN __pycache__ EXCLUDE PATTERN drawings.py EXCLUDE PATTERN pack_credits.py EXCLUDE)
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/links")
foreach(tool korvalint-catalogue korvalint-picture)
  file(CREATE_LINK "../${TOOLS_DIR}/${tool}" "${CMAKE_BINARY_DIR}/links/${tool}" SYMBOLIC)
  install(FILES "${CMAKE_BINARY_DIR}/links/${tool}" DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT tools)
endforeach()

if(KORVALINT_PACKAGE)
  # The lintian overrides of both packages are kept in one file, each with its
  # reason in the comment above; every package gets its own lines.
  set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               "${CMAKE_SOURCE_DIR}/packaging/lintian-overrides")
  file(STRINGS packaging/lintian-overrides override_lines)
  foreach(package korvalint korvalint-tools)
    set(comment "")
    set(overrides "")
    foreach(line IN LISTS override_lines)
      if(line MATCHES "^#")
        string(APPEND comment "${line}\n")
      elseif(line STREQUAL "")
        set(comment "")
      elseif(line MATCHES "^${package}: ")
        string(APPEND overrides "${comment}${line}\n")
        set(comment "")
      endif()
    endforeach()
    file(WRITE "${CMAKE_BINARY_DIR}/lintian/${package}" "${overrides}")
  endforeach()
  install(FILES "${CMAKE_BINARY_DIR}/lintian/korvalint" DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides"
          COMPONENT game)
  install(FILES "${CMAKE_BINARY_DIR}/lintian/korvalint-tools" DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides"
          COMPONENT tools)
  # The compiler's notes, which CPack's strip leaves, go as dh_strip has them go.
  install(CODE "execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment --remove-section=.note
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${KORVALINT_GAME_DIR}/korvalint\")" COMPONENT game)
  install(CODE "execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment --remove-section=.note
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/korvalint-check\")" COMPONENT tools)
endif()
install(FILES packaging/${KORVALINT_ID}.desktop DESTINATION "${CMAKE_INSTALL_DATADIR}/applications"
        COMPONENT game)
install_doc("${CMAKE_SOURCE_DIR}/README.md" README.md game)
install_doc("${CMAKE_SOURCE_DIR}/tools/README.md" tools.md tools)
# The copyright file stays as it is, whatever its size.
install(FILES packaging/copyright DESTINATION "${GAME_DOC_DIR}" COMPONENT game)
install(FILES packaging/copyright DESTINATION "${TOOLS_DOC_DIR}" COMPONENT tools)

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

  # Debian compresses the changelog whatever its size.
  configure_file(packaging/changelog.in "${CMAKE_BINARY_DIR}/changelog" @ONLY)
  install_gzipped("${CMAKE_BINARY_DIR}/changelog" changelog "${GAME_DOC_DIR}" game)
  install_gzipped("${CMAKE_BINARY_DIR}/changelog" changelog "${TOOLS_DOC_DIR}" tools)
  set(METAINFO "${CMAKE_BINARY_DIR}/${KORVALINT_ID}.metainfo.xml")
  add_custom_command(OUTPUT "${METAINFO}"
    COMMAND /usr/bin/python3 "${CMAKE_SOURCE_DIR}/packaging/make_metainfo.py"
            "${CMAKE_SOURCE_DIR}/packaging/${KORVALINT_ID}.metainfo.xml.in" "${CMAKE_BINARY_DIR}/changelog"
            "${KORVALINT_SCREENSHOTS_URL}" "${METAINFO}"
    DEPENDS packaging/make_metainfo.py packaging/${KORVALINT_ID}.metainfo.xml.in "${CMAKE_BINARY_DIR}/changelog"
    COMMENT "Writing the software centre's metadata")
  install(FILES "${METAINFO}" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo" COMPONENT game)

  # The tools' modules are byte-compiled at installation and their caches
  # removed at removal, as dh_python3 has it done.
  foreach(script postinst prerm)
    configure_file(packaging/korvalint-tools.${script}.in "${CMAKE_BINARY_DIR}/tools-control/${script}" @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                    WORLD_READ WORLD_EXECUTE)
  endforeach()
  set(PACKAGE_FILES ${ICON_FILES} "${METAINFO}")
endif()
add_custom_target(install_extras ALL DEPENDS ${GZ_FILES} ${PACKAGE_FILES})

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game tools)
set(CPACK_PACKAGE_NAME korvalint)
set(CPACK_PACKAGE_VENDOR "KORVA LINT developers")
set(CPACK_PACKAGE_CONTACT "${KORVALINT_MAINTAINER}")
set(CPACK_DEBIAN_GAME_PACKAGE_NAME korvalint)
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME korvalint-tools)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Lines of the control file's long description, as Debian wants them: 80 columns at most.
string(CONCAT CPACK_DEBIAN_GAME_DESCRIPTION
  "quiz-and-picture party game for one to three players\n"
  "A German party game for one to three players at one keyboard. Each player\n"
  "has a buzzer key and presses it while the right answer to a question is\n"
  "typed out. Every right answer uncovers one cell of a hidden picture, and\n"
  "whoever names the picture scores; the five best scores are kept for every\n"
  "player.\n"
  ".\n"
  "The package holds the game with two packs of questions and pictures.")
string(CONCAT CPACK_DEBIAN_TOOLS_DESCRIPTION
  "content tools for the KORVA LINT quiz game\n"
  "Tools for writing new questions and pictures for KORVA LINT, a German\n"
  "quiz-and-picture party game: korvalint-check reads a content directory as\n"
  "the game does and reports what would go wrong; korvalint-catalogue turns\n"
  "the question catalogue into a spreadsheet and back; korvalint-picture\n"
  "turns PNG, JPEG or SVG images into the game's one-bit pictures.")
# The libraries come from dpkg-shlibdeps; the tools need Python with Pillow,
# and want rsvg-convert for SVG input and the German word list, which the
# checker reads when it is there.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "python3, python3-pil")
set(CPACK_DEBIAN_TOOLS_PACKAGE_RECOMMENDS "librsvg2-bin, wngerman")
set(CPACK_DEBIAN_TOOLS_PACKAGE_SUGGESTS "korvalint")
set(CPACK_DEBIAN_TOOLS_PACKAGE_CONTROL_EXTRA
    "${CMAKE_BINARY_DIR}/tools-control/postinst;${CMAKE_BINARY_DIR}/tools-control/prerm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
