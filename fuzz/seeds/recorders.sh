#!/bin/sh
# Remakes the seeds of the multi-recorder's drive target (corpus/multirecorder_drive): a DVD+R
# recorder that answers every question, a CD-RW recorder without profiles (the ATIP tells the
# medium) and a drive that moves short replies. Records as fuzz/drives/fuzz_drive.h reads them.
# Run by hand from the fuzz folder.
set -eu
cd "$(dirname "$0")/.."
mkdir -p corpus/multirecorder_drive
python3 - <<'PY'
import struct

MARK = b"\n@@piece@@\n"
ANY = 0xFFFF


def record(op, key, data=b"", outcome=0, asc=0, ascq=0):
    return bytes([op]) + struct.pack(">H", key) + bytes([outcome, asc, ascq]) + data


def inquiry(vendor, product, revision):
    reply = bytearray(36)
    reply[0], reply[4] = 5, 31
    reply[8:36] = (vendor.ljust(8) + product.ljust(16) + revision.ljust(4)).encode()
    return bytes(reply)


def mode_reply(page, body):
    page_bytes = bytes([page, len(body)]) + body
    return struct.pack(">H", 6 + len(page_bytes)) + bytes(6) + page_bytes


capabilities = bytearray(62)
capabilities[2] = 0x80  # buffer-underrun-free recording
capabilities[6:8] = struct.pack(">H", 5540)  # maximum read speed
capabilities[12:14] = struct.pack(">H", 2770)  # current read speed
capabilities[16:18] = struct.pack(">H", 5540)  # maximum write speed
capabilities[18:20] = struct.pack(">H", 2770)  # current write speed
write_page = bytearray(50)
write_page[0], write_page[1] = 0x01, 0x04  # track at once, data mode 1
configuration = struct.pack(">IHH", 12, 0, 0x1B) + bytes(4)
buffer_capacity = struct.pack(">HHII", 10, 0, 4 << 20, 1 << 20)
disc = bytearray(34)
disc[0:2] = struct.pack(">H", 32)
disc[2], disc[3], disc[4], disc[5], disc[6] = 0x0E, 1, 2, 2, 2  # incomplete, two sessions
track = bytearray(36)
track[0:2] = struct.pack(">H", 34)
track[2], track[3] = 1, 1
track[8:12] = struct.pack(">I", 0)
track[24:28] = struct.pack(">I", 2048)


def seed(choices, records):
    return bytes([choices]) + MARK.join(records)


dvd = [record(0x12, ANY, inquiry("QUILLMR", "DVD+R recorder", "1.00")),
       record(0x5A, 0x2A, mode_reply(0x2A, bytes(capabilities))),
       record(0x46, ANY, configuration),
       record(0x5C, ANY, buffer_capacity),
       record(0x51, ANY, bytes(disc)),
       record(0x52, ANY, bytes(track)),
       record(0x5A, 0x05, mode_reply(0x05, bytes(write_page)))]
open("corpus/multirecorder_drive/dvd-plus-r-recorder", "wb").write(seed(0x0E, dvd))

atip = bytearray(30)
atip[0:2] = struct.pack(">H", 28)
atip[6] = 0xC0  # a CD-RW
cd = [record(0x12, ANY, inquiry("QUILLMR", "CD-RW recorder", "2.10")),
      record(0x5A, 0x2A, mode_reply(0x2A, bytes(capabilities[:18]))),
      record(0x46, ANY, b"", outcome=0x05, asc=0x20),  # invalid command
      record(0x43, ANY, bytes(atip)),
      record(0x51, ANY, bytes(disc)),
      record(0x5A, 0x05, mode_reply(0x05, bytes(write_page[:20])))]
open("corpus/multirecorder_drive/cd-rw-without-profiles", "wb").write(seed(0x09, cd))

short = [record(0x12, ANY, inquiry("QUILLMR", "Short", "0")[:20]),
         record(0x12, ANY, b"", outcome=0x02, asc=0x04, ascq=0x01),  # becoming ready
         record(0x5A, 0x2A, mode_reply(0x2A, bytes(capabilities))[:14]),
         record(0x46, ANY, configuration[:6]),
         record(0x5C, ANY, buffer_capacity[:6]),
         record(0x5A, 0x05, mode_reply(0x05, bytes(write_page))[:12])]
open("corpus/multirecorder_drive/short-replies", "wb").write(seed(0x00, short))
PY
# A drive that completes every command and moves no byte.
printf '\005' >corpus/multirecorder_drive/drive-that-moves-no-byte
