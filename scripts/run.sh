#!/usr/bin/env bash
# Installs what is missing, builds the program, stages the demo (its files plus the bundles packed
# from demo/src) in build/demo and runs the app on it. Arguments go to `vantaro run`.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target vantaro
rm -rf build/demo
mkdir -p build/demo
cp -r demo/data/. build/demo/
build/app/vantaro pack demo/src build/demo/RES/Android >/dev/null
exec build/app/vantaro run --data build/demo "$@"
