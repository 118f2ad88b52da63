#!/bin/sh
# Remakes the seeds of the host names target in fuzz/corpus/host_names. The first byte picks how
# the rest stands for a disc's name: 0 UTF-16LE, 1 host bytes, 2 Windows-1252, 3 UTF-8. Run by
# hand from the project's root; the corpus is kept in the tree.
set -eu
corpus=fuzz/corpus/host_names
mkdir -p "$corpus"
utf16() { printf '\000'; printf '%s' "$1" | iconv -f latin1 -t UTF-16LE; }
utf16 '..' >"$corpus/utf16_dot_dot"
{ printf '\000'; printf 'a/b\000c\\d.txt' | iconv -f latin1 -t UTF-16LE; } >"$corpus/utf16_slash_and_nul"
printf '\000\000\330x\000' >"$corpus/utf16_lone_surrogate"
printf '\001\377\376\303(name.iso' >"$corpus/host_bytes_not_utf8"
printf '\002Caf\351 \200.txt' >"$corpus/ansi_name"
printf '\003.hidden\n\342\200\250line.txt' >"$corpus/utf8_dot_and_separators"
printf '\003.' >"$corpus/utf8_dot"
python3 -c "import sys; sys.stdout.buffer.write(b'\3' + 'é'.encode() * 200 + b'.flac')" >"$corpus/utf8_long_name"

# The image extraction tool's cue sheets: a sheet beside disc.bin, sub/track.bin and a folder
# folder.bin.
corpus=fuzz/corpus/cue_file_name
mkdir -p "$corpus"
printf 'FILE "disc.bin" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n' >"$corpus/found_bin"
printf 'REM lost\r\nFILE "gone one.bin" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n' >"$corpus/missing_quoted_bin"
printf 'file ../sub/track.bin binary\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n' >"$corpus/unquoted_climbing_name"
printf 'FILE "folder.bin" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n' >"$corpus/folder_named_as_bin"
printf 'TITLE "no file line"\n' >"$corpus/no_file_line"
