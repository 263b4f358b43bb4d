#!/usr/bin/env bash
# Unsharp masking at radius 5 on a 12-megapixel photo: the program's prefilter against
# ImageMagick's `convert IN -unsharp 0x5 OUT`, measured from outside on whole fresh processes,
# alternately, in the same run. Each side's filtering time is its run with the filter minus its
# run without it, so decoding and encoding drop out: the program re-encodes the photo from a
# PPM file with and without the prefilter, convert copies the PPM file with and without
# -unsharp. Reports median wall and CPU times and the ratio convert / program of the filtering
# alone, wall and CPU (goal >= 2). The program filters on one thread; convert uses its own
# thread count (`convert -list resource`).
#
# Usage: bench/unsharp_vs_imagemagick.sh <program> [data folder (default build/bench-data)]
# BENCH_UNSHARP_ROUNDS sets the rounds (default 5); BENCH_UNSHARP_SMOKE=1 makes the photo tiny
# and runs one round, for the smoke run of the test suite. Exits with 77 when there is no
# convert to compare with.
set -euo pipefail
program=$(realpath "$1")
data=${2:-build/bench-data}
smoke=${BENCH_UNSHARP_SMOKE:-0}
rounds=${BENCH_UNSHARP_ROUNDS:-5}
if [ "$smoke" = 1 ]; then rounds=1; fi
python=/usr/bin/python3
here="$(cd "$(dirname "$0")" && pwd)"
# The packaged convert itself, not a wrapper earlier in PATH, when it is there.
convert=${BENCH_CONVERT:-$(if [ -x /usr/bin/convert ]; then echo /usr/bin/convert; else command -v convert || true; fi)}
if [ -z "$convert" ]; then echo "unsharp_vs_imagemagick: no convert installed, nothing to compare" >&2; exit 77; fi
mkdir -p "$data"
data=$(realpath "$data")
source_folder="$data/unsharp-photo-$smoke"

# --- The source: 4000 × 3000 of coarse shading, texture and sensor-like noise, as PPM. -------
if [ ! -f "$source_folder/done" ]; then
  rm -rf "$source_folder"
  mkdir -p "$source_folder"
  echo "Making a 12-megapixel photo-like source picture in $source_folder ..."
  if [ "$smoke" = 1 ]; then size=(160 120); else size=(4000 3000); fi
  "$python" "$here/make_photo.py" "$source_folder/photo.ppm" "${size[@]}"
  touch "$source_folder/done"
fi
photo="$source_folder/photo.ppm"

source "$here/common.bash"

# A fixed-level profile, with unsharp masking (kind 1) at strength 50 and radius 5 when <kind>
# is 1, without a prefilter when it is 0.
write_profile() {  # <kind> <file>
  printf '[ Quorvane Lumbrisk ]\r\n[ Compression Profile ]\r\n\r\nVersion=7\r\n[ Main ]\r\n\r\nLumCompressionLevel=25\r\nChromCompressionLevel=25\r\nProgressiveEncoding=0\r\nKeepJPEGDataMask=0\r\nComments=\r\nActiveFilter=%d\r\nFilterValue=50\r\nFilterRadius=5\r\n' \
    "$1" > "$2"
}

run_encode() {  # <profile>
  rm -rf "$work/program"; mkdir -p "$work/program"
  measure "$program" /cmdlineproc "$work/log.txt" "$1" "$photo" "$work/program"
  grep -q '^OK!' "$work/log.txt" || { echo "batch failed:" >&2; cat "$work/log.txt" >&2; exit 1; }
}

run_convert() {  # [convert options...]
  measure "$convert" "$photo" "$@" "$work/convert.ppm"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
median_of() { local c=$1; shift; printf '%s\n' "$@" | awk -v c="$c" '{ print $c }' | median; }

write_profile 0 "$work/plain.vxp"
write_profile 1 "$work/unsharp.vxp"
plain=(); unsharp=(); convert_plain=(); convert_unsharp=()
for ((round = 0; round < rounds; round++)); do
  plain+=("$(run_encode "$work/plain.vxp")")
  unsharp+=("$(run_encode "$work/unsharp.vxp")")
  convert_plain+=("$(run_convert)")
  convert_unsharp+=("$(run_convert -unsharp 0x5)")
done
pw=$(median_of 1 "${plain[@]}"); pc=$(median_of 2 "${plain[@]}")
uw=$(median_of 1 "${unsharp[@]}"); uc=$(median_of 2 "${unsharp[@]}")
cw=$(median_of 1 "${convert_plain[@]}"); cc=$(median_of 2 "${convert_plain[@]}")
kw=$(median_of 1 "${convert_unsharp[@]}"); kc=$(median_of 2 "${convert_unsharp[@]}")
threads=$("$convert" -list resource | awk '/Thread:/ { print $2 }')
size=$("$python" -c 'import sys; from PIL import Image; w, h = Image.open(sys.argv[1]).size; print(f"{w} x {h} ({w * h / 1e6:.1f} MP)")' "$photo")

echo "unsharp_vs_imagemagick: $size, medians of $rounds rounds, fresh processes"
awk -v pw="$pw" -v pc="$pc" -v uw="$uw" -v uc="$uc" -v cw="$cw" -v cc="$cc" -v kw="$kw" -v kc="$kc" -v threads="$threads" 'BEGIN {
  printf "  program: encode wall %.3f s, CPU %.3f s; with unsharp masking wall %.3f s, CPU %.3f s\n", pw, pc, uw, uc
  printf "  convert (%s threads): copy wall %.3f s, CPU %.3f s; with -unsharp 0x5 wall %.3f s, CPU %.3f s\n", threads, cw, cc, kw, kc
  fw = uw - pw; fc = uc - pc; gw = kw - cw; gc = kc - cc
  if (fw <= 0.001) fw = 0.001
  if (fc <= 0.001) fc = 0.001
  printf "  filtering alone: program wall %.3f s, CPU %.3f s; convert wall %.3f s, CPU %.3f s\n", fw, fc, gw, gc
  printf "  ratio convert/program: wall %.1f, CPU %.1f (goal >= 2)\n", gw / fw, gc / fc
}'
