#!/usr/bin/env bash
# The suite installed with DESTDIR into a temporary root: the programs are reached through
# bin/, find the engine library and the simulated recorder beside their real files (no
# library path set), and the console burner burns a disc from there; the themes, the user
# guide and the language template lie where the programs look for them; each desktop entry is
# valid and has its icon in the hicolor theme.
#
#   installed_suite.sh BUILD_FOLDER
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
passed=0
pass() { passed=$((passed + 1)); }

root=$work/root
prefix=/opt/quillmere
DESTDIR=$root cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  fail "cmake --install: $(tail -5 "$work/install.log")"
top=$root$prefix
programs=$top/libexec/quillmere

# The layout: links in bin/, everything else together in the program folder.
[ -x "$programs/scribex" ] || fail "scribex is not in the program folder"
for program in "$programs"/*; do
  [ -f "$program" ] && [ -x "$program" ] && [[ $program != *.so ]] || continue
  name=$(basename "$program")
  [ -L "$top/bin/$name" ] || fail "bin/$name is no link"
  [ "$(readlink -f "$top/bin/$name")" = "$(readlink -f "$program")" ] ||
    fail "bin/$name does not lead to the program folder"
done
for file in libvxdata_x64.so libquillmere_simulator.so libquillmere_aspi.so libquillmere_dialogs.so themes/Light.qss themes/Dark.qss \
  help/index.html languages/English.lng; do
  [ -f "$programs/$file" ] || fail "$file is not in the program folder"
done
# The user guide has a section for each program installed, and no path of another system.
for program in "$programs"/*; do
  [ -f "$program" ] && [ -x "$program" ] && [[ $program != *.so ]] || continue
  grep -q "<h2 id=\"$(basename "$program")\">" "$programs/help/index.html" ||
    fail "the user guide has no section on $(basename "$program")"
done
grep -qiE 'C:\\|\.exe\b|registry' "$programs/help/index.html" && fail "the user guide speaks of Windows"
# What bin/ builds without installing stays out: test programs, the template's writer.
grep -q language_template <<<"$(ls "$programs")" && fail "a build-only program was installed"
empty=$(find "$top" -type d -empty)
[ -z "$empty" ] || fail "empty folders were installed: $empty"
pass

# Each program resolves its libraries without a library path, and none runs from the build.
for program in "$programs"/*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  env -u LD_LIBRARY_PATH ldd "$program" >"$work/ldd" 2>&1 || continue
  grep -q 'not found' "$work/ldd" && fail "$(basename "$program"): $(grep 'not found' "$work/ldd")"
  grep -q "$build" "$work/ldd" && fail "$(basename "$program") links from the build folder"
  grep -q "$build" <<<"$(readelf -d "$program")" && fail "$(basename "$program") keeps the build's run path"
done
pass

# The console burner from bin/, on a simulated blank DVD+RW: the engine and the simulator
# come from the program folder, since nothing else is on any search path.
mkdir -p "$work/drives/1-dvd+rw" "$work/Photos/trip"
printf '[disc]\ntype = dvd+rw\n' >"$work/drives/1-dvd+rw/drive.ini"
echo first >"$work/Photos/trip/one.txt"
(cd "$work" && env -u LD_LIBRARY_PATH QUILLMERE_DRIVES="$work/drives" HOME="$work/home" \
  XDG_CONFIG_HOME="$work/config" "$top/bin/scribex" Photos Installed </dev/null >"$work/out" 2>&1) ||
  fail "scribex from the installed suite: $(cat "$work/out")"
grep -q 'Process completed successfully!' "$work/out" || fail "scribex: $(cat "$work/out")"
# Whole outputs are searched: a pipe that grep -q closes early fails its writer under pipefail.
grep -qx 'label=Installed' <<<"$(udfinfo "$work/drives/1-dvd+rw/user.img" 2>/dev/null)" ||
  fail "the burned disc has not the label"
grep -q 'Photos/trip/one.txt' <<<"$(7zz l "$work/drives/1-dvd+rw/user.img")" ||
  fail "the burned disc lacks the folder"
pass

# The image tool from bin/, off screen: it makes an ISO image of the same folder and closes.
if [ -x "$programs/imagent" ]; then
  mkdir -p "$work/runtime" && chmod 700 "$work/runtime"
  (cd "$work" && env -u LD_LIBRARY_PATH QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime" \
    HOME="$work/home" XDG_CONFIG_HOME="$work/config" \
    "$top/bin/imagent" ISO Photos photos.iso -X </dev/null >"$work/out" 2>&1) ||
    fail "imagent from the installed suite: $(cat "$work/out")"
  grep -qi 'Photos/trip/one.txt' <<<"$(7zz l "$work/photos.iso")" || fail "the image lacks the folder"
  pass
fi

# Desktop entries: valid, each with its icon where the desktop looks for it.
# The launcher is the suite's entry in the desktop's menu.
[ ! -x "$programs/quillmere" ] || [ -f "$top/share/applications/quillmere.desktop" ] ||
  fail "no desktop entry for the launcher"
shopt -s nullglob
entries=("$top"/share/applications/*.desktop)
for entry in "${entries[@]}"; do
  desktop-file-validate "$entry" >"$work/validate" 2>&1 || fail "$(basename "$entry"): $(cat "$work/validate")"
  [ -s "$work/validate" ] && fail "$(basename "$entry"): $(cat "$work/validate")"
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [ -f "$top/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "$(basename "$entry"): no icon $icon"
  exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  [ -x "$top/bin/$exec" ] || fail "$(basename "$entry"): $exec is not in bin/"
done
pass

echo "$passed passed, 0 failed"
