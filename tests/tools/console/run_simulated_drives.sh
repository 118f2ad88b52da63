#!/usr/bin/env bash
# ./run on a machine without an optical drive: two simulated recorders with blank discs, made
# once in the user's cache and said on standard error, on which `./run scribex FOLDER LABEL`
# burns at once, from the caller's folder; with QUILLMERE_DRIVES set nothing changes.
#
#   run_simulated_drives.sh REPOSITORY
set -euo pipefail
repo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/Photos/trip"
echo first >"$work/Photos/trip/one.txt"
cd "$work"
export XDG_CACHE_HOME=$work/cache
unset QUILLMERE_DRIVES
drives=$work/cache/quillmere/drives

if compgen -G '/dev/sr*' >/dev/null; then
  "$repo/run" scribex Photos Holiday </dev/null >out 2>err || true
  grep -q 'simulated recorders' err && fail "a machine with a drive got simulated ones"
  echo "1 passed, 0 failed"
  exit 0
fi

for label in Holiday Again; do
  "$repo/run" scribex Photos "$label" </dev/null >out 2>err || fail "burn $label: $(cat out err)"
  [ "$(grep -c 'simulated recorders' err)" -eq 1 ] || fail "no single line on stderr: $(cat err)"
  grep -q "in $drives" err || fail "the line does not name the folder: $(cat err)"
  grep -q 'Process completed successfully!' out || fail "burn $label: $(cat out)"
  # Read whole before they are searched: grep -q would leave a checker writing to a closed pipe.
  info=$(udfinfo "$drives/1-dvd+rw/user.img" 2>/dev/null || true)
  listing=$(7zz l "$drives/1-dvd+rw/user.img" || true)
  grep -qx "label=$label" <<<"$info" || fail "label $label: $info"
  grep -q 'Photos/trip/one.txt' <<<"$listing" || fail "files of $label: $listing"
  grep -qx 'type = dvd+r' "$drives/2-dvd+r/drive.ini" || fail "the second recorder"
done

# Set by the caller, the drives are the caller's: nothing is made, nothing said.
mkdir -p "$work/own/a"
printf '[disc]\ntype = none\n' >"$work/own/a/drive.ini"
QUILLMERE_DRIVES=$work/own "$repo/run" scribex Photos </dev/null >out 2>err && fail "no disc, yet 0"
grep -q 'simulated recorders' err && fail "QUILLMERE_DRIVES set, yet simulated recorders"
grep -q 'There is no disc in the drive.' out || fail "not the caller's drive: $(cat out)"
echo "3 passed, 0 failed"
