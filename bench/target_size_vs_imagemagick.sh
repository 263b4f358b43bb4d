#!/usr/bin/env bash
# A 13-megapixel camera-like photo re-encoded to a target file size: the program's
# command-line batch with a profile holding the size (its search with the default 10 attempts
# and 5 %) against ImageMagick's `convert IN -define jpeg:extent=SIZE OUT`, measured from
# outside on whole fresh processes, alternately, in the same run. Reports median wall and CPU
# times, the sizes each lands on against the target, and the wall ratio program / convert
# (goal <= 0.5). bench_target_search splits the program's time into the one-off forward pass
# and each attempt's quantization and entropy coding.
#
# Usage: bench/target_size_vs_imagemagick.sh <program> [data folder (default build/bench-data)]
# BENCH_TARGET_ROUNDS sets the rounds (default 3), BENCH_TARGET_KB the size (default 2048);
# BENCH_TARGET_SMOKE=1 makes the photo tiny and runs one round, for the smoke run of the tests.
set -euo pipefail
program=$(realpath "$1")
data=${2:-build/bench-data}
smoke=${BENCH_TARGET_SMOKE:-0}
rounds=${BENCH_TARGET_ROUNDS:-3}
target_kb=${BENCH_TARGET_KB:-2048}
if [ "$smoke" = 1 ]; then rounds=1; target_kb=8; fi
python=/usr/bin/python3
here="$(cd "$(dirname "$0")" && pwd)"
# The packaged convert itself, not a wrapper earlier in PATH, when it is there.
convert=${BENCH_CONVERT:-$(if [ -x /usr/bin/convert ]; then echo /usr/bin/convert; else command -v convert; fi)}
mkdir -p "$data"
data=$(realpath "$data")
source_folder="$data/target-photo-$smoke"

# --- The source: 4416 × 2944 of coarse shading, texture and sensor-like noise, quality 92. ---
if [ ! -f "$source_folder/done" ]; then
  rm -rf "$source_folder"
  mkdir -p "$source_folder"
  echo "Making a 13-megapixel photo-like source picture in $source_folder ..."
  if [ "$smoke" = 1 ]; then size=(300 200); else size=(4416 2944); fi
  "$python" "$here/make_photo.py" "$source_folder/photo.jpg" "${size[@]}" 12 0.2
  touch "$source_folder/done"
fi
photo="$source_folder/photo.jpg"

source "$here/common.bash"

printf '[ Quorvane Lumbrisk ]\r\n[ Compression Profile ]\r\n\r\nVersion=7\r\n[ Main ]\r\n\r\nLumCompressionLevel=25\r\nChromCompressionLevel=25\r\nTargetFileSize=%d\r\nProgressiveEncoding=0\r\nKeepJPEGDataMask=0\r\nComments=\r\n' \
  "$target_kb" > "$work/target.vxp"

run_search() {
  rm -rf "$work/program"; mkdir -p "$work/program"
  measure "$program" /cmdlineproc "$work/log.txt" "$work/target.vxp" "$photo" "$work/program"
  grep -q '^OK!' "$work/log.txt" || { echo "batch failed:" >&2; cat "$work/log.txt" >&2; exit 1; }
}

run_convert() {
  measure "$convert" "$photo" -define "jpeg:extent=${target_kb}KB" "$work/convert.jpg"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
median_of() { local c=$1; shift; printf '%s\n' "$@" | awk -v c="$c" '{ print $c }' | median; }

program_runs=()
convert_runs=()
for ((round = 0; round < rounds; round++)); do
  convert_runs+=("$(run_convert)")
  program_runs+=("$(run_search)")
done
pw=$(median_of 1 "${program_runs[@]}"); pc=$(median_of 2 "${program_runs[@]}")
cw=$(median_of 1 "${convert_runs[@]}"); cc=$(median_of 2 "${convert_runs[@]}")
program_size=$(stat -c %s "$work/program/photo.jpg")
convert_size=$(stat -c %s "$work/convert.jpg")
# The program aims at the whole ratio the size means for the picture (halves to even).
read -r pixels aim <<< "$("$python" -c '
import sys
from PIL import Image
w, h = Image.open(sys.argv[1]).size
ratio = round(w * h * 3 / (int(sys.argv[2]) * 1024))
print(w * h, w * h * 3 / ratio)' "$photo" "$target_kb")"

echo "target_size_vs_imagemagick: $(basename "$photo") ($pixels pixels) to ${target_kb} KB, medians of $rounds rounds, fresh processes"
awk -v size="$convert_size" -v kb="$target_kb" -v w="$cw" -v c="$cc" 'BEGIN {
  printf "  convert -define jpeg:extent=%dKB: wall %.3f s, CPU %.3f s; %d bytes, %+.1f %% of the size\n", kb, w, c, size, (size / (kb * 1024) - 1) * 100 }'
awk -v size="$program_size" -v kb="$target_kb" -v aim="$aim" -v w="$pw" -v c="$pc" -v cw="$cw" 'BEGIN {
  printf "  program search:  wall %.3f s, CPU %.3f s; %d bytes, %+.1f %% of the size, %+.1f %% of its aim (%.0f bytes)\n", w, c, size, (size / (kb * 1024) - 1) * 100, (size / aim - 1) * 100, aim
  printf "  wall ratio program/convert %.2f (goal <= 0.5)\n", w / cw }'
