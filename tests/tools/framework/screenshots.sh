#!/bin/sh
# Pictures of a tool's windows under a virtual display: the plain look, both themes, and both
# themes at 200 %, taken by one of the picture programs of the build (screen_shots.h). Each
# VARIANT (a mode of the tool) is taken in both themes and at 200 % too, into folders named
# VARIANT-THEME. Look at the pictures before calling a window done.
#
#   tests/tools/framework/screenshots.sh PROGRAM BUILD_FOLDER OUTPUT_FOLDER [VARIANT...]
#
# PROGRAM is disc_tools_screens, parallo_screens, imagent_screens (variants BRIDGE ISO UDF BOOT),
# options_screens, tunora_tracks_screens or engine_dialogs_screens (the engine's own dialogs and
# the burn dialog's pages).
set -eu
shots="$2/tests/$1"
out=$3
shift 3
shoot() {
  xvfb-run -a -s "-screen 0 1920x1200x24" "$shots" "$@"
}
shoot_large() {
  QT_SCALE_FACTOR=2 xvfb-run -a -s "-screen 0 3000x2000x24" "$shots" "$@"
}
shoot "$out/Plain" ""
if [ $# -eq 0 ]; then
  for theme in Light Dark; do
    shoot "$out/$theme" "$theme"
    shoot_large "$out/${theme}200" "$theme"
  done
fi
for variant in "$@"; do
  for theme in Light Dark; do
    shoot "$out/$variant-$theme" "$theme" "$variant"
    shoot_large "$out/$variant-${theme}200" "$theme" "$variant"
  done
done
echo "$out"
