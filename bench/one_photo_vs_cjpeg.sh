#!/usr/bin/env bash
# One camera-sized photo re-encoded by the program's command-line batch against
# `djpeg | cjpeg` with the same quantization tables, sampling factors and Huffman optimization,
# measured from outside on whole processes:
#   cold: the first (and only) file of a fresh process — what a user waits for;
#   warm: each further file of one process, from a run over several copies of the photo.
# Reports medians of wall time, CPU time (user + system of the process and its children) and
# peak resident memory (of the largest process; the loop's djpeg and cjpeg each stay small),
# and the ratios program / loop.
#
# Usage: bench/one_photo_vs_cjpeg.sh <program> [data folder (default build/bench-data)]
# BENCH_PHOTO_ROUNDS sets the cold rounds (default 7); BENCH_PHOTO_SMOKE=1 makes the photo tiny
# and the rounds few, for the smoke run of the test suite.
set -euo pipefail
program=$(realpath "$1")
data=${2:-build/bench-data}
smoke=${BENCH_PHOTO_SMOKE:-0}
rounds=${BENCH_PHOTO_ROUNDS:-7}
copies=5
if [ "$smoke" = 1 ]; then rounds=1; copies=2; fi
python=/usr/bin/python3
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$data"
data=$(realpath "$data")
source_folder="$data/one-photo-$smoke"

# --- The source: 13 megapixels (4416 × 2944) of coarse shading, texture and sensor-like
# noise, saved at quality 92 (about 4 MB, like a camera's file). ----------------------------
if [ ! -f "$source_folder/done" ]; then
  rm -rf "$source_folder"
  mkdir -p "$source_folder"
  echo "Making a photo-like source picture in $source_folder ..."
  if [ "$smoke" = 1 ]; then size=(320 240); else size=(4416 2944); fi
  "$python" "$here/make_photo.py" "$source_folder/photo.jpg" "${size[@]}"
  touch "$source_folder/done"
fi
photo="$source_folder/photo.jpg"

source "$here/common.bash"
mkdir -p "$work/copies"
for ((n = 0; n < copies; n++)); do cp "$photo" "$work/copies/photo$n.jpg"; done

probe_tables "$photo"

run_loop() {  # <files...>: djpeg | cjpeg for each, one after the other
  rm -rf "$work/loop"; mkdir -p "$work/loop"
  measure bash -ec 'tables=$1 slots=$2 sampling=$3 out=$4; shift 4
    for f in "$@"; do djpeg "$f" | cjpeg -qtables "$tables" -qslots "$slots" -sample "$sampling" -optimize -outfile "$out/$(basename "$f")"; done' \
    _ "$work/qtables.txt" "$qslots" "$sampling" "$work/loop" "$@"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
column() { awk -v c="$1" '{ print $c }'; }

# --- Cold: one photo per fresh process, program and loop alternately. ---------------------
cold_program=(); cold_loop=()
for ((round = 0; round < rounds; round++)); do
  cold_program+=("$(run_program "$photo" "$work/program")")
  cold_loop+=("$(run_loop "$photo")")
done
median_of() { local c=$1; shift; printf '%s\n' "$@" | column "$c" | median; }  # <column> <lines...>
pw=$(median_of 1 "${cold_program[@]}"); pc=$(median_of 2 "${cold_program[@]}"); pm=$(median_of 3 "${cold_program[@]}")
lw=$(median_of 1 "${cold_loop[@]}"); lc=$(median_of 2 "${cold_loop[@]}"); lm=$(median_of 3 "${cold_loop[@]}")
size_program=$(wc -c < "$work/program/photo.jpg")
size_loop=$(wc -c < "$work/loop/photo.jpg")

# --- Warm: the files after the first of one process, against the loop per file. ----------
warm_program=(); warm_loop=()
for ((round = 0; round < (rounds + 1) / 2; round++)); do
  warm_program+=("$(run_program "$work/copies/photo*.jpg" "$work/program-many")")
  warm_loop+=("$(run_loop "$work"/copies/photo*.jpg)")
done
mw=$(median_of 1 "${warm_program[@]}"); mc=$(median_of 2 "${warm_program[@]}")
kw=$(median_of 1 "${warm_loop[@]}"); kc=$(median_of 2 "${warm_loop[@]}")

pixels=$("$python" -c 'import sys; from PIL import Image; w, h = Image.open(sys.argv[1]).size; print(f"{w} x {h} ({w * h / 1e6:.1f} MP)")' "$photo")
echo "one_photo_vs_cjpeg: $pixels, level 25, sampling $sampling, medians of $rounds cold rounds"
awk -v pw="$pw" -v pc="$pc" -v pm="$pm" -v lw="$lw" -v lc="$lc" -v lm="$lm" \
    -v mw="$mw" -v mc="$mc" -v kw="$kw" -v kc="$kc" -v n="$copies" -v sp="$size_program" -v sl="$size_loop" 'BEGIN {
  printf "  cold, one photo:  program wall %.3f s, CPU %.3f s, peak %.1f MB;  loop wall %.3f s, CPU %.3f s, peak %.1f MB\n", pw, pc, pm / 1024, lw, lc, lm / 1024
  printf "  cold ratios program/loop: wall %.2f (goal <= 1.0), CPU %.2f (goal <= 1.1), peak memory %.2f\n", pw / lw, pc / lc, pm / lm
  ww = (mw - pw) / (n - 1); wc = (mc - pc) / (n - 1)
  printf "  warm, per further file of %d in one process: program wall %.3f s, CPU %.3f s;  loop per file wall %.3f s, CPU %.3f s\n", n, ww, wc, kw / n, kc / n
  printf "  warm ratios program/loop: wall %.2f, CPU %.2f\n", ww / (kw / n), wc / (kc / n)
  printf "  output bytes: program %d, loop %d\n", sp, sl
}'
