#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   scripts/test.sh             every suite, one after the other: the release build with debug info
#                               (build/), the debug build with address and undefined-behaviour
#                               sanitizers (build-asan/), then the browser build (build-web/) in
#                               headless Chromium; fails when any fails
#   scripts/test.sh --release   the release suite alone
#   scripts/test.sh --sanitize  the sanitizer suite alone
#   scripts/test.sh --clang     everything built with Clang (build-clang/) and its tests run, then
#                               the libFuzzer targets (build-fuzz/), each from its seed corpus and
#                               for a few hundred inputs more
#   scripts/test.sh --web       the browser suite alone: the browser build (scripts/web.sh) served
#                               by `vantaro serve --web` and driven in headless Chromium (start
#                               flow, each screen by a click, the puzzle, a reload); screenshots
#                               in build-web/page/
# JOBS=N sets the parallel build and test jobs (default: the number of processors).
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'
}

mode=both
case "${1:-}" in
  "") ;;
  --release) mode=release ;;
  --sanitize) mode=sanitize ;;
  --clang) mode=clang ;;
  --web) mode=web ;;
  -h | --help)
    usage
    exit 0
    ;;
  *)
    echo "test.sh: unknown option '$1'" >&2
    usage >&2
    exit 2
    ;;
esac
if [ $# -gt 1 ]; then
  echo "test.sh: one option at most" >&2
  exit 2
fi

jobs=${JOBS:-$(nproc)}
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "test.sh: JOBS must be a positive number, not '$jobs'" >&2
  exit 2
fi

if [ "$mode" = clang ]; then
  bash scripts/setup.sh --clang
else
  bash scripts/setup.sh
fi

# Both builds together take about 5 GB; a full disk otherwise shows up only as a failed link.
free_kb=$(df -Pk . | awk 'NR == 2 { print $4 }')
if [ "${free_kb:-0}" -lt $((6 * 1024 * 1024)) ]; then
  echo "test.sh: warning: only $((free_kb / 1024)) MB free on this disk; the builds need about 5 GB" >&2
fi

# A sanitizer report ends the test that found it (and so fails the suite), with a stack trace.
# This compiler's runtime misreads glibc's table of dynamic thread-local blocks where it follows
# __tls_get_addr, and LeakSanitizer's tracer then crashes at exit ("Tracer caught signal 11")
# depending on the memory layout of the run, after the test has passed. Without that tracking
# blocks of dlopen'd libraries are not scanned, which can only add leak reports, never hide one.
export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}"

summary=()
failed=0

# only_tracer_crashes LOG: true when every test that failed in LOG (ctest --output-on-failure)
# ended with LeakSanitizer's tracer crashing and with no sanitizer report or failed check of its own.
only_tracer_crashes() {
  awk '
    function flush() {
      if (name != "" && !(tracer && !other)) bad = 1
      name = ""
    }
    / Test +#[0-9]+: / {
      flush()
      if ($0 ~ /\*\*\*(Failed|Exception)/) { name = $0; tracer = 0; other = 0; failed++ }
      next
    }
    /^ +Start +[0-9]+: / || /tests passed, / { flush(); next }
    name != "" && /Tracer caught signal/ { tracer = 1 }
    name != "" && (/ERROR: AddressSanitizer|runtime error:|ERROR: LeakSanitizer: detected|\[  FAILED  \]|FAIL:|Failure$/) { other = 1 }
    END { flush(); exit !(failed > 0 && !bad) }
  ' "$1"
}

# suite NAME DIR CMAKE-ARGS...: configures, builds and runs the tests of one build. A failure is
# recorded and the next suite still runs: every suite's summary line is printed at the end.
suite() {
  local name=$1 dir=$2
  shift 2
  echo "== test.sh: $name suite in $dir/"
  if ! cmake -S . -B "$dir" -G Ninja "$@" >/dev/null || ! cmake --build "$dir" -j "$jobs"; then
    echo "== test.sh: $name suite FAILED to build" >&2
    summary+=("$name: FAILED: the build failed")
    failed=1
    return 0
  fi
  local log="$dir/ctest.log" select=(-LE soak)
  # The demo's soak fits in the release suite; the long-connection soak (a full minute) and the
  # soaks under the sanitizers run by label only (ctest -L soak).
  [ "$name" = release ] && select=(-E '^net\.TcpSoak\.')
  if ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300 "${select[@]}" 2>&1 | tee "$log"; then
    summary+=("$name: $(grep -E 'tests passed' "$log" | tail -1)")
  elif only_tracer_crashes "$log" && ctest --test-dir "$dir" --output-on-failure --rerun-failed --timeout 300 2>&1 |
    tee "$dir/ctest-rerun.log"; then
    # LeakSanitizer's own thread that stops the others at exit crashes now and then ("Tracer caught
    # signal 11"), after the test has passed and before any leak is looked for: that says nothing
    # about the code, so those tests run once more, alone.
    summary+=("$name: $(grep -E 'tests passed' "$log" | tail -1); rerun after LeakSanitizer's tracer crashed: $(grep -E 'tests passed' "$dir/ctest-rerun.log" | tail -1)")
  else
    echo "== test.sh: $name suite FAILED" >&2
    summary+=("$name: FAILED: $(grep -E 'tests passed|No tests were found' "$log" | tail -1)")
    failed=1
  fi
}

# web_suite: builds the browser build (with the native program that serves it) and drives the page.
web_suite() {
  echo "== test.sh: web suite in build-web/"
  if ! JOBS=$jobs bash scripts/web.sh; then
    echo "== test.sh: web suite FAILED to build" >&2
    summary+=("web: FAILED: the build failed")
    failed=1
    return 0
  fi
  if /usr/bin/python3 tests/web/page.py build/app/vantaro build-web build-web/page 2>&1 | tee build-web/page.log; then
    summary+=("web: passed in headless Chromium: the start flow, each screen by a click, the puzzle, the reload (screenshots in build-web/page/)")
  else
    echo "== test.sh: web suite FAILED" >&2
    summary+=("web: FAILED: the page in headless Chromium (build-web/page.log)")
    failed=1
  fi
}

case "$mode" in
  both | release)
    suite release build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    ;;&
  both | sanitize)
    suite sanitize build-asan -DCMAKE_BUILD_TYPE=Debug -DVANTARO_SANITIZE=ON -DVANTARO_BENCH=OFF
    ;;&
  both | web)
    web_suite
    ;;
  clang)
    suite clang build-clang -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DVANTARO_BENCH=OFF
    # The fuzz targets (their own build, every library instrumented) run from their seed corpus
    # for a fixed number of inputs: they link, start and survive what they find in that time.
    # New inputs go to a scratch folder, never into the tree.
    if ! cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
      -DCMAKE_CXX_COMPILER=clang++ -DVANTARO_FUZZ=ON -DVANTARO_BENCH=OFF >/dev/null ||
      ! cmake --build build-fuzz --target fuzz_all -j "$jobs"; then
      summary+=("clang: FAILED: the fuzz targets did not build")
      failed=1
    else
      scratch=$(mktemp -d)
      trap 'rm -rf "$scratch"' EXIT
      while read -r fuzzer rss timeout maxlen; do
        echo "== test.sh: $fuzzer"
        mkdir -p "$scratch/$fuzzer"
        if "build-fuzz/tests/fuzz/$fuzzer" -runs=500 -seed=1 -max_len="$maxlen" -rss_limit_mb="$rss" \
          -malloc_limit_mb="$rss" -timeout="$timeout" -print_funcs=0 -artifact_prefix="$scratch/" \
          "$scratch/$fuzzer" "tests/fuzz/corpus/$fuzzer" >build-fuzz/$fuzzer.log 2>&1; then
          tail -1 "build-fuzz/$fuzzer.log"
          summary+=("clang: $fuzzer ran its seed corpus and 500 inputs")
        else
          tail -40 "build-fuzz/$fuzzer.log"
          summary+=("clang: FAILED: $fuzzer (see build-fuzz/$fuzzer.log)")
          failed=1
        fi
      done < <(awk '!/^#/ && NF' tests/fuzz/limits.txt)
    fi
    ;;
esac

echo
for line in "${summary[@]}"; do echo "test.sh: $line"; done
exit "$failed"
