# Warnings are errors everywhere in our own code, except in the fuzzing build: there another
# compiler meets the sanitizer and fuzzer runtimes, and its remarks must not stop a run.
option(QUILLMERE_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" ON)
add_compile_options(
  -Wall -Wextra -Wpedantic -Wshadow -Wcast-qual -Wformat=2 -Wundef -Wvla
  $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>
  $<$<COMPILE_LANGUAGE:CXX>:-Woverloaded-virtual>
  $<$<BOOL:${QUILLMERE_WARNINGS_AS_ERRORS}>:-Werror>)
