#!/usr/bin/env bash
# The same-run baseline of bench_sgp4: satellite.js under node, installed from the npm registry
# into a temporary folder that is removed afterwards. Arguments go to sgp4_satellitejs.mjs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
command -v node >/dev/null || { echo "sgp4 baseline: node is not installed" >&2; exit 1; }
command -v npm >/dev/null || { echo "sgp4 baseline: npm is not installed" >&2; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
if ! (cd "$dir" && npm install --silent --no-audit --no-fund --no-save satellite.js >"$dir/npm.log" 2>&1); then
  echo "sgp4 baseline: npm install satellite.js failed:" >&2
  cat "$dir/npm.log" >&2
  exit 1
fi
cp "$here/sgp4_satellitejs.mjs" "$dir/"
node "$dir/sgp4_satellitejs.mjs" "$@"
