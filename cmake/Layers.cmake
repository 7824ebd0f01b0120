# The layers of the program and the direction of their includes:
#   model <- storage <- core <- editor <- ui
#   model <- solver <- tools, and solver <- ui (the hint)
# Every include names its layer ("core/game.h"). A target sees a layer only through the folder that
# rirezur2_publish_layer makes for it under the build tree, holding a single link to that layer's
# sources, so an include of a layer the target does not link fails to compile.
function(rirezur2_publish_layer target visibility layer)
  set(dir ${CMAKE_BINARY_DIR}/layers/${layer})
  if(NOT EXISTS ${dir}/${layer})
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${RIREZUR2_ROOT}/${layer} ${dir}/${layer} SYMBOLIC)
  endif()
  target_include_directories(${target} ${visibility} ${dir})
endfunction()
