# Every library sees only the headers of the libraries it links. Each library publishes its own
# headers in an include directory of its own in the build tree (symbolic links to the sources,
# under their usual "dir/name.h" paths); there is no include path that opens the whole source tree,
# so a header included across a layer the library does not link fails to build.
#
# tarvik_publish_headers(<target> <base> <subdir> [<header>...])
#   publishes <base>/<subdir>/<header> as "<subdir>/<header>" to <target> and its dependents;
#   without headers named, every *.h of that one directory (not of its subdirectories).
function(tarvik_publish_headers target base subdir)
  tarvik_link_headers(${CMAKE_BINARY_DIR}/include/${target} ${target} ${base} ${subdir} ${ARGN})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${CMAKE_BINARY_DIR}/include/${target})
  else()
    target_include_directories(${target} PUBLIC ${CMAKE_BINARY_DIR}/include/${target})
  endif()
endfunction()

# tarvik_private_headers(<target> <base> <subdir> [<header>...])
#   the same for the headers of <target>'s own pieces: only <target> itself sees them.
function(tarvik_private_headers target base subdir)
  tarvik_link_headers(${CMAKE_BINARY_DIR}/include-private/${target} ${target} ${base} ${subdir} ${ARGN})
  target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/include-private/${target})
endfunction()

function(tarvik_link_headers root target base subdir)
  if(ARGN)
    set(headers ${ARGN})
  else()
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${base}/${subdir} ${base}/${subdir}/*.h)
  endif()
  file(MAKE_DIRECTORY ${root}/${subdir})
  foreach(header IN LISTS headers)
    if(NOT EXISTS ${base}/${subdir}/${header})
      message(FATAL_ERROR "${target}: no header ${subdir}/${header}")
    endif()
    file(CREATE_LINK ${base}/${subdir}/${header} ${root}/${subdir}/${header} SYMBOLIC)
  endforeach()
endfunction()
