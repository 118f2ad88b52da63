# quillmere_beside_programs(TARGET FOLDER file...): copies the files into FOLDER of bin/, where
# the programs look for them beside themselves, whenever a source changes.
function(quillmere_beside_programs target folder)
  set(copies)
  foreach(file IN LISTS ARGN)
    get_filename_component(name ${file} NAME)
    set(copy ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${folder}/${name})
    add_custom_command(OUTPUT ${copy} COMMAND ${CMAKE_COMMAND} -E copy ${file} ${copy}
      DEPENDS ${file})
    list(APPEND copies ${copy})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${copies})
endfunction()
