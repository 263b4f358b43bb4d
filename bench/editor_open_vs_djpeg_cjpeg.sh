#!/usr/bin/env bash
# A camera-sized photo opened in the editor until both views show the first result, against
# `djpeg | cjpeg` of the same file with the tables and sampling the editor wrote, each a whole
# fresh process measured from outside (bench_editor_open on the offscreen platform, settings in
# a scratch folder):
#   cold: a run after the machine sat idle for two seconds, as a user's first look after start
#         (memory the system hands out fresh costs most then); the median of three for each;
#   warm: the median of runs back to back.
# The editor's wait is timed from the launch until both views were painted (the moment the
# benchmark reports on the monotonic clock), as a user sees it; the loop's until its output is
# complete. The goal is a ratio of these of at most 1.3. Also reported: the editor's whole
# process with its exit, and CPU time (user + system of the processes and their children).
#
# Usage: bench/editor_open_vs_djpeg_cjpeg.sh <program> [data folder (default build/bench-data)]
# The editor benchmark is looked for beside the program's build (bench/bench_editor_open, built
# with LUMBRISK_BENCH=ON); without it the script says so and exits with 77.
# BENCH_EDITOR_ROUNDS sets the rounds (default 7); BENCH_PHOTO_SMOKE=1 makes the photo tiny.
set -euo pipefail
program=$(realpath "$1")
data=${2:-build/bench-data}
smoke=${BENCH_PHOTO_SMOKE:-0}
rounds=${BENCH_EDITOR_ROUNDS:-7}
if [ "$smoke" = 1 ]; then rounds=2; fi
python=/usr/bin/python3
here="$(cd "$(dirname "$0")" && pwd)"
editor_bench="$(dirname "$(dirname "$program")")/bench/bench_editor_open"
[ -x "$editor_bench" ] || { echo "editor_open_vs_djpeg_cjpeg: no $editor_bench (LUMBRISK_BENCH=OFF)"; exit 77; }
mkdir -p "$data"
data=$(realpath "$data")

# The same 13-megapixel camera-like source as the one-photo comparison (make_photo.py).
source_folder="$data/editor-photo-$smoke"
if [ ! -f "$source_folder/done" ]; then
  rm -rf "$source_folder"
  mkdir -p "$source_folder"
  if [ "$smoke" = 1 ]; then size=(320 240); else size=(4416 2944); fi
  "$python" "$here/make_photo.py" "$source_folder/photo.jpg" "${size[@]}"
  touch "$source_folder/done"
fi
photo="$source_folder/photo.jpg"

source "$here/common.bash"
export QT_QPA_PLATFORM=offscreen
# The editor's hand-over socket in the scratch folder, away from any running copy.
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
level=25

# Seconds until painted, whole-process wall and CPU seconds, peak resident kilobytes.
run_editor() {
  "$python" -c '
import re, resource, subprocess, sys, time
start = time.monotonic()
run = subprocess.run(sys.argv[2:], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
seconds = time.monotonic() - start
with open(sys.argv[1], "a") as log:
    log.write(run.stderr)
painted = re.search(r"painted at monotonic ([0-9.]+)", run.stderr)
if run.returncode != 0 or painted is None:
    sys.exit(f"editor_open_vs_djpeg_cjpeg: the editor run failed:\n{run.stderr}")
usage = resource.getrusage(resource.RUSAGE_CHILDREN)
print(f"{float(painted.group(1)) - start:.3f} {seconds:.3f} {usage.ru_utime + usage.ru_stime:.3f} {usage.ru_maxrss}")
' "$work/editor.log" "$editor_bench" "$photo" "$work/editor.jpg" "$level"
}
run_editor > /dev/null  # the tables and sampling for the loop
read -r sampling qslots <<< "$("$python" "$here/jpeg_tables.py" "$work/editor.jpg" "$work/qtables.txt")"
run_loop() {
  measure bash -ec 'djpeg "$1" | cjpeg -qtables "$2" -qslots "$3" -sample "$4" -optimize -outfile "$5"' \
    _ "$photo" "$work/qtables.txt" "$qslots" "$sampling" "$work/loop.jpg"
}

editor_colds=(); loop_colds=()
for ((round = 0; round < 3; round++)); do
  sleep 2; editor_colds+=("$(run_editor)")
  sleep 2; loop_colds+=("$(run_loop)")
done
editor_runs=(); loop_runs=()
for ((round = 0; round < rounds; round++)); do
  editor_runs+=("$(run_editor)")
  loop_runs+=("$(run_loop)")
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
column_median() { local c=$1; shift; printf '%s\n' "$@" | awk -v c="$c" '{ print $c }' | median; }
ep=$(column_median 1 "${editor_colds[@]}"); ew=$(column_median 2 "${editor_colds[@]}"); ec=$(column_median 3 "${editor_colds[@]}")
lw=$(column_median 1 "${loop_colds[@]}"); lc=$(column_median 2 "${loop_colds[@]}")
mp=$(column_median 1 "${editor_runs[@]}"); mw=$(column_median 2 "${editor_runs[@]}"); mc=$(column_median 3 "${editor_runs[@]}")
kw=$(column_median 1 "${loop_runs[@]}"); kc=$(column_median 2 "${loop_runs[@]}")

echo "editor_open_vs_djpeg_cjpeg: $(basename "$photo") $(wc -c < "$photo") bytes, level $level, sampling $sampling, 3 cold and $rounds warm rounds"
awk -v ep="$ep" -v ew="$ew" -v ec="$ec" -v lw="$lw" -v lc="$lc" -v mp="$mp" -v mw="$mw" -v mc="$mc" -v kw="$kw" -v kc="$kc" \
    -v se="$(wc -c < "$work/editor.jpg")" -v sl="$(wc -c < "$work/loop.jpg")" 'BEGIN {
  printf "  cold (after 2 s idle, median of 3):  editor painted after %.3f s (whole process %.3f s, CPU %.3f s);  loop wall %.3f s, CPU %.3f s;  ratios painted %.2f (goal <= 1.3), whole process %.2f, CPU %.2f\n", ep, ew, ec, lw, lc, ep / lw, ew / lw, ec / lc
  printf "  warm (back to back, median):  editor painted after %.3f s (whole process %.3f s, CPU %.3f s);  loop wall %.3f s, CPU %.3f s;  ratios painted %.2f (goal <= 1.3), whole process %.2f, CPU %.2f\n", mp, mw, mc, kw, kc, mp / kw, mw / kw, mc / kc
  printf "  output bytes: editor %d, loop %d\n", se, sl
}'
