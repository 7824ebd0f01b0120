# The Debian package (scripts/package.sh): the installed tree under /usr, its Depends found from
# the shared libraries of the programs, plus what the game needs at run time that no library
# names: the Japanese gothic font, and, recommended, Qt's own Japanese texts, without which Qt's
# buttons are in English, and Qt's Wayland plugin, without which a Wayland desktop runs the game
# through XWayland at best.

# Who publishes the package. The default is only a placeholder: set it, and sign the changelog's
# latest entry with the same, before publishing.
set(RIREZUR2_MAINTAINER "The RIREZUR2 developers <rirezur2@example.org>" CACHE STRING
    "Maintainer of the Debian package, as \"Name <address>\"")

# The changelog, kept in the tree in Debian's form (its latest entry names the project's version),
# installed compressed as Debian wants it: gzip -9n, as the man pages.
file(STRINGS ${RIREZUR2_ROOT}/changelog latest LIMIT_COUNT 1)
if(NOT latest MATCHES "^rirezur2 \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "The latest entry of ${RIREZUR2_ROOT}/changelog is not the one of version "
                      "${PROJECT_VERSION}: ${latest}")
endif()
find_program(RIREZUR2_GZIP gzip REQUIRED)
set(changelog ${CMAKE_BINARY_DIR}/doc/changelog)
add_custom_command(OUTPUT ${changelog}.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${RIREZUR2_ROOT}/changelog ${changelog}
  COMMAND ${RIREZUR2_GZIP} -9n --force ${changelog}
  DEPENDS ${RIREZUR2_ROOT}/changelog
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(rirezur2_changelog ALL DEPENDS ${changelog}.gz)
install(FILES ${changelog}.gz DESTINATION share/doc/rirezur2)

# A stripped install (the package's, or cmake --install --strip) also drops the sections that only
# say which compiler made the programs, as Debian's dh_strip does.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program ${RIREZUR2_PROGRAM_DIR}/$<TARGET_FILE_NAME:rirezur2>
                    bin/$<TARGET_FILE_NAME:rirezur2-solve> bin/$<TARGET_FILE_NAME:rirezur2-generate>)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${program}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")

# The package only: Debian's games lie in /usr/games, so the game is linked there too (like
# bin/rirezur2, to the program beside its six files), and lintian's overrides, each with its
# reason.
set(CPACK_CUSTOM_INSTALL_VARIABLES RIREZUR2_DEBIAN_PACKAGE=ON)
install(CODE "
  if(RIREZUR2_DEBIAN_PACKAGE)
    set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    file(MAKE_DIRECTORY \"\${root}/games\")
    file(CREATE_LINK ../${RIREZUR2_PROGRAM_DIR}/$<TARGET_FILE_NAME:rirezur2>
         \"\${root}/games/rirezur2\" SYMBOLIC)
    # file(INSTALL) puts DESTDIR in front itself.
    file(INSTALL \"${RIREZUR2_ROOT}/cmake/lintian-overrides\"
         DESTINATION \"\${CMAKE_INSTALL_PREFIX}/share/lintian/overrides\" RENAME rirezur2)
  endif()")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rirezur2)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The RIREZUR2 developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turtle jumping puzzle game, in Japanese")
# Lines of at most 80 characters, as Debian's control files want them.
set(CPACK_PACKAGE_DESCRIPTION
    "A puzzle for one player, in Japanese: turn every turtle shell-up by jumping\n"
    "turtles over each other. A normal mode on a square grid and a variant mode on\n"
    "a hexagonal lattice, records for every stage, a move notation and a stage\n"
    "editor. Each user's records are kept in their own folder. With rirezur2-solve,\n"
    "an exact solver, and rirezur2-generate, the stage generator.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_RESOURCE_FILE_LICENSE ${RIREZUR2_ROOT}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${RIREZUR2_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-wayland")
include(CPack)
