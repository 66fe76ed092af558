#!/usr/bin/env bash
# Installs what is missing, builds the program and the demo it runs (the build stages the demo's
# files plus the bundles packed from demo/src in build/demo) and runs the app on it. Arguments go
# to `vantaro run`.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# JOBS=N limits the parallel build jobs, as for scripts/test.sh (default: the number of processors).
jobs=${JOBS:-$(nproc)}
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "run.sh: JOBS must be a positive number, not '$jobs'" >&2
  exit 2
fi
cmake --build build -j "$jobs" --target demo
exec build/app/vantaro run "$@"
