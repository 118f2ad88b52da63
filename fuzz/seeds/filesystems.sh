#!/bin/sh
# Remakes the seeds of the session readers' targets (iso_session, udf_session) from images that
# genisoimage, xorriso and mkudffs make, each turned into the sparse disc form of
# fuzz/filesystems/sparse_disc.h. Run by hand from the project's root; needs python3.
set -eu
out=fuzz/corpus
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# sparse IMAGE SEED [FIRST_SECTOR [MEDIUM [FLAGS]]]: the image as the last track of a disc, its
# first sector at FIRST_SECTOR; MEDIUM indexes the disc's media (0 CD-ROM, 1 DVD-ROM, 2 CD-RW,
# 3 DVD+RW, 4 BD-R, 5 BD-RE).
sparse() {
  python3 - "$1" "$2" "${3:-0}" "${4:-0}" "${5:-1}" <<'PY'
import struct, sys
image, seed, first, medium, flags = sys.argv[1], sys.argv[2], *map(int, sys.argv[3:])
data = bytearray(open(image, 'rb').read())
# A session made to start at FIRST_SECTOR (-C without -M) measures its volume from there: the
# volume of a disc starts at its sector 0.
for i in range(16, 36):
    d = i * 2048
    if first and data[d + 1:d + 6] == b'CD001' and data[d] in (1, 2):
        size = struct.unpack_from('<I', data, d + 80)[0] + first
        struct.pack_into('<I', data, d + 80, size)
        struct.pack_into('>I', data, d + 84, size)
sectors = (len(data) + 2047) // 2048
out = [struct.pack('<IIBB', first + sectors, first, medium, flags)]
for i in range(sectors):
    block = data[i * 2048:(i + 1) * 2048].rstrip(b'\0')
    if block:
        out.append(struct.pack('<IH', first + i, len(block)) + block)
open(seed, 'wb').write(b''.join(out))
PY
}

tree=$work/tree
mkdir -p "$tree/docs/a/b/c/d/e/f/g/h/i" "$tree/empty"
printf 'hello\n' >"$tree/readme.txt"
printf 'deep\n' >"$tree/docs/a/b/c/d/e/f/g/h/i/deep.txt"
printf 'a long name for Joliet and Rock Ridge\n' >"$tree/docs/A file with a long name.text"
head -c 5000 /dev/zero | tr '\0' 'x' >"$tree/docs/five-thousand.bin"
head -c 2048 /dev/zero | tr '\0' 'b' >"$tree/boot.img"
ln -s readme.txt "$tree/link"

genisoimage -quiet -R -J -no-emul-boot -b boot.img -c boot.cat -o "$work/a.iso" "$tree"
sparse "$work/a.iso" "$out/iso_session/rock-ridge-joliet-boot"
genisoimage -quiet -o "$work/b.iso" "$tree" 2>/dev/null
sparse "$work/b.iso" "$out/iso_session/plain-level1" 0 1 0
genisoimage -quiet -R -J -C 0,400 -o "$work/c.iso" "$tree" 2>/dev/null
sparse "$work/c.iso" "$out/iso_session/second-session-at-400" 400
head -c 1474560 /dev/zero >"$tree/floppy.img"
genisoimage -quiet -J -b floppy.img -c boot.cat -o "$work/d.iso" "$tree" 2>/dev/null
sparse "$work/d.iso" "$out/iso_session/joliet-floppy-boot" 0 3
rm "$tree/floppy.img"
xorriso -no_rc -outdev "$work/e.iso" -map "$tree" / -rockridge on -joliet on >/dev/null 2>&1
sparse "$work/e.iso" "$out/iso_session/xorriso-rock-ridge-joliet" 0 1

for rev in 0x0102 0x0150 0x0201; do
  rm -f "$work/u.img"
  mkudffs --new-file --blocksize=2048 --media-type=hd --udfrev=$rev \
    --label=Seed "$work/u.img" 600 >/dev/null
  sparse "$work/u.img" "$out/udf_session/mkudffs-$rev" 0 1
done
for media in cdr cdrw dvdrw; do
  rm -f "$work/u.img"
  mkudffs --new-file --blocksize=2048 --media-type=$media --udfrev=0x0201 \
    "$work/u.img" 4000 >/dev/null
  case $media in cdr) m=0 ;; cdrw) m=2 ;; dvdrw) m=3 ;; esac
  sparse "$work/u.img" "$out/udf_session/mkudffs-$media" 0 $m
done
# A metadata partition from 2.50 on.
for rev in 0x0250 0x0260; do
  rm -f "$work/u.img"
  mkudffs --new-file --blocksize=2048 --media-type=bdr --udfrev=$rev "$work/u.img" 1200 >/dev/null
  sparse "$work/u.img" "$out/udf_session/mkudffs-bdr-$rev" 0 4
done

# The engine's own UDF builder, for each revision and partition kind it makes.
cmake --build build --target fuzz_seed_udf_images >/dev/null
mkdir "$work/udf"
rm -f "$tree/link"
build/fuzz/fuzz_seed_udf_images "$tree" "$work/udf"
for image in "$work"/udf/*.img; do
  name=$(basename "$image" .img)
  case $name in *virtual) m=0 ;; *sparable) m=2 ;; *) m=1 ;; esac
  sparse "$image" "$out/udf_session/$name" 0 $m
done

# Folders laid over one another: the root lists six folders, the n-th starting at the n-th of
# six sectors of file records and running to the end of the disc.
python3 - "$out/iso_session/overlapping-folders" <<'PY'
import struct, sys
def both(v): return struct.pack('<I', v) + struct.pack('>I', v)
def record(extent, length, name, folder):
    size = 33 + len(name) + (len(name) + 1) % 2
    head = bytes([size, 0]) + both(extent) + both(length) + bytes([100, 1, 1, 0, 0, 0, 0])
    return head + bytes([2 if folder else 0, 0, 0]) + b'\1\0\0\1' + bytes([len(name)]) + \
        name.ljust(size - 33, b'\0')
sectors, first, count = 4096, 21, 6
pvd = bytearray(2048)
pvd[0:7] = b'\1CD001\1'
pvd[80:88] = both(sectors)
pvd[156:190] = record(20, 2048, b'\0', True)
given = {16: bytes(pvd), 17: b'\xffCD001\1', 20: record(20, 2048, b'\0', True) +
         record(20, 2048, b'\1', True) + b''.join(
             record(first + i, (sectors - first - i) * 2048, b'D%d' % i, True)
             for i in range(count))}
for i in range(count):
    given[first + i] = b''.join(record(sectors - 1, 10, b'F%d_%d' % (i, k), False)
                                for k in range(48))
out = [struct.pack('<IIBB', sectors, 0, 1, 0)]
for sector, data in sorted(given.items()):
    data = data.rstrip(b'\0')
    out.append(struct.pack('<IH', sector, len(data)) + data)
open(sys.argv[1], 'wb').write(b''.join(out))
PY
