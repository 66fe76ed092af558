#!/usr/bin/env bash
# Runs the libFuzzer targets of tests/fuzz/ for longer than scripts/test.sh --clang does.
#   scripts/fuzz.sh [TARGET] [--seconds S] [--jobs N]
# TARGET: one target (fuzz_json, ...); all of them, one after the other, when left out.
# --seconds S: how long each target runs (default 60); --jobs N: parallel fuzzing jobs (default 2).
# Builds build-fuzz/ with Clang (every library instrumented). New corpus entries go to
# $VANTARO_FUZZ_DIR/<target>/corpus (default ~/.cache/vantaro-fuzz), never into the tree; the
# seeds of tests/fuzz/corpus/<target>/ are read. Findings (crashes, time-outs, memory over the
# target's limit in tests/fuzz/limits.txt) are written to $VANTARO_FUZZ_DIR/<target>/findings/<run>/ and
# named in the summary; the exit status is 1 when there is any.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

usage() { sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; }

target="" seconds=60 jobs=2
while [ $# -gt 0 ]; do
  case "$1" in
    -h | --help) usage; exit 0 ;;
    --seconds) seconds=${2:-}; shift 2 || { usage >&2; exit 2; } ;;
    --jobs) jobs=${2:-}; shift 2 || { usage >&2; exit 2; } ;;
    -*) echo "fuzz.sh: unknown option '$1'" >&2; usage >&2; exit 2 ;;
    *)
      if [ -n "$target" ]; then echo "fuzz.sh: one target at most" >&2; exit 2; fi
      target=$1; shift ;;
  esac
done
for n in "$seconds" "$jobs"; do
  if ! [[ "$n" =~ ^[1-9][0-9]*$ ]]; then echo "fuzz.sh: '$n' is not a positive number" >&2; exit 2; fi
done

mapfile -t known < <(awk '!/^#/ && NF { print $1 }' tests/fuzz/limits.txt)
if [ -n "$target" ]; then
  if ! printf '%s\n' "${known[@]}" | grep -qx "$target"; then
    echo "fuzz.sh: no fuzz target '$target' (there are: ${known[*]})" >&2
    exit 2
  fi
  targets=("$target")
else
  targets=("${known[@]}")
fi

bash scripts/setup.sh --clang
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DVANTARO_FUZZ=ON -DVANTARO_BENCH=OFF >/dev/null
cmake --build build-fuzz --target "${targets[@]}" -j "${JOBS:-$(nproc)}"

out=${VANTARO_FUZZ_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/vantaro-fuzz}
run=$(date +%Y%m%d-%H%M%S)
summary=() findings=0
for t in "${targets[@]}"; do
  read -r rss timeout maxlen < <(awk -v t="$t" '$1 == t { print $2, $3, $4 }' tests/fuzz/limits.txt)
  work="$out/$t"
  findings_dir="$work/findings/$run"
  mkdir -p "$work/corpus" "$findings_dir" "$work/logs"
  rm -f "$work"/logs/fuzz-*.log
  echo "== fuzz.sh: $t for ${seconds}s with $jobs jobs (rss ${rss} MB, timeout ${timeout}s)"
  # libFuzzer writes its per-job logs into the working folder.
  (cd "$work/logs" && "$root/build-fuzz/tests/fuzz/$t" -max_total_time="$seconds" -jobs="$jobs" -workers="$jobs" \
    -rss_limit_mb="$rss" -malloc_limit_mb="$rss" -timeout="$timeout" -max_len="$maxlen" -print_final_stats=1 \
    -print_funcs=0 -artifact_prefix="$findings_dir/" "$work/corpus" "$root/tests/fuzz/corpus/$t" \
    >/dev/null 2>&1) || true
  execs=$(cat "$work"/logs/fuzz-*.log 2>/dev/null | awk '/stat::number_of_executed_units/ { s += $2 } END { print s + 0 }')
  cov=$(cat "$work"/logs/fuzz-*.log 2>/dev/null | grep -o 'cov: [0-9]*' | awk '{ if ($2 > m) m = $2 } END { print m + 0 }')
  shopt -s nullglob
  found=("$findings_dir"/*)
  shopt -u nullglob
  findings=$((findings + ${#found[@]}))
  line="$t: $execs executions, cov $cov, corpus $(ls "$work/corpus" | wc -l) entries, ${#found[@]} findings"
  for f in "${found[@]}"; do line+=$'\n'"  $f"; done
  summary+=("$line")
done

echo
for line in "${summary[@]}"; do echo "fuzz.sh: $line"; done
[ "$findings" -eq 0 ]
