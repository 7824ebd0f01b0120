# The shipped stage sets with empty records (data/), placed next to the program where absent, at
# every build and at install.
set(RIREZUR2_DATA_DIR ${RIREZUR2_ROOT}/data)
add_custom_target(rirezur2_data ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${RIREZUR2_DATA_DIR} -DDEST_DIR=$<TARGET_FILE_DIR:rirezur2>
          -P ${RIREZUR2_ROOT}/cmake/PlaceDataFiles.cmake
  COMMENT "Placing the shipped data files where absent"
  VERBATIM)
add_dependencies(rirezur2_data rirezur2)
# At install, beside the installed program, under DESTDIR when it is set (a staged or packaged
# install); the files of an earlier portable install in the prefix itself are carried over.
install(CODE "execute_process(COMMAND \"${CMAKE_COMMAND}\" \"-DSOURCE_DIR=${RIREZUR2_DATA_DIR}\"
  \"-DDEST_DIR=\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${RIREZUR2_PROGRAM_DIR}\"
  \"-DEARLIER_DIR=\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\"
  -P \"${RIREZUR2_ROOT}/cmake/PlaceDataFiles.cmake\" COMMAND_ERROR_IS_FATAL ANY)")
