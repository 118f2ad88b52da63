#!/bin/sh
# Pictures of the image tool's windows under a virtual display: the plain look, both themes,
# and the light theme at 200 %. Look at them before calling a window done.
#
#   tests/tools/imagent/screenshots.sh BUILD_FOLDER OUTPUT_FOLDER
set -eu
build=$1
out=$2
shots="$build/tests/imagent_screens"
for theme in Plain Light Dark; do
  name=$theme
  [ "$theme" = Plain ] && theme=
  xvfb-run -a -s "-screen 0 1920x1200x24" "$shots" "$out/$name" "$theme"
done
QT_SCALE_FACTOR=2 xvfb-run -a -s "-screen 0 3000x2000x24" "$shots" "$out/Light200" Light
QT_SCALE_FACTOR=2 xvfb-run -a -s "-screen 0 3000x2000x24" "$shots" "$out/Dark200" Dark
QT_SCALE_FACTOR=2 xvfb-run -a -s "-screen 0 3000x2000x24" "$shots" "$out/Boot200" Dark boot
echo "$out"
