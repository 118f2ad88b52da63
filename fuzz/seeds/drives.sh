#!/bin/sh
# Remakes the seeds of the drive and disc database targets (corpus/freedb, corpus/xmcd),
# from the replies the client's tests use. Run by hand from the fuzz folder.
set -eu
cd "$(dirname "$0")/.."
mark='\n@@piece@@\n'
banner='201 test CDDBP server v1.5PL3 ready\r\n'
hello='200 Hello and welcome.\r\n'
proto='201 OK, CDDB protocol level now: 6\r\n'
discid='200 Disc ID is 0a04b003\r\n'
matches='211 Found inexact matches, list follows\r\nrock 0a04b003 The Simulated Band / Quillmere Sessions\r\njazz 0a04b004 Trio / Late\r\n.\r\n'
entry='210 rock 0a04b003 CD database entry follows\r\n# xmcd\r\n#\r\n# Track frame offsets:\r\n#\t150\r\n#\t600\r\n# 1050\r\n#\r\n# Disc length: 18 seconds\r\n# Revision: 7\r\n# Submitted via: ExampleTagger 2.1\r\nDISCID=0a04b003,0a04b099\r\nDTITLE=The Simulated Band / Quillmere Sessions\r\nDTITLE=continued\r\nDYEAR=2026\r\nDGENRE=Art Rock\r\nTTITLE0=Opening\r\nTTITLE1=A Guest / Middle\r\nTTITLE2=Close \303\240 la\r\nTTITLE2=fin\r\nEXTD=Line one\\nLine two \\\\n stays\r\nEXTT0=\\tTabbed\r\nEXTT1=\r\nPLAYORDER=\r\n.\r\n'
greet="$banner$mark$hello$mark$proto$mark"

mkdir -p corpus/freedb corpus/xmcd
# A whole lookup: one choice byte, then the pieces of both connections.
printf "\0$greet$discid$mark$matches$mark$greet$entry" >corpus/freedb/query-then-read
# One exact match; replies cut across pieces; a server that forgot the handshake once.
printf "\0$greet${discid}200 rock 0a04b003 Band / Title\r\n$mark$greet$entry" >corpus/freedb/one-match
printf "\0201 ready\r\n200 He${mark}llo\r\n201 OK\r\n200 Disc ID is 0a04b003\r\n211 found\r\nrock 0a04b003 A / B\r\n.${mark}\r\n" >corpus/freedb/split-replies
printf "\0$greet${discid}409 No handshake\r\n$mark$hello${mark}202 No match found.\r\n$mark$greet${entry%%.\\r\\n}" >corpus/freedb/no-match-then-cut-entry
# The choice 1 repeats the last piece past the reply cap.
printf "\1$greet$discid${mark}211 list follows\r\nrock 0a04b003 Band / Title\r\n" >corpus/freedb/flood
printf "$entry" >corpus/xmcd/entry
printf "$matches" >corpus/xmcd/matches
