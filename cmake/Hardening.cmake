# Debian's hardening flags for the optimised builds (Release and RelWithDebInfo, the ones the tests
# and the package are made from), as dpkg-buildflags gives them with hardening=+all: the stack
# protector, _FORTIFY_SOURCE, format checks, full RELRO and immediate binding. Its -g and -O2 are
# left to the build type, and _FORTIFY_SOURCE needs the optimisation anyway, so Debug builds go
# without. The dpkg-buildflags of Debian 12 does not yet name stack clash and control flow
# protection; both are added where it does not.
find_program(RIREZUR2_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT RIREZUR2_DPKG_BUILDFLAGS)
  message(WARNING "dpkg-buildflags (Debian's dpkg-dev) is missing: building without its hardening flags")
  return()
endif()

# The flags dpkg-buildflags gives for `name` (CPPFLAGS, CXXFLAGS, LDFLAGS), as a list. It runs in
# the source folder, whose path its file prefix map then replaces with "." in what the compiler
# writes, so that the programs are the same wherever the tree lies.
function(rirezur2_dpkg_buildflags name out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            "DEB_${name}_MAINT_STRIP=-g -O2" ${RIREZUR2_DPKG_BUILDFLAGS} --get ${name}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

rirezur2_dpkg_buildflags(CPPFLAGS cppflags)
rirezur2_dpkg_buildflags(CXXFLAGS cxxflags)
rirezur2_dpkg_buildflags(LDFLAGS ldflags)
foreach(flag -fstack-clash-protection -fcf-protection)
  if(NOT flag IN_LIST cxxflags)
    list(APPEND cxxflags ${flag})
  endif()
endforeach()

set(optimised $<CONFIG:Release,RelWithDebInfo>)
foreach(flag IN LISTS cppflags cxxflags)
  add_compile_options($<${optimised}:${flag}>)
endforeach()
foreach(flag IN LISTS ldflags)
  add_link_options($<${optimised}:${flag}>)
endforeach()
list(JOIN cppflags " " cppflags)
list(JOIN cxxflags " " cxxflags)
list(JOIN ldflags " " ldflags)
message(STATUS "Hardening flags for Release and RelWithDebInfo: ${cppflags} ${cxxflags} ${ldflags}")
