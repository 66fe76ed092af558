#!/usr/bin/env bash
# What the documents say about packing, done as they say it: docs/bundles.md's example output is
# what `vantaro pack demo/src` prints, and the one command line of docs/guide.md ("A packaged
# folder") makes a folder that runs to the demo's menu.
#   packaged_folder.sh VANTARO SOURCE_DIR
source "$(dirname "$0")/lib.sh" "$1"
src=$2
cd "$work"
documented=$(awk '/^\$ build\/app\/vantaro pack demo\/src out$/ { on = 1; next } on && /^```/ { exit } on' "$src/docs/bundles.md")
[ -n "$documented" ] || fail "docs/bundles.md has no example of packing demo/src"
call pack "$src/demo/src" out-pack
[ "$status" = 0 ] || fail "pack demo/src: exit $status: $err"
[ "$out" = "$documented" ] || fail "docs/bundles.md's example output differs from pack's: $(diff <(echo "$documented") <(echo "$out"))"

cp -r "$src/demo/data" mypkg && "$vantaro" pack "$src/demo/src" mypkg/RES/Android >/dev/null &&
  mkdir mypkg/server && echo '{}' >mypkg/server/version.json
call run --data mypkg --persistent p --until "Demo: menu" --seconds 120
[ "$status" = 0 ] || fail "the documented packaged folder did not reach the menu: exit $status: $(tail -n 2 <<<"$err")"
finish
