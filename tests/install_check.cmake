# A staged install (DESTDIR) writes nothing outside the stage, lays the game out as a package
# does, leaves a player's data file next to the program as it was on a second install, and
# carries over the files of an earlier portable install from the prefix itself.
#   cmake -DBUILD_DIR=<build> -DSTAGE=<empty folder> -P install_check.cmake
set(prefix /opt/rirezur2-install-check)
if(EXISTS ${prefix})
  message(FATAL_ERROR "${prefix} exists before the install")
endif()
file(REMOVE_RECURSE ${STAGE})

function(install_staged)
  set(ENV{DESTDIR} ${STAGE})
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  if(EXISTS ${prefix})
    message(FATAL_ERROR "the install wrote into ${prefix}, outside DESTDIR")
  endif()
endfunction()

install_staged()
set(root ${STAGE}${prefix})
foreach(file
    lib/rirezur2/rirezur2
    lib/rirezur2/MENDATA1.txt lib/rirezur2/MENDATA2.txt lib/rirezur2/BEST1.txt
    lib/rirezur2/BEST2.txt lib/rirezur2/MYDATA1.txt lib/rirezur2/MYDATA2.txt
    bin/rirezur2-solve bin/rirezur2-generate
    share/applications/${APP_ID}.desktop
    share/icons/hicolor/scalable/apps/rirezur2.svg
    share/metainfo/${APP_ID}.metainfo.xml
    share/man/man6/rirezur2.6.gz share/man/man1/rirezur2-solve.1.gz
    share/man/man1/rirezur2-generate.1.gz share/doc/rirezur2/copyright share/doc/rirezur2/changelog.gz)
  if(NOT EXISTS ${root}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
# bin/rirezur2 leads to the program through a relative link, so the tree may lie anywhere.
file(READ_SYMLINK ${root}/bin/rirezur2 target)
if(NOT target STREQUAL "../lib/rirezur2/rirezur2")
  message(FATAL_ERROR "bin/rirezur2 leads to '${target}'")
endif()
file(REAL_PATH ${root}/bin/rirezur2 resolved)
file(REAL_PATH ${root}/lib/rirezur2/rirezur2 program)
if(NOT resolved STREQUAL program)
  message(FATAL_ERROR "bin/rirezur2 does not lead to the program")
endif()
# The package's own additions stay out of a plain install.
foreach(file games share/lintian)
  if(EXISTS ${root}/${file})
    message(FATAL_ERROR "a plain install made ${file}, which only the package has")
  endif()
endforeach()

file(WRITE ${root}/lib/rirezur2/MYDATA1.txt "a player's records")
install_staged()
file(READ ${root}/lib/rirezur2/MYDATA1.txt kept)
if(NOT kept STREQUAL "a player's records")
  message(FATAL_ERROR "the second install replaced a player's MYDATA1.txt")
endif()

# An earlier portable install kept the six files in the prefix itself: they are carried over, and
# stay where they were.
file(REMOVE_RECURSE ${STAGE})
set(names MENDATA1.txt MENDATA2.txt BEST1.txt BEST2.txt MYDATA1.txt MYDATA2.txt)
foreach(name IN LISTS names)
  file(WRITE ${root}/${name} "earlier ${name}")
endforeach()
install_staged()
foreach(name IN LISTS names)
  file(READ ${root}/lib/rirezur2/${name} carried)
  file(READ ${root}/${name} earlier)
  if(NOT carried STREQUAL "earlier ${name}" OR NOT earlier STREQUAL "earlier ${name}")
    message(FATAL_ERROR "${name} of the earlier install was not carried over")
  endif()
endforeach()
file(REMOVE_RECURSE ${STAGE})
message(STATUS "staged install as expected")
