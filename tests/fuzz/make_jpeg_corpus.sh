#!/usr/bin/env bash
# Makes the seed corpus of the JPEG decoder fuzz target: tiny files, one per stream feature
# (baseline, optimized, progressive, greyscale, restart marks, odd sampling, a cut file, and
# table ids 4/5 patched into DQT and SOF). Needs cjpeg (libjpeg-turbo-progs) and python3.
set -euo pipefail
out="$(dirname "$0")/corpus/jpeg_decoder"
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
/usr/bin/python3 - "$tmp/in.ppm" "$tmp/in.pgm" <<'PY'
import sys
w, h = 19, 13
rgb = bytes((x * 13 + y * 7) % 256 if c == 0 else (x * y * 5) % 256 if c == 1 else (255 - x * 11) % 256
            for y in range(h) for x in range(w) for c in range(3))
open(sys.argv[1], 'wb').write(b'P6 %d %d 255\n' % (w, h) + rgb)
open(sys.argv[2], 'wb').write(b'P5 %d %d 255\n' % (w, h) + rgb[::3])
PY
cjpeg -quality 75 "$tmp/in.ppm" > "$out/baseline.jpg"
cjpeg -quality 90 -optimize -sample 1x1 "$tmp/in.ppm" > "$out/optimized_444.jpg"
cjpeg -quality 50 -progressive "$tmp/in.ppm" > "$out/progressive.jpg"
cjpeg -quality 60 -restart 1b -sample 2x1 "$tmp/in.ppm" > "$out/restart_422.jpg"
cjpeg -quality 80 -grayscale "$tmp/in.ppm" > "$out/greyscale.jpg"
cjpeg -quality 70 -progressive "$tmp/in.pgm" > "$out/greyscale_progressive.jpg"
head -c 300 "$out/progressive.jpg" > "$out/cut_progressive.jpg"
/usr/bin/python3 - "$out/baseline.jpg" "$out/table_ids_4_5.jpg" <<'PY'
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
pos = 2
while pos + 4 <= len(data) and data[pos] == 0xFF:
    marker, length = data[pos + 1], (data[pos + 2] << 8) | data[pos + 3]
    body = pos + 4
    if marker == 0xDB:
        for offset in range(0, length - 2, 65):
            data[body + offset] += 4
    if marker == 0xC0:
        for c in range(data[body + 5]):
            data[body + 6 + 3 * c + 2] += 4
    if marker == 0xDA:
        break
    pos += 2 + length
open(sys.argv[2], 'wb').write(data)
PY
# The picture loader's JPEG reader starts from the same streams, greyscale and cut ones included.
mkdir -p "$out/../jpeg_reader"
for name in baseline greyscale progressive cut_progressive restart_422; do
  cp "$out/$name.jpg" "$out/../jpeg_reader/"
done
