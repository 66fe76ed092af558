#!/usr/bin/env bash
# Installs what is missing, builds the program and runs the app on the demo data.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target vantaro
exec build/app/vantaro run --data demo "$@"
