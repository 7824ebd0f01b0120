# The layers of the program and the direction of their includes:
#   ui -> commands -> editor -> core -> model, and the program's main -> storage
#   commands -> solver (the hint and the new stage) -> model
#   tools -> solver, storage, model;  storage -> model
#   storage implements core's persistence interface and sees that one header of core
#   (rirezur2_publish_header); the program's main hands storage to core.
#   storage, the tools and the solver see the game's data as the kept data (model/kept_data.h)
#   alone, never core's play state: they link no core, and the one header of core that storage
#   sees may include model headers only, which configuring checks (scripts/check-layers.sh checks
#   besides that they name nothing of the play state).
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
# folder holding a link to that header alone. What the header includes the target sees too: each
# layer it includes must be one of MAY_INCLUDE, or configuring fails (and runs again when the
# header changes).
function(rirezur2_publish_header target visibility layer header)
  cmake_parse_arguments(PARSE_ARGV 4 arg "" "" "MAY_INCLUDE")
  set(path ${RIREZUR2_ROOT}/${layer}/${header})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
  file(STRINGS ${path} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[^\"]*\"([^/\"]*).*$" "\\1" included "${line}")
    if(NOT included IN_LIST arg_MAY_INCLUDE)
      message(FATAL_ERROR "${layer}/${header}: ${line}: ${target} sees this header, and so it may "
                          "include only ${arg_MAY_INCLUDE}")
    endif()
  endforeach()
  string(MAKE_C_IDENTIFIER ${header} name)
  set(dir ${CMAKE_BINARY_DIR}/layers/${layer}-${name})
  if(NOT EXISTS ${dir}/${layer}/${header})
    file(MAKE_DIRECTORY ${dir}/${layer})
    file(CREATE_LINK ${RIREZUR2_ROOT}/${layer}/${header} ${dir}/${layer}/${header} SYMBOLIC)
  endif()
  target_include_directories(${target} ${visibility} ${dir})
endfunction()
