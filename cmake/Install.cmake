# The installed suite. The programs, the engine library, the modules they load at run time,
# the themes, the user guide and the language template lie together in one program folder, as
# in build/bin: every program finds the library and the others beside itself (the run path is
# $ORIGIN, and a program's folder is that of its real file). bin/ holds a link to each program
# and share/ the desktop entries and their icons.
include(GNUInstallDirs)

set(QUILLMERE_PROGRAM_DIR "${CMAKE_INSTALL_LIBEXECDIR}/quillmere" CACHE STRING
  "Folder below the prefix that holds the programs, the engine library and its modules")
if(IS_ABSOLUTE "${QUILLMERE_PROGRAM_DIR}")
  message(FATAL_ERROR "QUILLMERE_PROGRAM_DIR is a folder below the prefix, not ${QUILLMERE_PROGRAM_DIR}")
endif()

# The targets of `dir` and the folders below it.
function(_quillmere_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _quillmere_targets_below(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Every program of tools/ but those made only for the build, and every shared library and
# module of the engine and the platform layer: what lands in build/bin is what is installed.
_quillmere_targets_below(${PROJECT_SOURCE_DIR}/tools _tool_targets)
_quillmere_targets_below(${PROJECT_SOURCE_DIR}/engine _engine_targets)
_quillmere_targets_below(${PROJECT_SOURCE_DIR}/platform _platform_targets)
set(QUILLMERE_PROGRAMS)
foreach(target IN LISTS _tool_targets)
  get_target_property(kind ${target} TYPE)
  get_target_property(buildOnly ${target} QUILLMERE_BUILD_ONLY)
  if(kind STREQUAL "EXECUTABLE" AND NOT buildOnly)
    list(APPEND QUILLMERE_PROGRAMS ${target})
  endif()
endforeach()
set(_libraries)
foreach(target IN LISTS _engine_targets _platform_targets)
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "SHARED_LIBRARY" OR kind STREQUAL "MODULE_LIBRARY")
    list(APPEND _libraries ${target})
  endif()
endforeach()

install(TARGETS ${QUILLMERE_PROGRAMS} RUNTIME DESTINATION ${QUILLMERE_PROGRAM_DIR})
install(TARGETS ${_libraries} LIBRARY DESTINATION ${QUILLMERE_PROGRAM_DIR} NAMELINK_SKIP)
# The style sheets alone: the marks they draw are compiled into the programs.
file(GLOB _themes CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/widgets/themes/*.qss)
install(FILES ${_themes} DESTINATION ${QUILLMERE_PROGRAM_DIR}/themes)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/guide/ DESTINATION ${QUILLMERE_PROGRAM_DIR}/help)
# A sanitized build writes no template (tools/languages).
if(QUILLMERE_SANITIZE)
  set(_template_optional OPTIONAL)
endif()
install(FILES ${QUILLMERE_LANGUAGE_TEMPLATE} DESTINATION ${QUILLMERE_PROGRAM_DIR}/languages
  ${_template_optional})

# bin/NAME -> the program in the program folder, as a relative link so that the prefix can move.
file(RELATIVE_PATH _to_programs /${CMAKE_INSTALL_BINDIR} /${QUILLMERE_PROGRAM_DIR})
foreach(program IN LISTS QUILLMERE_PROGRAMS)
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    message(STATUS \"Installing: \${link}\")
    file(CREATE_LINK \"${_to_programs}/${program}\" \"\${link}\" SYMBOLIC)")
endforeach()

# A program's desktop entry lies in its own folder (tools/<tool>/*.desktop); its icon, of the
# entry's Icon name, in that folder or another tool's. The tools' own entries are hidden from
# the menus (the launcher starts them) and name their windows to the desktop.
file(GLOB _desktop_entries CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/*/*.desktop)
foreach(entry IN LISTS _desktop_entries)
  # An entry of a program that this build does not make is not installed.
  file(STRINGS ${entry} _exec REGEX "^Exec=")
  string(REGEX REPLACE "^Exec=([^ ]*).*" "\\1" _exec "${_exec}")
  if(NOT _exec IN_LIST QUILLMERE_PROGRAMS)
    continue()
  endif()
  install(FILES ${entry} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  file(STRINGS ${entry} _icon REGEX "^Icon=")
  string(REGEX REPLACE "^Icon=" "" _icon "${_icon}")
  get_filename_component(_folder ${entry} DIRECTORY)
  file(GLOB_RECURSE _icon_file ${_folder}/${_icon}.svg)
  if(NOT _icon_file)
    file(GLOB_RECURSE _icon_file ${PROJECT_SOURCE_DIR}/tools/${_icon}.svg)
  endif()
  if(NOT _icon_file)
    message(FATAL_ERROR "${entry}: no ${_icon}.svg among the tools' icons")
  endif()
  list(GET _icon_file 0 _icon_file)
  install(FILES ${_icon_file} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endforeach()
