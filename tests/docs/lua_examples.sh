# Runs every Lua example of the documents through `vantaro exec` (the whole binding) on the staged
# demo (for examples that launch the app). The scene the examples assume holds a main camera.
#   lua_examples.sh VANTARO EXAMPLES_DIR STAGED_DEMO
set -euo pipefail
vantaro=$1
examples=$2
demo=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
count=0
for example in "$examples"/*_block.lua; do
  {
    echo "local cam = GameObject('Main Camera'):AddComponent('Camera'); cam.gameObject.tag = 'MainCamera'"
    cat "$example"
  } >"$work/example.lua"
  if ! "$vantaro" exec "$work/example.lua" --data "$demo" >"$work/out" 2>"$work/err"; then
    echo "FAIL: $(basename "$example"):"
    cat "$work/out" "$work/err"
    exit 1
  fi
  count=$((count + 1))
done
[ "$count" -gt 0 ] || { echo "FAIL: no Lua examples found in $examples"; exit 1; }
echo "$count Lua examples ran"
