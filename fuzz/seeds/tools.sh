#!/bin/sh
# Remakes the seeds of the tools' targets in fuzz/corpus: files in the forms the tools write
# (compilations, settings, playlists, cue sheets) and the English language template of a release
# build (run `cmake --build build --target language_template` first). Run by hand from the
# project's root; the corpus is kept in the tree.
set -eu
corpus=fuzz/corpus
mkdir -p "$corpus/compilation" "$corpus/settings" "$corpus/playlist" "$corpus/playlist_cue_sheet" \
  "$corpus/window_language"

cat >"$corpus/compilation/saved.vxfl" <<'X'
<?xml version="1.0" encoding="UTF-8"?>
<compilation name="Backup &lt;&amp;&gt; &quot;2024&quot;" version="3">
 <dir name="Docs" date="2024-03-05T14:07:09+01:00" parameter="" priority="75" hidden="1" size="0">
  <file name="ä b.txt" date="2024-03-06T14:07:09+01:00" parameter="x" priority="0" hidden="0" size="5000000000" source="/home/u/ä b.txt" checksum="abc"/>
  <file name="raw" date="" parameter="" priority="0" hidden="0" size="1" source="/home/u/raw�" sourcebytes="/home/u/raw%FF"/>
 </dir>
 <track name="old" date="" parameter="" priority="0" hidden="0" size="3" source="/o"/>
</compilation>
X
printf '<compilation name="Old"><dir name="a" date="05.03.2024 14:07:09"><dir name="b" date="3/5/2024 2:07:09 PM"><x name="c" size="7"><y/></x></dir></dir></compilation>' \
  >"$corpus/compilation/old-dates-nested.vxfl"

printf '; kept as it is\r\n[Quillmere]\r\nTheme = Dark Blue\r\nSleep=0\r\nPath="C:\\a, b" %%1 \\n ;x\r\n\r\n[DataCD]\r\nMaximized=1\r\nCache=8589934592\r\n' \
  >"$corpus/settings/saved.ini"
printf 'loose=1\n[]\nnameless=2\n[ Quillmere ]\n# comment\r\r\n[Quillmere]\nTheme=caf\351\n' \
  >"$corpus/settings/odd-sections-1252.ini"

# The first byte chooses the extension: 0 .pls, 1 .m3u, 2 .m3u8, 3 none.
printf '0[playlist]\r\nNumberOfEntries=3\r\nFile1=../music/a.mp3\r\nTitle1=One\r\nLength1=3\r\nFile2=c.mp3\r\nFile3=deep/../c.mp3\r\n' \
  >"$corpus/playlist/saved.pls"
printf '1#EXTM3U\r\n#EXTINF:215,Artist - Title\r\n../music/a.mp3\r\n#EXTINF:7, - Alone\r\n..\\music\\sub\\b.mp3\r\nfile://localhost/x/a.mp3\r\npipe.mp3\r\n\351t\351.mp3\r\n' \
  >"$corpus/playlist/extended-1252.m3u"
printf '2\357\273\277raw\377.mp3\n\303\251t\303\251.mp3\ndeep/b.mp3\n' >"$corpus/playlist/utf8.m3u8"
printf '3\377\376c\000.\000m\000p\0003\000\r\000\n\000' >"$corpus/playlist/utf16.txt"

cat >"$corpus/playlist_cue_sheet/tracks.cue" <<'X'
REM GENRE Rock
REM DATE 2024
CATALOG 1234567890123
PERFORMER "The Band"
TITLE "The Album"
FILE "../music/a.mp3" MP3
  TRACK 01 AUDIO
    TITLE "One"
    PERFORMER "Someone"
    ISRC ABCDE1234567
    INDEX 00 00:00:00
    INDEX 01 00:02:10
FILE c.mp3 WAVE
  TITLE File Title
  TRACK 02 AUDIO
    SONGWRITER "A ""quoted"" name"
    INDEX 01 99:59:74
FILE "gone.wav" WAVE
  TRACK 03 AUDIO
    INDEX 01 00:00:00
X

# The start of the template: its own section and a few windows, small enough to fuzz quickly.
head -n 60 build/bin/languages/English.lng >"$corpus/window_language/English-start.lng"
printf '[Language]\r\nName=Fran\347ais\r\nCodepage=1252\r\n[Main]\r\nOk=D\351j\340 ; not a comment\r\n;Cancel=x\r\n' \
  >"$corpus/window_language/codepage-1252.lng"
