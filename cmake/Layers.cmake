# The layers of the program and the direction of their includes:
#   ui -> commands -> editor -> core -> model, and the program's main -> storage
#   commands -> solver (the hint and the new stage) -> model
#   tools -> solver, storage, model;  storage -> model
#   storage implements core's persistence interface and sees that one header of core
#   (rirezur2_publish_header); the program's main hands storage to core.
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

# A target that may see a single header of a layer, and nothing else of it, sees it through a
# folder holding a link to that header alone.
function(rirezur2_publish_header target visibility layer header)
  string(MAKE_C_IDENTIFIER ${header} name)
  set(dir ${CMAKE_BINARY_DIR}/layers/${layer}-${name})
  if(NOT EXISTS ${dir}/${layer}/${header})
    file(MAKE_DIRECTORY ${dir}/${layer})
    file(CREATE_LINK ${RIREZUR2_ROOT}/${layer}/${header} ${dir}/${layer}/${header} SYMBOLIC)
  endif()
  target_include_directories(${target} ${visibility} ${dir})
endfunction()
