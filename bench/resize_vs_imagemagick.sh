#!/usr/bin/env bash
# A 24-megapixel camera-like photo reduced to 1600 pixels on its long side and saved as JPEG:
# the program's command-line batch (a profile with one resize, each of the four methods)
# against ImageMagick's `convert IN -resize 1600x1600 OUT`, measured from outside on whole
# fresh processes, alternately, in the same run. Reports median wall and CPU times per method
# and the wall ratio program / convert (goal <= 0.4).
#
# Usage: bench/resize_vs_imagemagick.sh <program> [data folder (default build/bench-data)]
# BENCH_RESIZE_ROUNDS sets the rounds (default 5); BENCH_RESIZE_SMOKE=1 makes the photo tiny
# and runs one round, for the smoke run of the test suite.
set -euo pipefail
program=$(realpath "$1")
data=${2:-build/bench-data}
smoke=${BENCH_RESIZE_SMOKE:-0}
rounds=${BENCH_RESIZE_ROUNDS:-5}
if [ "$smoke" = 1 ]; then rounds=1; fi
python=/usr/bin/python3
here="$(cd "$(dirname "$0")" && pwd)"
# The packaged convert itself, not a wrapper earlier in PATH, when it is there.
convert=${BENCH_CONVERT:-$(if [ -x /usr/bin/convert ]; then echo /usr/bin/convert; else command -v convert; fi)}
mkdir -p "$data"
data=$(realpath "$data")
source_folder="$data/resize-photo-$smoke"

# --- The source: 6000 × 4000 of coarse shading, texture and sensor-like noise, quality 92. ---
if [ ! -f "$source_folder/done" ]; then
  rm -rf "$source_folder"
  mkdir -p "$source_folder"
  echo "Making a 24-megapixel photo-like source picture in $source_folder ..."
  if [ "$smoke" = 1 ]; then size=(300 200); else size=(6000 4000); fi
  "$python" "$here/make_photo.py" "$source_folder/photo.jpg" "${size[@]}"
  touch "$source_folder/done"
fi
photo="$source_folder/photo.jpg"
long_side=1600
if [ "$smoke" = 1 ]; then long_side=160; fi

source "$here/common.bash"

# A profile that fits the picture into long_side × long_side with <method> (0..3).
write_profile() {  # <method> <file>
  printf '[ Quorvane Lumbrisk ]\r\n[ Compression Profile ]\r\n\r\nVersion=7\r\n[ Main ]\r\n\r\nLumCompressionLevel=25\r\nChromCompressionLevel=25\r\nProgressiveEncoding=0\r\nKeepJPEGDataMask=0\r\nComments=\r\n\r\n[ Resampling ]\r\n\r\nResamplingPurpose=1\r\nResamplingWidth=%d\r\nResamplingHeight=%d\r\nResamplingWUnits=0\r\nResamplingHUnits=0\r\nResamplingMethod=%d\r\nResamplingFidLevel=256\r\n\r\n[ Modifications ]\r\n\r\nNumModifiers=1\r\nModifyType1=0\r\nValue1_1=0\r\nValue2_1=0\r\nValue3_1=0\r\n' \
    "$long_side" "$long_side" "$1" > "$2"
}

run_resize() {  # <profile>
  rm -rf "$work/program"; mkdir -p "$work/program"
  measure "$program" /cmdlineproc "$work/log.txt" "$1" "$photo" "$work/program"
  grep -q '^OK!' "$work/log.txt" || { echo "batch failed:" >&2; cat "$work/log.txt" >&2; exit 1; }
}

run_convert() {
  measure "$convert" "$photo" -resize "${long_side}x${long_side}" "$work/convert.jpg"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
median_of() { local c=$1; shift; printf '%s\n' "$@" | awk -v c="$c" '{ print $c }' | median; }

names=("Bicubic HQ VF" "B-Spline" "Bell" "Mitchell")
methods=(3 0 1 2)
declare -A results
convert_runs=()
for ((round = 0; round < rounds; round++)); do
  convert_runs+=("$(run_convert)")
  for method in "${methods[@]}"; do
    write_profile "$method" "$work/resize$method.vxp"
    results[$method]+="$(run_resize "$work/resize$method.vxp")"$'\n'
  done
done
cw=$(median_of 1 "${convert_runs[@]}"); cc=$(median_of 2 "${convert_runs[@]}")
size=$("$python" -c 'import sys; from PIL import Image; print("%d x %d" % Image.open(sys.argv[1]).size)' "$work/program/photo.jpg")

echo "resize_vs_imagemagick: $(basename "$photo") to $size, medians of $rounds rounds, fresh processes"
printf '  convert -resize %sx%s: wall %.3f s, CPU %.3f s\n' "$long_side" "$long_side" "$cw" "$cc"
for index in "${!methods[@]}"; do
  method=${methods[$index]}
  mapfile -t lines < <(printf '%s' "${results[$method]}")
  pw=$(median_of 1 "${lines[@]}"); pc=$(median_of 2 "${lines[@]}")
  awk -v name="${names[$index]}" -v pw="$pw" -v pc="$pc" -v cw="$cw" 'BEGIN {
    printf "  %-14s wall %.3f s, CPU %.3f s; wall ratio program/convert %.2f (goal <= 0.4)\n", name ":", pw, pc, pw / cw }'
done
