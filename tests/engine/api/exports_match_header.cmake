# Compares the functions that LIBRARY exports (nm -D --defined-only) with the functions that
# HEADER declares with VX_API; any difference either way fails.
file(READ ${HEADER} text)
# Comments and preprocessor lines out, then every declaration that starts with VX_API; the
# function's name is the identifier just before its first "(".
string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" text "${text}")
string(REGEX REPLACE "\n#[^\n]*" "\n" text "${text}")
string(REGEX MATCHALL "VX_API[^;]*;" declarations "${text}")
set(declared "")
foreach(declaration IN LISTS declarations)
  string(REGEX MATCH "([A-Za-z_][A-Za-z0-9_]*)[ \n]*\\(" name "${declaration}")
  list(APPEND declared "${CMAKE_MATCH_1}")
endforeach()
list(SORT declared)

execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${symbols}")
set(exported "")
foreach(line IN LISTS lines)
  # "address type name[@@version]"; type A marks the version node itself, not a symbol.
  if(line MATCHES "^[0-9a-fA-F]* *([A-Za-z]) ([^@ ]+)")
    if(NOT CMAKE_MATCH_1 STREQUAL "A")
      list(APPEND exported "${CMAKE_MATCH_2}")
    endif()
  endif()
endforeach()
list(SORT exported)

list(LENGTH declared count)
if(count EQUAL 0)
  message(FATAL_ERROR "no VX_API declaration found in ${HEADER}")
endif()
set(missing ${declared})
list(REMOVE_ITEM missing ${exported})
set(extra ${exported})
list(REMOVE_ITEM extra ${declared})
if(missing OR extra)
  message(FATAL_ERROR "declared but not exported: ${missing}\nexported but not declared: ${extra}")
endif()
message(STATUS "${count} functions, exported as declared")
