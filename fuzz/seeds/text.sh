#!/bin/sh
# The seeds of the text group (config, language, cd_text, stored, options, ifo, mpeg), written
# by the engine's own writers; the xml seeds are written by hand. Run from the project's root
# after `cmake --preset release`.
set -eu
cmake --build build --target fuzz_text_seeds
build/fuzz/fuzz_text_seeds fuzz/corpus
