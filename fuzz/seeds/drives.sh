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

# corpus/mmc: drives that answer as a CD-ROM reader with an audio CD, a DVD+R recorder and a
# BD-R recorder; the record layout is the one mmc_fuzz.cpp describes.
mkdir -p corpus/mmc
python3 - <<'PY'
import struct
MARK = b"\n@@piece@@\n"

def rec(op, key, data=b"", outcome=0, asc=0, ascq=0):
    return bytes([op, key >> 8, key & 255, outcome, asc, ascq]) + data

def feature_reply(current, code, body):
    desc = struct.pack(">HBB", code, 0x03, len(body)) + body
    return struct.pack(">IHH", 4 + len(desc), 0, current) + desc

def profiles(current, listed):
    body = b"".join(struct.pack(">HBB", p, int(p == current), 0) for p in listed)
    return feature_reply(current, 0, body)

def disc_info(status, sessions, last_track):
    b = bytearray(34)
    struct.pack_into(">H", b, 0, 32)
    b[2], b[3], b[4], b[5], b[6] = status, 1, sessions, last_track, last_track
    struct.pack_into(">II", b, 16, 0, 0x004F3B4A)
    return bytes(b)

def track_info(track, start, size, data, free=0, nwa=None):
    b = bytearray(36)
    struct.pack_into(">H", b, 0, 34)
    b[2], b[3], b[5], b[6] = track, 1, 0x04 if data else 0x00, 0x01
    b[7] = 0x01 if nwa is not None else 0
    struct.pack_into(">IIIII", b, 8, start, nwa or 0, free, 0, size)
    return bytes(b)

def toc(tracks, leadout):
    d = b"".join(struct.pack(">BBBBI", 0, 0x10 | ctl, n, 0, lba) for n, (lba, ctl) in enumerate(tracks, 1))
    d += struct.pack(">BBBBI", 0, 0x10, 0xAA, 0, leadout)
    return struct.pack(">HBB", 2 + len(d), 1, len(tracks)) + d

def page_2a():
    p = bytearray(28)
    p[0], p[1], p[2], p[3] = 0x2A, 26, 0x3F, 0x37
    struct.pack_into(">HHHH", p, 8, 7056, 2, 1024, 7056)
    struct.pack_into(">HH", p, 18, 5644, 5644)
    return bytes(8) + bytes(p)

def inquiry(product):
    b = bytearray(36)
    b[0], b[4] = 5, 31
    b[8:36] = (b"QUILLMER" + product.ljust(16) + b"1.00")
    return bytes(b)

def write(name, choice, records):
    open("corpus/mmc/" + name, "wb").write(bytes([choice]) + MARK.join(records))

starts = [0, 15000, 30000]
audio = [
    rec(0x46, 0, profiles(0x0008, [0x0008, 0x0010])),
    rec(0x51, 0, disc_info(0x0E, 1, 3)),
    rec(0x43, 0, toc([(s, 0) for s in starts], 45000)),
    rec(0x43, 1, struct.pack(">HBBBBBBI", 10, 1, 1, 0, 0x10, 1, 0, 0)),
    rec(0x42, 2, bytes(4) + bytes([2, 0, 0, 0, 0x80]) + b"0123456789012" + bytes(2)),
    rec(0x5A, 0x2A, page_2a()),
    rec(0x25, 0, struct.pack(">II", 44999, 2048)),
    rec(0x12, 0, inquiry(b"CD-ROM SIM")),
] + [rec(0x52, n, track_info(n, s, 15000, False)) for n, s in enumerate(starts, 1)]
write("audio-cd-reader", 0x04, audio)

dvd = [
    rec(0x46, 0, profiles(0x001B, [0x001B, 0x001A, 0x0010, 0x0015])),
    rec(0x46, 0x002A, feature_reply(0x001B, 0x002A, bytes([1, 0, 0, 0]))),
    rec(0x46, 0x0108, feature_reply(0x001B, 0x0108, b"SN0001")),
    rec(0x46, 0x010C, feature_reply(0x001B, 0x010C, b"20261230120000" + bytes(2))),
    rec(0x51, 0, disc_info(0x05, 2, 2)),
    rec(0x52, 1, track_info(1, 0, 2000, True)),
    rec(0x52, 2, track_info(2, 2000, 2293000, True, free=2293000, nwa=2000)),
    rec(0xAD, 0x11, struct.pack(">H", 258) + bytes(2) + bytes(19) + bytes([0x06]) + b"QUILLMQM" + b"R01" + bytes([0, 0, 1])),
    rec(0xAC, 3, struct.pack(">I", 4 + 16) + bytes(4) + struct.pack(">IIII", 0, 2295103, 11080, 11080)),
    rec(0x23, 0, bytes(3) + bytes([16]) + struct.pack(">I", 2295104) + bytes([2, 0, 8, 0]) + struct.pack(">I", 2295104) + bytes([0, 0, 8, 0])),
    rec(0x5A, 0x2A, page_2a()),
    rec(0x5A, 0x05, bytes(8) + bytes([0x05, 0x32, 0x01, 0x04, 0x08]) + bytes(51)),
    rec(0x00, 0, outcome=2, asc=0x04, ascq=0x01),
    rec(0x03, 0, bytes([0x70, 0, 2, 0, 0, 0, 0, 10, 0, 0, 0, 0, 4, 1, 0, 0, 0, 0])),
]
write("dvd-plus-r-recorder", 0x01, dvd)

bd = [
    rec(0x46, 0, profiles(0x0041, [0x0041, 0x0043, 0x0040])),
    rec(0x46, 0x0040, feature_reply(0x0041, 0x0040, bytes(4) + bytes([0, 6]) + bytes(6) + bytes([0, 2]) + bytes(6) + bytes([0, 2]) + bytes(6))),
    rec(0x46, 0x0041, feature_reply(0x0041, 0x0041, bytes(4) + bytes([0, 6]) + bytes(6) + bytes([0, 2]) + bytes(6))),
    rec(0x51, 0, disc_info(0x00, 1, 1)),
    rec(0x52, 1, track_info(1, 0, 12219392, True, free=12219392, nwa=0)),
    rec(0xAD, 0x0100, struct.pack(">H", 4096 - 2) + bytes(102) + b"QUILLM" + b"BR1" + bytes(2) + bytes([1]) + bytes(20)),
    rec(0x23, 0, bytes(3) + bytes([8]) + struct.pack(">I", 12219392) + bytes([1, 0, 8, 0])),
    rec(0x00, 0xFFFF, outcome=0x86, asc=0x28, ascq=0),
]
write("bd-r-recorder", 0x13, bd)
PY

# corpus/uevent: the kernel's messages for a drive added, a disc changed, a partition.
mkdir -p corpus/uevent
printf 'add@/devices/pci0000:00/0000:00:1f.2/ata2/host1/target1:0:0/1:0:0:0/block/sr0\0ACTION=add\0DEVPATH=/devices/pci0000:00/block/sr0\0SUBSYSTEM=block\0MAJOR=11\0MINOR=0\0DEVNAME=sr0\0DEVTYPE=disk\0SEQNUM=4242' >corpus/uevent/drive-added
printf 'change@/devices/virtual/block/sr1\0ACTION=change\0SUBSYSTEM=block\0DEVNAME=/dev/sr1\0DEVTYPE=disk\0DISK_MEDIA_CHANGE=1\0' >corpus/uevent/disc-changed
printf 'remove@/block/sr12/sr12p1\0ACTION=remove\0SUBSYSTEM=block\0DEVNAME=sr12p1\0DEVTYPE=partition' >corpus/uevent/partition-removed

# corpus/multirecorder: the page looked for, then a reply: MODE SENSE of page 2Ah with a block
# descriptor, an INQUIRY, fixed and descriptor sense.
mkdir -p corpus/multirecorder
python3 - <<'PY'
page = bytes([0x2A, 26, 0x3F, 0x37]) + bytes(24)
open("corpus/multirecorder/mode-sense-2a", "wb").write(
    bytes([0x2A]) + bytes([0, 42, 0, 0, 0, 0, 0, 8]) + bytes(8) + page)
open("corpus/multirecorder/inquiry", "wb").write(
    bytes([0x05, 5, 0x80, 0, 0x32, 31]) + bytes(2) + b"QUILLMERSIMULATED DRIVE 1.00")
open("corpus/multirecorder/fixed-sense", "wb").write(
    bytes([0x05, 0x70, 0, 5, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x24, 0, 0, 0, 0, 0]))
open("corpus/multirecorder/descriptor-sense", "wb").write(
    bytes([0x05, 0x72, 3, 0x11, 0, 0, 0, 0, 12, 0, 10, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0]))
PY

# corpus/simulator: a drive.ini (first byte even) and a state file (odd) of a CD-R written in
# two sessions.
mkdir -p corpus/simulator
printf '\0[disc]\n; a closed disc\ntype = dvd+r\nimage = disc.iso\n\n[faults]\nunreadable = 100-103, 500\nwrite_error = 2000\nbusy = 2\nclose_error = yes\n[speed]\nwrite_delay_ms = 1\n' >corpus/simulator/drive-ini
# Relative image names: one that stays in the drive's folder, one that climbs out of it with
# "..", which is the user's own configuration as an absolute name is.
printf '\0[disc]\ntype = cd-r\nimage = discs/./a.iso\n' >corpus/simulator/drive-ini-image-in-a-subfolder
printf '\0[disc]\ntype = cd-rw\nimage = ../shared/a.iso\n' >corpus/simulator/drive-ini-image-above-the-folder
printf '\1quillmere-simulated-disc 1\ndisc cd-r 0 0 0 0 0 -\nsession 1 1 1 0 -11634 21000 -\nsession 2 0 2 32 25500 0 8f000000\ntrack 1 1 0 150 18000 18000 1 4 1 8 0 - 0\ntrack 2 2 27000 150 300 0 0 0 0 0 1 USABC9912345 27000,27300\nextent 0 18000 1\nextent 27000 300 1\n' >corpus/simulator/cd-r-two-sessions
