#!/usr/bin/env bash
# scripts/test.sh and scripts/run.sh with stand-ins for cmake, ctest, setup, the browser build,
# the page check and the program: a failing suite leaves the other suites running and every
# summary line printed, then the script fails; run.sh builds with JOBS jobs.
#   scripts.sh SOURCE_DIR
set -euo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/repo/scripts" "$work/bin" "$work/repo/build/app" "$work/repo/build-asan" "$work/repo/tests/web"
cp "$src/scripts/test.sh" "$src/scripts/run.sh" "$work/repo/scripts/"
printf '#!/usr/bin/env bash\nexit 0\n' >"$work/repo/scripts/setup.sh"
# The browser build fails when $FAIL_DIRS names build-web, the page check when it names page.
printf '#!/usr/bin/env bash\nmkdir -p build-web\n[[ " $FAIL_DIRS " != *" build-web "* ]]\n' >"$work/repo/scripts/web.sh"
printf 'import os, sys\nsys.exit(1 if " page " in " %%s " %% os.environ.get("FAIL_DIRS", "") else 0)\n' \
  >"$work/repo/tests/web/page.py"
# cmake records its arguments; ctest fails the suites named in $FAIL_DIRS.
cat >"$work/bin/cmake" <<'SH'
#!/usr/bin/env bash
echo "$*" >>"$CMAKE_LOG"
SH
cat >"$work/bin/ctest" <<'SH'
#!/usr/bin/env bash
while [ $# -gt 0 ]; do [ "$1" = --test-dir ] && dir=$2; shift; done
if [[ " $FAIL_DIRS " == *" $dir "* ]]; then echo "50% tests passed, 1 tests failed out of 2"; exit 8; fi
echo "100% tests passed, 0 tests failed out of 2"
SH
printf '#!/usr/bin/env bash\necho "vantaro $*"\n' >"$work/repo/build/app/vantaro"
chmod +x "$work/bin/"* "$work/repo/build/app/vantaro"
export PATH="$work/bin:$PATH" CMAKE_LOG="$work/cmake.log"

fails=0
check() {
  local fail_dirs=$1 want=$2
  shift 2
  set +e
  out=$(FAIL_DIRS=$fail_dirs JOBS=2 bash "$work/repo/scripts/test.sh" 2>&1)
  status=$?
  set -e
  [ "$status" = "$want" ] || { echo "FAIL: with '$fail_dirs' failing: exit $status, not $want"; fails=1; }
  for line in "$@"; do
    grep -qxF "test.sh: $line" <<<"$out" || { echo "FAIL: with '$fail_dirs' failing: no line 'test.sh: $line'"; fails=1; }
  done
}
ok="100% tests passed, 0 tests failed out of 2"
bad="FAILED: 50% tests passed, 1 tests failed out of 2"
web="web: passed in headless Chromium: the start flow, each screen by a click, the puzzle, the reload (screenshots in build-web/page/)"
check "" 0 "release: $ok" "sanitize: $ok" "$web"
check "build" 1 "release: $bad" "sanitize: $ok" "$web"
check "build-asan" 1 "release: $ok" "sanitize: $bad" "$web"
check "build build-asan" 1 "release: $bad" "sanitize: $bad" "$web"
check "build-web" 1 "release: $ok" "sanitize: $ok" "web: FAILED: the build failed"
check "page" 1 "release: $ok" "sanitize: $ok" "web: FAILED: the page in headless Chromium (build-web/page.log)"

: >"$CMAKE_LOG"
out=$(JOBS=3 bash "$work/repo/scripts/run.sh" --frames 5)
grep -qF -- "--build build -j 3 --target demo" "$CMAKE_LOG" || { echo "FAIL: run.sh ignored JOBS: $(cat "$CMAKE_LOG")"; fails=1; }
[ "$out" = "vantaro run --frames 5" ] || { echo "FAIL: run.sh ran '$out'"; fails=1; }
set +e
JOBS=x bash "$work/repo/scripts/run.sh" 2>/dev/null
[ $? = 2 ] || { echo "FAIL: run.sh took JOBS=x"; fails=1; }
set -e
[ "$fails" = 0 ] && echo "scripts ok"
exit "$fails"
