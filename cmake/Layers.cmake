# The layers of the suite, top to bottom. A target may link only targets that stand above it
# in this list; quillmere_layer() refuses anything else at configure time. Because every layer
# publishes only its own include folder, a header of a lower layer cannot be reached either.
set(QUILLMERE_LAYERS
  platform
  engine_include
  engine_core
  engine_devices
  engine_filesystems
  engine_jobs
  engine_projects
  engine_api
  tools_framework_sdk
  tools_framework
  tools_playlist
  tools_window
  tools_compilation
  tools_recorder
  tools_programs)

# quillmere_layer(TARGET LAYER DEPENDS dep...): links TARGET to the layers it builds on.
function(quillmere_layer target layer)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  list(FIND QUILLMERE_LAYERS ${layer} own)
  if(own EQUAL -1)
    message(FATAL_ERROR "${target}: unknown layer ${layer}")
  endif()
  foreach(dep IN LISTS ARG_DEPENDS)
    list(FIND QUILLMERE_LAYERS ${dep} pos)
    if(pos EQUAL -1 OR NOT pos LESS own)
      message(FATAL_ERROR "${target} (${layer}) may not build on ${dep}")
    endif()
  endforeach()
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(${target} INTERFACE ${ARG_DEPENDS})
  else()
    target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
  endif()
endfunction()
