#!/bin/sh
# Times whole runs of the program on one hour of the example's signal at
# 128 Hz (460 800 samples): a level-6 run and a level-8 run, each measured
# with /usr/bin/time -v, reporting wall time, samples per second and peak
# memory. The one-hour file is written by the generator into the work folder
# (about 37 MB) and is not kept in the repository.
#
#   tools/time_run.sh [WORK_DIR [HOURS]]   (default: a new folder under /tmp, 1)
#
# With HOURS above 1 the runs read a file of that many hours (long.kff, about
# 37 MB an hour), to show that the peak memory does not grow with the file.
#
# The program is bin/tervok_Kelvanor of the repository (build it first).
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
program="$repo/bin/tervok_Kelvanor"
work=${1:-$(mktemp -d "${TMPDIR:-/tmp}/tervok_timing.XXXXXX")}
hours=${2:-1}
[ -x "$program" ] || { echo "no program at $program: build it first" >&2; exit 1; }
case $hours in '' | *[!0-9]* | 0) echo "HOURS must be a whole number above 0" >&2; exit 1 ;; esac
mkdir -p "$work"
if [ "$hours" -eq 1 ]; then
  data=hour.kff
  [ -f "$work/$data" ] || python3 "$repo/tools/make_kff.py" hour "$work"
else
  data=long.kff
  python3 "$repo/tools/make_kff.py" hours "$work" "$hours"
fi

# Windows of 2048 points (16 s) over the whole file: the asked 59.5 minutes
# from the first record give 223 windows, all inside the hour (60 minutes
# more for each further hour); the samples counted are those of the windows
# written to tervok.resu.
nbp=2048
minutes=$((60 * hours - 1)).5
for level in 6 8; do
  run="$work/level_$level"
  rm -rf "$run"
  mkdir -p "$run"
  cp "$work/SYNTH_MAG1.cal" "$run/"
  ln -s "$work/$data" "$run/$data"
  printf '%s\n.\n2000 09 24\n15 10 50\n%s\n%s\n1\n0.3\n0.1\n0.2 0\n%s\n' "$data" "$minutes" "$nbp" \
    "$level" > "$run/answers"
  (cd "$run" && /usr/bin/time -v "$program" < answers > stdout 2> stderr)
  windows=$(grep -c '^START OF WINDOW# *[0-9]*$' "$run/tervok.resu" || true)
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$run/stderr")
  peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$run/stderr")
  seconds=$(echo "$wall" | awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')
  samples=$((windows * nbp))
  rate=$(awk -v n="$samples" -v s="$seconds" 'BEGIN { if (s > 0) printf "%.0f", n / s; else print "-" }')
  echo "level $level: $windows windows, $samples samples, wall $wall s, $rate samples/s, peak memory $peak kB"
done
