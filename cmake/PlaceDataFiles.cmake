# Places the shipped data files in DEST_DIR, each only where it is absent, so that building,
# rebuilding or installing never overwrites a player's stages and records.
#   cmake -DSOURCE_DIR=<data> -DDEST_DIR=<folder of the program> [-DEARLIER_DIR=<folder>]
#         -P PlaceDataFiles.cmake
# A portable install made before the game moved into lib/rirezur2 kept the program and its six
# files in the prefix itself (EARLIER_DIR): where that folder holds all six, they are carried over
# instead of the shipped ones, so the player's records follow the program; the earlier files stay.
set(names MENDATA1.txt MENDATA2.txt BEST1.txt BEST2.txt MYDATA1.txt MYDATA2.txt)
set(from "${SOURCE_DIR}")
if(DEFINED EARLIER_DIR)
  set(all_there TRUE)
  foreach(name IN LISTS names)
    if(NOT EXISTS "${EARLIER_DIR}/${name}")
      set(all_there FALSE)
    endif()
  endforeach()
  if(all_there)
    set(from "${EARLIER_DIR}")
  endif()
endif()
foreach(name IN LISTS names)
  if(NOT EXISTS "${DEST_DIR}/${name}")
    file(COPY "${from}/${name}" DESTINATION "${DEST_DIR}")
    message(STATUS "Placed ${DEST_DIR}/${name} (from ${from})")
  endif()
endforeach()
