# Writes a linker version script that exports every function declared with VX_API in HEADER.
file(READ ${HEADER} text)
# Declarations start a line with VX_API (the name may follow on the next line); the macro's
# own definition does not.
string(REGEX MATCHALL "\nVX_API [^;(#]*[ \n*]([A-Za-z_][A-Za-z0-9_]*)[ ]*\\(" decls "${text}")
set(names "")
foreach(decl IN LISTS decls)
  string(REGEX REPLACE ".*[ \n*]([A-Za-z_][A-Za-z0-9_]*)[ ]*\\($" "\\1" name "${decl}")
  list(APPEND names "${name}")
endforeach()
list(REMOVE_DUPLICATES names)
list(JOIN names ";\n    " body)
file(WRITE ${OUTPUT}.new "VXDATA_1 {\n  global:\n    ${body};\n  local:\n    *;\n};\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
