# The layers of the suite, top to bottom. A target may link only targets that stand above it
# in this list; quillmere_layer() refuses anything else at configure time. Because every layer
# publishes only its own include folder, a header of a lower layer cannot be reached either.
set(QUILLMERE_LAYERS
  platform
  # The look that the tools and the engine's dialogs share: Qt Widgets, no engine, no tool.
  widgets
  # The multi-recorder tool's burning stack: on platform alone, beside the engine.
  multirecorder
  engine_include
  engine_core
  engine_devices
  engine_filesystems
  engine_jobs
  engine_projects
  engine_api
  # The engine's dialogs: a module over Qt Widgets that the engine loads on first use.
  engine_dialogs
  tools_framework_sdk
  tools_framework
  tools_playlist
  tools_window
  tools_compilation
  tools_recorder
  # What the tools that read a disc or an image share: the disc content browser and its
  # extraction, verify, properties and checksum windows.
  tools_discbrowser
  # A tool's own parts that lie beside it in a library of their own (the media tool's
  # conversion): below every program, so that only its tool builds on them.
  tools_parts
  tools_programs)

# quillmere_layer(TARGET LAYER DEPENDS dep...): links TARGET to the layers it builds on. A
# dependency is a layer's target or a target that quillmere_layer() placed in a layer before.
function(quillmere_layer target layer)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  list(FIND QUILLMERE_LAYERS ${layer} own)
  if(own EQUAL -1)
    message(FATAL_ERROR "${target}: unknown layer ${layer}")
  endif()
  foreach(dep IN LISTS ARG_DEPENDS)
    get_property(dep_layer GLOBAL PROPERTY QUILLMERE_LAYER_OF_${dep})
    if(NOT dep_layer)
      set(dep_layer ${dep})
    endif()
    list(FIND QUILLMERE_LAYERS ${dep_layer} pos)
    if(pos EQUAL -1 OR NOT pos LESS own)
      message(FATAL_ERROR "${target} (${layer}) may not build on ${dep}")
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY QUILLMERE_LAYER_OF_${target} ${layer})
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(${target} INTERFACE ${ARG_DEPENDS})
  else()
    target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
  endif()
endfunction()
