#!/bin/sh
# Makes the seeds of the image, cue_sheet and bdr_side_file targets: a small ISO 9660 image
# from genisoimage (cut after its volume descriptors), wrapped in each container the image
# reader knows, and cue sheets written by hand and by cueconvert. Run by hand from the
# project's root; it writes the seeds into fuzz/corpus/{image,cue_sheet,bdr_side_file},
# beside the inputs that findings left there.
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/content"
echo "a file on a small disc" >"$work/content/readme.txt"
genisoimage -quiet -no-pad -V SEED -o "$work/seed.iso" "$work/content"
printf 'CD_ROM\nCATALOG "0123456789012"\nTRACK MODE1_RAW\nFILE "disc.bin" 0 00:02:00\n'\
'TRACK AUDIO\nPREGAP 00:00:10\nFILE "disc.bin" 00:02:00 00:01:00\n' >"$work/disc.toc"
cueconvert -i toc -o cue "$work/disc.toc" "$work/converted.cue"
python3 - "$work" <<'PY'
import os, struct, sys
work = sys.argv[1]
root = "fuzz/corpus"
MARK = b"\n@@piece@@\n"
EXTENSIONS = ["iso", "bin", "img", "mdf", "nrg", "cdi", "gi", "pdi", "dmg", "b5i", "b6i"]
iso = open(os.path.join(work, "seed.iso"), "rb").read()[: 18 * 2048]

def bcd(n): return (n // 10) << 4 | n % 10

def raw(user, lba, mode=1):
    # A raw sector: sync, header at lba + 150, the mode, then the user bytes where the mode
    # puts them (EDC and parity left zero: the reader copies them as stored).
    a = lba + 150
    head = bytes([0] + [0xFF] * 10 + [0, bcd(a // 4500), bcd(a // 75 % 60), bcd(a % 75), mode])
    if mode == 2:
        body = bytes([0, 0, 8, 0, 0, 0, 8, 0]) + user + bytes(280)
    else:
        body = user + bytes(288)
    return head + body

def sectors(n, fill=0x41): return [bytes([fill + i]) * 2048 for i in range(n)]
def raws(users, mode=1, extra=0): return b"".join(raw(u, i, mode) + bytes(extra) for i, u in enumerate(users))
def piece(name, body): return name.encode() + b"\n" + body + MARK

def seed(target, name, data):
    folder = os.path.join(root, target)
    os.makedirs(folder, exist_ok=True)
    assert len(data) < 64 * 1024, name
    open(os.path.join(folder, name), "wb").write(data)

def image(name, extension, image, *companions):
    seed("image", name, bytes([EXTENSIONS.index(extension)]) + b"".join(companions) + image)

small = sectors(3)
plain = b"".join(small)
rawimg = raws(small)

def cue(tracks):
    return ('FILE "disc.bin" BINARY\r\n' + tracks).encode()

image("iso-genisoimage", "iso", iso)
image("iso-raw-sectors", "iso", rawimg)
image("bin-cue-mode1-2352", "bin", rawimg,
      piece("disc.cue", cue("  TRACK 01 MODE1/2352\r\n    INDEX 01 00:00:00\r\n")))
image("bin-cue-two-tracks-pregap", "bin", rawimg + bytes(2352 * 4),
      piece("DISC.CUE", cue("  TRACK 01 MODE1/2352\r\n    INDEX 01 00:00:00\r\n"
                            "  TRACK 02 AUDIO\r\n    PREGAP 00:00:02\r\n    INDEX 00 00:00:03\r\n"
                            "    INDEX 01 00:00:05\r\n    INDEX 02 00:00:06\r\n")))
image("bin-cue-mode2-2336", "bin", b"".join(raw(u, i, 2)[16:] for i, u in enumerate(small)),
      piece("disc.cue", cue("  TRACK 01 MODE2/2336\r\n    INDEX 01 00:00:00\r\n")))
image("img-cue-names-other-bin", "img", b"",
      piece("disc.cue", b'FILE "data.bin" BINARY\r\n  TRACK 01 MODE1/2048\r\n    INDEX 01 00:00:00\r\n'),
      piece("data.bin", plain))
image("bin-without-cue", "bin", rawimg)
ccd = ("[CloneCD]\r\nVersion=3\r\n[Disc]\r\nTocEntries=5\r\nSessions=1\r\n"
       "[Entry 0]\r\nSession=1\r\nPoint=0xa0\r\nPLBA=4350\r\n"
       "[Entry 1]\r\nSession=1\r\nPoint=0xa1\r\nPLBA=4350\r\n"
       "[Entry 2]\r\nSession=1\r\nPoint=0xa2\r\nPLBA=3\r\n"
       "[Entry 3]\r\nSession=1\r\nPoint=0x01\r\nControl=0x04\r\nPLBA=0\r\n"
       "[Entry 4]\r\nSession=1\r\nPoint=0x02\r\nControl=0x00\r\nPLBA=2\r\n"
       "[TRACK 1]\r\nMODE=1\r\nINDEX 1=0\r\n[TRACK 2]\r\nMODE=0\r\nINDEX 1=2\r\n").encode()
image("clonecd-two-tracks-sub", "img", rawimg, piece("disc.ccd", ccd), piece("disc.sub", bytes(96 * 3)))

def mds(count, size, dvd=False):
    head = b"MEDIA DESCRIPTOR" + bytes([1, 3]) + struct.pack("<HH", 0x12 if dvd else 0, 1)
    head += bytes(88 - len(head))
    block = bytes(10) + bytes([1]) + bytes(13)
    entry = struct.pack("<H", 0xAA) + bytes(14) + struct.pack("<H", size) + bytes(18) + struct.pack("<I", 0) + bytes(40)
    return head + block + entry + struct.pack("<II", 0, count)
image("mdf-mds", "mdf", rawimg, piece("disc.mds", mds(3, 2352)))
image("mdf-mds-sub-channel", "mdf", raws(small, extra=96), piece("disc.mds", mds(3, 2448)))
image("mdf-mds-dvd", "mdf", plain, piece("disc.mds", mds(0, 2048, dvd=True)))

def chunk(cid, body): return cid + struct.pack(">I", len(body)) + body
def nero_at_once(data, sessions=1):
    n = len(data) // 2048
    cue = b"".join(bytes([0x41, t, i, 0]) + struct.pack(">i", lba)
                   for t, i, lba in [(0, 0, -150), (1, 0, -150), (1, 1, 0), (0xAA, 1, n)])
    dao = struct.pack(">I", 0) + bytes(16) + bytes([1, 1]) + bytes(10)
    dao += struct.pack(">II", 2048, 1) + struct.pack(">QQQ", 0, 0, len(data))
    area = chunk(b"CUEX", cue) + chunk(b"DAOX", dao) + chunk(b"SINF", struct.pack(">I", 1)) + chunk(b"END!", b"")
    return data + area + b"NER5" + struct.pack(">Q", len(data))
def nero_track_at_once(data):
    etn = struct.pack(">IIII", 0, len(data), 1, 0) + bytes(4)
    area = chunk(b"ETNF", etn) + chunk(b"SINF", struct.pack(">I", 1)) + chunk(b"END!", b"")
    return data + area + b"NERO" + struct.pack(">I", len(data))
def nero_two_sessions(data):
    half = len(data) // 2
    etn1 = struct.pack(">IIII", 0, half, 1, 0) + bytes(4)
    etn2 = struct.pack(">IIII", half, half, 1, half // 2048 + 150) + bytes(4)
    area = (chunk(b"ETNF", etn1) + chunk(b"SINF", struct.pack(">I", 1)) +
            chunk(b"ETNF", etn2) + chunk(b"SINF", struct.pack(">I", 1)) + chunk(b"END!", b""))
    return data + area + b"NERO" + struct.pack(">I", len(data))
image("nero-at-once", "nrg", nero_at_once(plain))
image("nero-track-at-once", "nrg", nero_track_at_once(plain))
image("nero-two-sessions", "nrg", nero_two_sessions(plain + bytes(2048)))

def cdi(data, count, pregap, size_code, mode):
    d = struct.pack("<HHI", 1, 1, 0) + bytes(24) + bytes([4]) + b"disc" + bytes(19)
    d += struct.pack("<I", 0) + bytes(2) + struct.pack("<II", pregap, count) + bytes(6)
    d += struct.pack("<I", mode) + bytes(12) + struct.pack("<I", 0) + bytes(20)
    d += struct.pack("<I", size_code) + bytes(29) + bytes(5) + struct.pack("<I", 0) + bytes(13)
    return data + d + struct.pack("<II", 0x80000006, len(d) + 8)
image("cdi-plain", "cdi", cdi(plain, 3, 0, 0, 1))
image("cdi-raw-stored-pregap", "cdi", cdi(bytes(2352 * 2) + rawimg, 3, 2, 2, 1))
image("gi", "gi", bytes(96) + b"\x00\x00\x22\x22\x22\x22\x2A" + bytes(152 - 103) + plain)
image("pdi-plain", "pdi", b"TTAFMPVOBCDIMG\x01" + bytes(304 - 15) + iso)
image("pdi-raw", "pdi", b"TTAFMPVOBCDIMG\x01" + bytes(304 - 15) + rawimg)
image("dmg-raw", "dmg", rawimg)
image("b5i-plain", "b5i", iso)
image("b6i-raw", "b6i", rawimg)

# Cue sheets: by hand, and one that cueconvert wrote from a TOC file.
def sheet(name, text, *files):
    seed("cue_sheet", name, text + b"".join(MARK + f for f in files))
sheet("two-tracks.cue", cue("  TRACK 01 MODE1/2352\r\n    INDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n"
                            "    INDEX 00 00:10:00\r\n    INDEX 01 00:12:00\r\n"), b"disc.bin\n=1058400")
sheet("every-keyword.cue",
      b'\xef\xbb\xbfCATALOG 0123456789012\nPERFORMER "Someone"\nTITLE "A disc"\nREM made by hand\n'
      b'FILE "Disc One.bin" BINARY\n  TRACK 01 MODE2/2336\n    FLAGS DCP PRE\n    ISRC ABCDE1234567\n'
      b'    TITLE "First"\n    SONGWRITER "Writer"\n    INDEX 01 00:00:00\n  TRACK 02 CDG\n'
      b'    PREGAP 00:02:00\n    INDEX 01 00:04:00\n    POSTGAP 00:01:00\n'
      b'FILE "side.wav" WAVE\n  TRACK 03 AUDIO\n    INDEX 01 00:00:00\n',
      b"disc one.BIN\n=2000000", b"side.wav\nRIFF")
sheet("in-sub-folder.cue", b'FILE "sub/disc.bin" BINARY\n  TRACK 01 CDI/2352\n    INDEX 01 00:00:00\n',
      b"sub/disc.bin\n=23520")
sheet("cueconvert.cue", open(os.path.join(work, "converted.cue"), "rb").read(), b"disc.bin\n=1411200")

# BD-R side files: the tables a formatted recorder keeps, with a track reserved and a cluster
# written again elsewhere.
cluster = 32 * 2048
def side(tracks, spare, relocations):
    out = struct.pack("<I", len(tracks)) + b"".join(struct.pack("<IIII", *t) for t in tracks)
    out += struct.pack("<IIII", *spare) + struct.pack("<I", len(relocations))
    return out + b"".join(struct.pack("<II", *r) for r in relocations)
NONE = 0xFFFFFFFF
def bdr(name, table, image_clusters):
    seed("bdr_side_file", name, table + MARK + b"=" + str(image_clusters * cluster).encode())
bdr("formatted", side([(0, 381856, NONE, 0)], (381857, 100, NONE, 381857), []), 0)
bdr("two-tracks-relocated",
    side([(0, 4, 70, 3), (4, 381852, NONE, 4)], (381857, 100, NONE, 381857), [(1, 2)]), 4)
PY
