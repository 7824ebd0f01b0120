# Places the shipped data files in DEST_DIR, each only where it is absent, so that building,
# rebuilding or installing never overwrites a player's stages and records.
#   cmake -DSOURCE_DIR=<data> -DDEST_DIR=<folder of the program> -P PlaceDataFiles.cmake
foreach(name MENDATA1.txt MENDATA2.txt BEST1.txt BEST2.txt MYDATA1.txt MYDATA2.txt)
  if(NOT EXISTS "${DEST_DIR}/${name}")
    file(COPY "${SOURCE_DIR}/${name}" DESTINATION "${DEST_DIR}")
    message(STATUS "Placed ${DEST_DIR}/${name}")
  endif()
endforeach()
