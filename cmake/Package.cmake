# The Debian package (scripts/package.sh): the installed tree under /usr, its Depends found from
# the shared libraries of the programs, plus what the game needs at run time that no library
# names: the Japanese gothic font and Qt's own Japanese texts.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rirezur2)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The RIREZUR2 developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turtle jumping puzzle game, in Japanese")
set(CPACK_PACKAGE_DESCRIPTION
    "A puzzle for one player, in Japanese: turn every turtle shell-up by jumping turtles over\n"
    "each other. A normal mode on a square grid and a variant mode on a hexagonal lattice, records\n"
    "for every stage, a move notation and a stage editor. Each user's records are kept in their own\n"
    "folder. With rirezur2-solve, an exact solver, and rirezur2-generate, the stage generator.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_RESOURCE_FILE_LICENSE ${RIREZUR2_ROOT}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The RIREZUR2 developers <rirezur2@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, qt6-translations-l10n")
include(CPack)
