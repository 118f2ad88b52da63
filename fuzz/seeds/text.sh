#!/bin/sh
# The seeds of the text group (config, language, cd_text, stored, options, ifo, mpeg), written
# by the engine's own writers, and the first packs of a video CD and a super video CD clip that
# ffmpeg makes; the xml seeds are written by hand. Run from the project's root after
# `cmake --preset release`.
set -eu
cmake --build build --target fuzz_text_seeds
build/fuzz/fuzz_text_seeds fuzz/corpus
clip=$(mktemp --suffix=.mpg)
trap 'rm -f "$clip"' EXIT
for target in pal-vcd ntsc-svcd; do
  ffmpeg -v error -y -f lavfi -i testsrc=duration=0.2:size=352x288 -f lavfi -i sine=duration=0.2 \
    -target "$target" "$clip"
  head -c $((3 * 2324)) "$clip" >"fuzz/corpus/mpeg/$target-first-packs"
done
