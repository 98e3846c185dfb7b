# Layered include roots. A layer's library sees only the headers of its own
# layer and of the layers below it: each layer gets an include root in the
# build tree that holds links to its own sources, so that an include of a
# layer above fails to compile.
#
#   gw_layer_root(NAME REL [FILES_ONLY])
#     makes ${GW_INCLUDE_ROOTS}/NAME/REL a link to ${CMAKE_SOURCE_DIR}/REL
#     (a folder link), or, with FILES_ONLY, a folder of links to the files
#     directly in it (so its subfolders stay out of reach); sets
#     gw_root_NAME to the root.
set(GW_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include-roots)

function(gw_layer_root name rel)
  set(root ${GW_INCLUDE_ROOTS}/${name})
  set(target ${root}/${rel})
  get_filename_component(parent ${target} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(ARGN STREQUAL "FILES_ONLY")
    file(MAKE_DIRECTORY ${target})
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${rel}/*.h)
    foreach(h ${headers})
      get_filename_component(leaf ${h} NAME)
      if(NOT EXISTS ${target}/${leaf})
        file(CREATE_LINK ${h} ${target}/${leaf} SYMBOLIC)
      endif()
    endforeach()
  elseif(NOT EXISTS ${target})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${rel} ${target} SYMBOLIC)
  endif()
  set(gw_root_${name} ${root} PARENT_SCOPE)
endfunction()
