#!/bin/sh
# Pictures of the image tool's windows under a virtual display, in each mode (the bridge of
# both file systems, ISO 9660, UDF and the boot image): the plain look, both themes, and both
# themes at 200 %. Look at them before calling a window done.
#
#   tests/tools/imagent/screenshots.sh BUILD_FOLDER OUTPUT_FOLDER
set -eu
build=$1
out=$2
shots="$build/tests/imagent_screens"
xvfb-run -a -s "-screen 0 1920x1200x24" "$shots" "$out/Plain" ""
for mode in BRIDGE ISO UDF BOOT; do
  for theme in Light Dark; do
    xvfb-run -a -s "-screen 0 1920x1200x24" "$shots" "$out/$mode-$theme" "$theme" "$mode"
    QT_SCALE_FACTOR=2 xvfb-run -a -s "-screen 0 3000x2000x24" "$shots" "$out/$mode-${theme}200" \
      "$theme" "$mode"
  done
done
echo "$out"
