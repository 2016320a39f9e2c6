#!/bin/sh
# Runs the program on every whole-program case of tests/data, on the example
# and on one hour at 128 Hz at levels 6 and 8, and keeps what each run wrote:
# stdout, stderr, status and the two result files. Two snapshots taken before
# and after a change that must keep every output byte are compared with
#
#   tools/snapshot_runs.sh OUT_DIR [PROGRAM]     (default: bin/tervok_Kelvanor)
#   diff -r BEFORE_DIR AFTER_DIR                 (or cmp file by file)
#
# The one-hour file (about 37 MB) is written once by the generator into
# ${TERVOK_HOUR_DIR:-/tmp/tervok_hour} and reused by later snapshots.
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: tools/snapshot_runs.sh OUT_DIR [PROGRAM]}
program=${2:-$repo/bin/tervok_Kelvanor}
case $program in /*) ;; *) program=$(pwd)/$program ;; esac
[ -x "$program" ] || { echo "no program at $program: build it first" >&2; exit 1; }
hour_dir=${TERVOK_HOUR_DIR:-/tmp/tervok_hour}
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)

# One run in a fresh folder: the answers come from $1, the run's inputs are
# already in the folder; what it wrote is moved to $out/$2.
run_in() {
  answers=$1 name=$2 folder=$3
  status=0
  (cd "$folder" && "$program" < "$answers" > stdout 2> stderr) || status=$?
  echo "$status" > "$folder/status"
  mkdir -p "$out/$name"
  for f in stdout stderr status tervok.resu texydc.resu; do
    [ -f "$folder/$f" ] && cp "$folder/$f" "$out/$name/$f"
  done
  # The position line of a fatal error names a source line, which moves
  # with any edit of the source: keep only that it is there.
  sed -i 's/^At line [0-9][0-9]* of file/At line N of file/' "$out/$name/stderr"
}

work=$(mktemp -d "${TMPDIR:-/tmp}/tervok_snapshot.XXXXXX")
trap 'rm -rf "$work"' EXIT

for case_dir in "$repo"/tests/data/*/; do
  [ -f "$case_dir/stdin" ] || continue
  name=$(basename "$case_dir")
  folder="$work/$name"
  mkdir -p "$folder"
  for input in "$case_dir"* "$case_dir".[!.]*; do
    [ -e "$input" ] || continue
    case $(basename "$input") in expected | README | stdin | shared_inputs) continue ;; esac
    cp -R "$input" "$folder/"
  done
  if [ -f "$case_dir/shared_inputs" ]; then
    while IFS= read -r shared; do
      [ -n "$shared" ] && cp -R "$repo/$shared" "$folder/"
    done < "$case_dir/shared_inputs"
  fi
  run_in "$case_dir/stdin" "case_$name" "$folder"
done

mkdir -p "$work/example"
cp "$repo/examples/example.kff" "$repo/examples/SYNTH_MAG1.cal" "$work/example/"
run_in "$repo/examples/answers" example "$work/example"

mkdir -p "$hour_dir"
[ -f "$hour_dir/hour.kff" ] || python3 "$repo/tools/make_kff.py" hour "$hour_dir"
for level in 6 8; do
  folder="$work/hour_$level"
  mkdir -p "$folder"
  cp "$hour_dir/SYNTH_MAG1.cal" "$folder/"
  ln -s "$hour_dir/hour.kff" "$folder/hour.kff"
  printf 'hour.kff\n.\n2000 09 24\n15 10 50\n59.5\n2048\n1\n0.3\n0.1\n0.2 0\n%s\n' "$level" \
    > "$folder/answers"
  run_in "$folder/answers" "hour_$level" "$folder"
done
echo "snapshot of $(ls "$out" | wc -l) runs in $out"
