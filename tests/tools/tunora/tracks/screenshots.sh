#!/bin/sh
# Pictures of the track list's windows under a virtual display: the plain look, both themes,
# and both themes at 200 %. Look at them before calling a window done.
#
#   tests/tools/tunora/tracks/screenshots.sh BUILD_FOLDER OUTPUT_FOLDER
set -eu
build=$1
out=$2
shots="$build/tests/tunora_tracks_screens"
xvfb-run -a -s "-screen 0 1920x1200x24" "$shots" "$out/Plain" ""
for theme in Light Dark; do
  xvfb-run -a -s "-screen 0 1920x1200x24" "$shots" "$out/$theme" "$theme"
  QT_SCALE_FACTOR=2 xvfb-run -a -s "-screen 0 3000x2000x24" "$shots" "$out/${theme}200" "$theme"
done
echo "$out"
