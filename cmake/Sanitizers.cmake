if(QUILLMERE_SANITIZE)
  list(JOIN QUILLMERE_SANITIZE "," _sanitizers)
  add_compile_options(-fsanitize=${_sanitizers} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${_sanitizers})
endif()

# The fuzzing build: every object carries libFuzzer's coverage; only the fuzz programs link its
# main (fuzz/CMakeLists.txt). Its sanitizer runtimes live in the programs alone, so the shared
# libraries are linked without --no-undefined there.
set(QUILLMERE_NO_UNDEFINED -Wl,--no-undefined)
if(QUILLMERE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QUILLMERE_FUZZ needs clang (libFuzzer); the fuzz preset names clang-14")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
  set(QUILLMERE_NO_UNDEFINED "")
endif()
