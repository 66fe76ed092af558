#!/usr/bin/env bash
# The puzzle's progress outlives the program: one run drags a piece from the tray onto its cell
# and quits through the app's exit flow; a second run with the same persistent folder finds the
# piece on that cell and one piece fewer in the tray.
#   puzzle_restart.sh VANTARO STAGED_DEMO
source "$(dirname "$0")/../app/lib.sh" "$1"
demo=$2
persistent="$work/persistent"

cat >"$work/first.lua" <<'LUA'
Screen.SetResolution(960, 540)
App.Launch()
Random.InitState(3)
App.Call('Demo.Open', 'Puzzle')
App.RunFrames(2)
local board = PuzzleManager.Instance
local cam, bt = board.cam, board.puzzleBgTrans
local item = board.mLoopListView:GetShownItemByItemIndex(0)
local window = item.gameObject.transform:Find('img'):GetComponent('RawImage').material
local offset, size = window:GetVector('_Offset'), window:GetVector('_Tiling')
local r = bt.rect
local hx = math.floor((offset.x + size.x / 2) * r.width / board.gridSize)
local hy = math.floor((offset.y + size.y / 2) * r.height / board.gridSize)
local p
for cell, at in pairs(board.grids) do
  if cell == Vector2Int(hx, hy) then p = at end
end
local c = item.CachedRectTransform:GetWorldCorners()
local from = cam:WorldToScreenPoint((c[1] + c[3]) * 0.5)
local to = cam:WorldToScreenPoint(bt:TransformPoint(Vector3(r.x + p.x, r.y + p.y, 0)))
App.Drag(from.x, from.y, to.x, to.y, 4)
App.RunFrames(12)
local onCell = 0
for cell, list in pairs(board.curPuzzles) do
  if cell == Vector2Int(hx, hy) then onCell = #list end
end
if onCell ~= 1 then error('the piece did not snap onto ' .. hx .. ',' .. hy) end
print(string.format('home %d %d', hx, hy))
-- The user confirms leaving the app: it quits, and the board saves on the way out.
MyExitCallback():OnExit(10001)
App.RunFrames(1)
LUA

call exec "$work/first.lua" --data "$demo" --persistent "$persistent"
[ "$status" = 0 ] || fail "first run: exit $status: $err"
home=$(grep -oE '^home [0-9]+ [0-9]+$' <<<"$out" || true)
[ -n "$home" ] || fail "first run: no home cell printed: $out"
read -r _ hx hy <<<"${home:-home -1 -1}"

cat >"$work/second.lua" <<LUA
Screen.SetResolution(960, 540)
App.Launch()
App.Call('Demo.Open', 'Puzzle')
App.RunFrames(2)
local board = PuzzleManager.Instance
local onBoard, onHome = 0, 0
for cell, list in pairs(board.curPuzzles) do
  onBoard = onBoard + #list
  if cell == Vector2Int($hx, $hy) then onHome = #list end
end
print(string.format('restored %d on the board, %d on the home cell, %d in the tray', onBoard, onHome,
                    board.mLoopListView.ItemTotalCount))
App.Call('Demo.Back')
App.RunFrames(1)
LUA

call exec "$work/second.lua" --data "$demo" --persistent "$persistent"
[ "$status" = 0 ] || fail "second run: exit $status: $err"
grep -qxF "restored 1 on the board, 1 on the home cell, 19 in the tray" <<<"$out" ||
  fail "second run: the piece did not come back to $hx,$hy: $out"
grep -qF "Puzzle: 1 of 20 pieces on the board" <<<"$err" || fail "second run: no restore line: $err"
if grep -q '^\[E\]' <<<"$err"; then fail "second run: error lines: $err"; fi
finish
