#!/usr/bin/env bash
# `vantaro pack` knows the component types of the program's modules: a prefab or scene naming a
# type no module registers fails the pack, naming the file and the type, and leaves no output;
# the same source with known types (the modules' own included) packs.
source "$(dirname "$0")/lib.sh" "$1"
cd "$work"
mkdir -p src/bundles/ui
obj() { printf '{"name":"%s","components":[{"type":"%s"}],"children":[{"name":"c","components":[{"type":"%s"}]}]}' "$@"; }
for case in "prefab|thing.prefab.json|$(obj Thing Image Blinkr)" \
            "scene|menu.scene.json|{\"objects\":[$(obj Menu Canvas Blinkr)]}" \
            "transform|thing.prefab.json|{\"name\":\"T\",\"transform\":{\"type\":\"SkewTransform\"}}"; do
  IFS='|' read -r what file json <<<"$case"
  rm -f src/bundles/ui/*
  printf '%s' "$json" >"src/bundles/ui/$file"
  call pack src packed
  type=Blinkr; [ "$what" = transform ] && type=SkewTransform
  expect 1 "'$file': unknown component type '$type'" "a $what with an unknown type"
  [ ! -e packed ] || fail "a failed pack of a $what left output"
done
rm -f src/bundles/ui/*
obj Thing Image GameLaunch >src/bundles/ui/thing.prefab.json
printf '{"objects":[%s]}' "$(obj Board RectTransform HorScrollController)" >src/bundles/ui/board.scene.json
call pack src packed
[ "$status" = 0 ] && [ -f packed/Version.txt ] || fail "known types did not pack: exit $status: $err"
finish
