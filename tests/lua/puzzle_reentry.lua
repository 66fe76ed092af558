-- The completion callback destroys the board and the event system the last drop came through:
-- the saved progress is still dropped and the frames after go on.
if rawget(_G, 'PuzzleManager') == nil then return end

local board = PuzzleManager.Instance
local boardObject = board.gameObject
local calls = 0
board:InitPuzzle(13, PuzzleTestHost.Picture(16, 8), nil, nil, function()
  calls = calls + 1
  Object.DestroyImmediate(EventSystem.current.gameObject)
  Object.DestroyImmediate(boardObject)
  collectgarbage()
end, false)
board:SaveCurData()
check(PuzzleTestHost.Prefs('PuzzleCacheData13') ~= '', 'progress saved')

for _ = 1, 2 do
  local home = PuzzleTestHost.HomeOf(PuzzleTestHost.TrayData(0))
  local at = PuzzleTestHost.TrayCentre(0)
  PuzzleTestHost.Press(at)
  PuzzleTestHost.Step()
  PuzzleTestHost.MoveTo(at + Vector2(0, 30))
  PuzzleTestHost.Step()
  PuzzleTestHost.MoveTo(PuzzleTestHost.CellOnScreen(home.x, home.y))
  PuzzleTestHost.Step()
  PuzzleTestHost.Release()
  PuzzleTestHost.Step()
  if calls == 0 then PuzzleTestHost.Settle() end
end
for _ = 1, 5 do PuzzleTestHost.Step() end
check(calls == 1 and IsNull(boardObject), 'solved once, the board gone')
check(PuzzleTestHost.Prefs('PuzzleCacheData13') == '', 'the saved progress is deleted')
