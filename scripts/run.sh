#!/usr/bin/env bash
# Installs what is missing, builds the program and the demo it runs (the build stages the demo's
# files plus the bundles packed from demo/src in build/demo) and runs the app on it. Arguments go
# to `vantaro run`.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target demo
exec build/app/vantaro run "$@"
